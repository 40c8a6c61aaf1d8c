/*
 * Turns a unit's state into comparable text and carries out a control file's orders. StoresText
 * prints the preset, working mode and mute mask, then gathers every store's frames in a fixed
 * order (tuning, levels, sources, dynamic equalisation) and prints each one as spaced hexadecimal.
 * ApplyControl parses the file line by line under the bus lock and records an error for each line
 * it cannot carry out, then goes on with the next line.
 */
#include "sim/control.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "sim/dyn_eq_store.h"
#include "sim/level_store.h"
#include "sim/source_store.h"
#include "sim/tuning_store.h"

namespace sim {
namespace {

// Gives upper-case hex bytes separated by single spaces, so {0x0A, 0xFF} gives "0A FF". The
// four-byte buffer holds one separator, two digits and the terminator.
std::string Hex(const devlink::Frame& f) {
    std::string out;
    char b[4];
    for (uint8_t c : f) {
        std::snprintf(b, sizeof b, "%s%02X", out.empty() ? "" : " ", c);
        out += b;
    }
    return out;
}

// Strips spaces, tabs and carriage returns at both ends, so files with CRLF line endings parse
// like LF ones. An all-blank line becomes empty.
std::string Trim(const std::string& s) {
    const size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(" \t\r") - b + 1);
}

}  // namespace

std::string StoresText(const SimUnit& unit, const UnitStores& stores) {
    std::ostringstream out;
    out << "preset " << static_cast<int>(unit.CurrentPreset()) << "\n";
    out << "mode " << static_cast<int>(unit.WorkingMode()) << "\n";
    // The mute line appears only with a tuning store. A unit without stores yields just its preset
    // and mode lines.
    if (stores.tuning) out << "mutes " << static_cast<int>(stores.tuning->MuteMask()) << "\n";
    std::vector<devlink::Frame> frames;
    if (stores.tuning) frames = stores.tuning->ReadAllFrames();
    if (stores.levels) frames.push_back(stores.levels->ReportFrame());
    if (stores.sources)
        for (devlink::Frame& f : stores.sources->ReadAllFrames()) frames.push_back(std::move(f));
    if (stores.dynEq)
        for (devlink::Frame& f : stores.dynEq->ReportFrames()) frames.push_back(std::move(f));
    for (const devlink::Frame& f : frames) out << "frame " << Hex(f) << "\n";
    return out.str();
}

std::vector<std::string> ApplyControl(Bus& bus, const std::string& text, const std::vector<UnitStores>& stores,
                                      bool (*write)(const std::string& path, const std::string& text)) {
    std::vector<std::string> errors;
    // The lock is held for the whole file, so no driver call runs between its orders.
    auto g = bus.Lock();
    std::istringstream in(text);
    std::string raw;
    int number = 0;
    while (std::getline(in, raw)) {
        // Counted before blank lines are skipped, so the numbers in the errors match the file's
        // own line numbers.
        ++number;
        const std::string line = Trim(raw);
        if (line.empty()) continue;
        const size_t space = line.find(' ');
        // The order is the text up to the first space. The rest, trimmed, is its argument, which
        // for dump may itself contain spaces.
        const std::string order = line.substr(0, space);
        const std::string arg = space == std::string::npos ? "" : Trim(line.substr(space + 1));
        auto fail = [&](const std::string& why) { errors.push_back("line " + std::to_string(number) + ": " + why); };
        if (order == "dump") {
            if (arg.empty()) {
                fail("dump needs a file");
                continue;
            }
            std::string all;
            // Units are numbered from 1 in the dump. A unit beyond the stores list is printed with
            // empty stores.
            for (size_t i = 0; i < bus.unitCount(); ++i)
                all += "unit " + std::to_string(i + 1) + "\n" +
                       StoresText(bus.unit(i), i < stores.size() ? stores[i] : UnitStores{});
            if (!write(arg, all)) fail("cannot write '" + arg + "'");
            continue;
        }
        if (order != "stall" && order != "unplug") {
            fail("unknown order '" + order + "' (stall, unplug or dump)");
            continue;
        }
        char* end = nullptr;
        // The whole argument must be a decimal unit number from 1 to the unit count, so "2x", "0"
        // and an empty argument are all refused.
        const unsigned long n = std::strtoul(arg.c_str(), &end, 10);
        if (arg.empty() || *end != '\0' || n < 1 || n > bus.unitCount()) {
            fail("no unit '" + arg + "'");
            continue;
        }
        SimUnit& unit = bus.unit(n - 1);
        if (order == "unplug") {
            unit.Unplug();
        } else {
            // From the next write on, whatever came before: the line hangs now.
            unit.faults().writeFaultAfterCommand = -1;
            unit.faults().writeTakesNothing = CallFault::From(static_cast<int64_t>(unit.writeCalls));
        }
    }
    return errors;
}

}  // namespace sim
