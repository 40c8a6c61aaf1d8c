#!/usr/bin/env bash
# Runs the explorer (tests/e2e/explore.py) against a Windows build under Wine: the build's prefix
# made ready, a private display for Wine's own processes, the slots' displays and wineservers ended
# at the end as after a CTest run.
# Usage: wine-explore.sh BUILD_DIR [explore.py arguments after BIN_DIR...]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(realpath "$1"); shift

bash "$here/wine-prefix.sh" "$build/wineprefix"
. "$here/wine-env.sh" "$build"
export WINEPREFIX="$build/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export PYTHONDONTWRITEBYTECODE=1
run_py="$here/../tests/e2e/run.py"
explore_py="$here/../tests/e2e/explore.py"
exec xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" bash -c '
    build=$1; run_py=$2; explore_py=$3; shift 3
    wineserver -p </dev/null >/dev/null 2>&1
    wine cmd /c exit </dev/null >/dev/null 2>&1
    trap "python3 \"$run_py\" --stop-slots \"$build/e2e-slots\"; wineserver -k </dev/null >/dev/null 2>&1" EXIT
    python3 "$explore_py" "$build/bin" "$@"
' explore "$build" "$run_py" "$explore_py" "$@"
