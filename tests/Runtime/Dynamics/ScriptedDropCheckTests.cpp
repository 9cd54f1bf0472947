// The player on the scripted drop bundle (content/PhysicsChecks): the physics
// drop whose probes log what a ray, the trigger messages and the collision
// messages hand their scripts.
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
std::vector<std::string> CheckLines(const std::string& output)
{
    std::vector<std::string> found;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line))
        if (line.rfind("collision-check ", 0) == 0)
            found.push_back(line);
    return found;
}

size_t Count(const std::vector<std::string>& lines, const std::string& wanted)
{
    size_t count = 0;
    for (const std::string& line : lines)
        count += line == wanted ? 1 : 0;
    return count;
}

TEST(ScriptedDropCheck, ScriptsGetTheRayHitTheTriggerCollidersAndBothSidesOfTheCollision)
{
    const PlayerRun run = RunPlayerSubprocess(TestPath(ORREX_PLAYER_PATH), std::string("--bundle '") + TestPath(ORREX_SCRIPTED_DROP_BUNDLE_DIR) +
                                                                     "' --frames 90 --frame-time 0.02");
    ASSERT_EQ(0, run.status) << run.output;
    const std::vector<std::string> lines = CheckLines(run.output);
    ASSERT_EQ(5u, lines.size()) << run.output;
    for (const char* expected : {"collision-check ray Box 6.500", "collision-check Box OnTriggerEnter Trigger",
                                 "collision-check Trigger OnTriggerEnter Box"})
        EXPECT_EQ(1u, Count(lines, expected)) << expected << "\n" << run.output;

    // Each side sees the other's collider and body, its own collider first
    // in the contacts, and the speed of the 2.5 m fall, sqrt(2 g h) = 7.0.
    const struct
    {
        const char* self;
        const char* other;
        const char* body;
    } sides[] = {{"Box", "Ground", "none"}, {"Ground", "Box", "Box"}};
    for (const auto& side : sides)
    {
        const std::regex pattern(std::string("collision-check ") + side.self + " OnCollisionEnter other " + side.other +
                                 " rigidbody " + side.body + " contacts ([0-9]+) this " + side.self +
                                 " speed ([0-9]+\\.[0-9])");
        size_t matched = 0;
        for (const std::string& line : lines)
        {
            std::smatch match;
            if (!std::regex_match(line, match, pattern))
                continue;
            ++matched;
            EXPECT_GE(std::atoi(match[1].str().c_str()), 1) << line;
            EXPECT_NEAR(7.0, std::atof(match[2].str().c_str()), 0.25) << line;
        }
        EXPECT_EQ(1u, matched) << side.self << "\n" << run.output;
    }
    EXPECT_EQ(std::string::npos, run.output.find("couldn't be called")) << run.output;
}
} // namespace
