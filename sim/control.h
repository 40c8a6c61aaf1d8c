// What a test process may tell the simulated units while the program runs: the scenario's
// "control" key names a file that the simulated driver looks at a few times a second; each line is
// one order, carried out in turn, and the file is deleted once it has been read (so the test knows
// its orders were taken). The program itself never sees the file.
//
//   stall 1          unit 1 (the first [device], 1-based) takes nothing of any write from now on:
//                    a line that hangs at this moment
//   unplug 1         unit 1 is pulled out now
//   dump C:\x.txt    every unit's stores written to that file (see StoresText), replaced whole
#pragma once

#include <string>
#include <vector>

#include "sim/bus.h"

namespace sim {

class TuningStore;
class LevelStore;
class SourceStore;
class DynEqStore;

// The stores one unit keeps, as the driver holds them (any may be null).
struct UnitStores {
    const TuningStore* tuning = nullptr;
    const LevelStore* levels = nullptr;
    const SourceStore* sources = nullptr;
    const DynEqStore* dynEq = nullptr;
};

// What a unit holds, as text a test compares: its current preset and working mode, its mute mask,
// then every frame its stores would stream on a read-all (the tuning of the four presets, the
// listening points, the routing, the levels, the sources, the dynamic equalisation), one a line in
// hexadecimal, each preceded by "frame".
std::string StoresText(const SimUnit& unit, const UnitStores& stores);

// Carries out the orders of a control file's text on the bus (under its lock). `stores` holds each
// unit's stores in the bus's order; `write` writes a file (path, text) and says whether it could.
// Returns one line for every order that could not be carried out (its line number and why).
std::vector<std::string> ApplyControl(Bus& bus, const std::string& text, const std::vector<UnitStores>& stores,
                                      bool (*write)(const std::string& path, const std::string& text));

}  // namespace sim
