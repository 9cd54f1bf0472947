// The player on the scripted controller and scripted cloth bundles
// (content/PhysicsChecks): a walker moved by SimpleMove from its script
// logging each collider its moves touch and where it ends, and a sheet held
// without gravity by its script, then pulled down onto a sphere by an
// external acceleration.
#include "Classes/PlayerSubprocess.h"
#include "Support/TestPaths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace
{
std::vector<std::string> CheckLines(const std::string& output, const std::string& prefix)
{
    std::vector<std::string> found;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line))
        if (line.rfind(prefix, 0) == 0)
            found.push_back(line);
    return found;
}

PlayerRun Play(const char* bundle)
{
    return RunPlayerSubprocess(TestPath(ORREX_PLAYER_PATH), std::string("--bundle '") + bundle + "' --frames 300 --frame-time 0.02");
}

// The walker starts at the origin going (1.5, 0, 0.5): it reaches the wall's
// face at z 1 after 1.2 s, the step's side at x 3 after 1.7 s, and the
// block's face at x 8 last; it stops there a radius and its skin (0.38) off
// both.
TEST(ScriptedControllerCheck, TheWalkersScriptMeetsEachColliderInTurnAndStopsAtTheBlock)
{
    const PlayerRun run = Play(TestPath(ORREX_SCRIPTED_CONTROLLER_BUNDLE_DIR));
    ASSERT_EQ(0, run.status) << run.output;
    const std::vector<std::string> lines = CheckLines(run.output, "controller-check ");
    ASSERT_EQ(5u, lines.size()) << run.output;
    const char* const met[] = {"Ground", "Wall", "Step", "Block"};
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(std::string("controller-check hit ") + met[i], lines[i]) << run.output;
    std::smatch match;
    const std::regex final("controller-check final x ([0-9.]+) z ([0-9.]+) grounded True");
    ASSERT_TRUE(std::regex_match(lines[4], match, final)) << lines[4];
    EXPECT_NEAR(7.62, std::atof(match[1].str().c_str()), 0.02) << lines[4];
    EXPECT_NEAR(0.62, std::atof(match[2].str().c_str()), 0.02) << lines[4];
}

TEST(ScriptedClothCheck, TheSheetHoldsStillWithoutGravityAndDrapesUnderItsAcceleration)
{
    const PlayerRun run = Play(TestPath(ORREX_SCRIPTED_CLOTH_BUNDLE_DIR));
    ASSERT_EQ(0, run.status) << run.output;
    const std::vector<std::string> lines = CheckLines(run.output, "cloth-check ");
    ASSERT_EQ(3u, lines.size()) << run.output;
    EXPECT_EQ("cloth-check vertices 121", lines[0]);
    EXPECT_EQ("cloth-check frame 100 lowest 1.50 highest 1.50", lines[1]);
    std::smatch match;
    const std::regex draped("cloth-check frame 300 lowest (-?[0-9.]+) highest (-?[0-9.]+)");
    ASSERT_TRUE(std::regex_match(lines[2], match, draped)) << lines[2];
    const double lowest = std::atof(match[1].str().c_str());
    const double highest = std::atof(match[2].str().c_str());
    // Over the sphere of radius 0.5 at the origin, the edges hanging down.
    EXPECT_LT(highest, 0.9) << lines[2];
    EXPECT_GT(highest, 0.4) << lines[2];
    EXPECT_LT(lowest, 0.0) << lines[2];
}
} // namespace
