#!/usr/bin/env bash
# Creates the Wine prefix of a build tree: booted, with font replacements so that GDI and GDI+ find
# the faces the program asks for by name (a fresh prefix has none of Windows' own), each with
# widths as close to the Windows face as a free one comes, so that what fits its box here fits it
# on Windows (README.md, "Fonts under Wine", says which face stands for which, and why).
# The ready stamp holds the mapping: a prefix made with another one is made again.
# Usage: wine-prefix.sh PREFIX_DIR
set -euo pipefail
prefix=$(realpath -m "$1")
stamp="$prefix/.darvix-ready"

# Wine's own Tahoma (fonts-wine) goes into the prefix's Fonts folder: Debian's Wine does not load
# it from where the package puts it. (Wine's MS Sans Serif there holds three bitmap sizes, which
# neither GDI at other sizes nor GDI+ draws: that name is mapped instead.)
wine_fonts=/usr/share/wine/fonts
own_fonts=(tahoma.ttf tahomabd.ttf)
for f in "${own_fonts[@]}"; do
    [[ -f "$wine_fonts/$f" ]] || { echo "wine-prefix: $wine_fonts/$f missing (install fonts-wine)" >&2; exit 1; }
done
# Face asked for = face drawn.
mapping=(
    "Arial=Liberation Sans"
    "Verdana=DejaVu Sans"
    "Microsoft Sans Serif=Liberation Sans"
    "MS Sans Serif=Liberation Sans"
)
want=$(printf '%s\n' "fonts 4" "${mapping[@]}" "Tahoma=Tahoma (Wine)")
[[ -f "$stamp" && "$(cat "$stamp")" == "$want" ]] && exit 0
for pair in "${mapping[@]}"; do
    face=${pair%%=*} font=${pair#*=}
    [[ $(fc-match -f '%{family[0]}' "$font" 2>/dev/null) == "$font" ]] ||
        { echo "wine-prefix: no font \"$font\" for \"$face\" (scripts/setup.sh installs it)" >&2; exit 1; }
done

. "$(dirname "$0")/wine-env.sh" "$(dirname "$prefix")"
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
rm -rf "$prefix"
mkdir -p "$prefix"
echo "wine: booting a new prefix in $prefix"
wineboot -i </dev/null >/dev/null 2>&1
wineserver -w

for f in "${own_fonts[@]}"; do cp "$wine_fonts/$f" "$prefix/drive_c/windows/Fonts/"; done
for pair in "${mapping[@]}"; do
    face=${pair%%=*} font=${pair#*=}
    wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v "$face" /t REG_SZ /d "$font" /f \
        </dev/null >/dev/null 2>&1
done
wineserver -w
printf '%s\n' "$want" >"$stamp"
