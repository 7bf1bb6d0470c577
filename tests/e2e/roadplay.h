// Plays a road: a fresh copy of the game in a folder of its own, each start of the road run as
// the real program with the road's input, then every check of the road read from what the program
// presented and wrote.
#pragma once
#include <string>
#include <vector>

#include "e2e/child.h"
#include "e2e/road.h"

namespace e2e {

struct RoadResult {
  std::vector<std::string> failures;  // empty when the road played as written
  std::vector<ChildRun> runs;         // one per start
  std::string folder;
};

// The demo game, written once per test process by the generator (DEMO_TOOL).
const std::string& DemoGame();
// `program` plays the road in `folder`, made afresh from the demo game; `env` is added to every
// start's environment.
RoadResult PlayRoad(const std::string& program, const Road& road, const std::string& folder,
                    const std::map<std::string, std::string>& env = {}, int timeout_ms = 120000);
// Reads a road file of tests/e2e/roads by its name, `before` put ahead of its steps; fails the
// test on a bad road.
Road LoadRoad(const std::string& name, const std::string& before = "");
// The steps of the first start of each named road in turn, each closed by its "restart" line (a
// road of one start is taken whole and closed by one): the way into a road that continues from
// what those starts leave behind (a save).
std::string FirstStartsOf(const std::vector<std::string>& names);

}  // namespace e2e
