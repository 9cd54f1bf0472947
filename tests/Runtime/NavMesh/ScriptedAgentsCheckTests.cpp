// The player on the scripted agents bundle (content/NavChecks): the runner's
// script logs the layer, sample and ray queries, the link record it finds on
// the link across the hole, and how close to its destination it ended.
#include "Classes/PlayerSubprocess.h"
#include "Support/TestPaths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace
{
std::vector<std::string> CheckLines(const std::string& output)
{
    std::vector<std::string> found;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line))
        if (line.rfind("nav-check ", 0) == 0)
            found.push_back(line);
    return found;
}

TEST(ScriptedAgentsCheck, TheScriptQueriesCrossesTheLinkAndArrives)
{
    const PlayerRun run = RunPlayerSubprocess(TestPath(ORREX_PLAYER_PATH), std::string("--bundle '") + TestPath(ORREX_SCRIPTED_AGENTS_BUNDLE_DIR) +
                                                                     "' --frames 300 --frame-time 0.0333333");
    ASSERT_EQ(0, run.status) << run.output;
    const std::vector<std::string> lines = CheckLines(run.output);
    ASSERT_EQ(5u, lines.size()) << run.output;
    EXPECT_EQ("nav-check layer Jump 2 cost 2.0", lines[0]);
    EXPECT_EQ("nav-check sample hole False", lines[1]);
    EXPECT_EQ("nav-check ray blocked True x 4.5", lines[2]);
    EXPECT_EQ("nav-check link valid True activated True start 3.5 6.0 end 8.5 6.0 component none", lines[3]);
    const std::string arrived = "nav-check arrived distance ";
    ASSERT_EQ(0u, lines[4].rfind(arrived, 0)) << lines[4];
    const std::string distance = lines[4].substr(arrived.size());
    EXPECT_EQ(5u, distance.size()) << "three decimals: " << distance;
    EXPECT_LE(std::atof(distance.c_str()), 0.5) << lines[4];
    EXPECT_EQ(std::string::npos, run.output.find("can only be called")) << run.output;
}
} // namespace
