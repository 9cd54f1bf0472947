// The player on the hinge-chain bundle (content/PhysicsChecks): five links
// hinged end to end from the world anchor (0, 5, 0) swing down in the x-y
// plane; the weight on Link4's right end hangs on a fixed joint that breaks
// at 40 N and falls away. Poses come from PoseLogger every 25 frames. And on
// the car bundle: a box on four wheel colliders rolls down a 10-degree ramp
// (surface y = -0.17633 x for x < 0) onto flat ground and comes to rest,
// logging its pose every 50 frames.
#include "Classes/PlayerSubprocess.h"
#include "Support/TestPaths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace
{
struct Pose
{
    int frame;
    double x, y, z, qx, qy, qz, qw;
};

struct Break
{
    std::string name;
    int frame;
    double force;
};

// "pose <name> <frame> <x> <y> <z> <qx> <qy> <qz> <qw>" by name, in order.
std::map<std::string, std::vector<Pose>> Poses(const std::string& output)
{
    std::map<std::string, std::vector<Pose>> poses;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line))
    {
        std::istringstream words(line);
        std::string tag, name;
        Pose p;
        if (words >> tag >> name >> p.frame >> p.x >> p.y >> p.z >> p.qx >> p.qy >> p.qz >> p.qw && tag == "pose")
            poses[name].push_back(p);
    }
    return poses;
}

std::vector<Break> Breaks(const std::string& output)
{
    std::vector<Break> breaks;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line))
    {
        std::istringstream words(line);
        std::string tag;
        Break b;
        if (words >> tag >> b.name >> b.frame >> b.force && tag == "joint-break")
            breaks.push_back(b);
    }
    return breaks;
}

// The link's end at offset along its rotated x axis.
void End(const Pose& p, double offset, double& x, double& y)
{
    // x axis of the rotation (qx, qy, qz, qw).
    const double ax = 1 - 2 * (p.qy * p.qy + p.qz * p.qz);
    const double ay = 2 * (p.qx * p.qy + p.qz * p.qw);
    x = p.x + offset * ax;
    y = p.y + offset * ay;
}
} // namespace

TEST(HingeChainCheck, TheLinksStayJoinedInTheirPlaneAndTheWeightBreaksOffAndFalls)
{
    const PlayerRun run = RunPlayerSubprocess(TestPath(ORREX_PLAYER_PATH), std::string("--bundle '") +
                                                                     TestPath(ORREX_PHYSICS_CHECKS_DIR) +
                                                                     "/HingeChain' --frames 500 --frame-time 0.02");
    ASSERT_EQ(0, run.status) << run.output;
    const std::map<std::string, std::vector<Pose>> poses = Poses(run.output);
    const char* const links[] = {"Link0", "Link1", "Link2", "Link3", "Link4"};
    for (const char* link : links)
        ASSERT_EQ(20u, poses.count(link) ? poses.at(link).size() : 0u) << link;

    bool low = false;
    for (size_t i = 0; i < 20; ++i)
    {
        double previousX = 0.0, previousY = 5.0;
        for (const char* link : links)
        {
            const Pose& p = poses.at(link)[i];
            SCOPED_TRACE(testing::Message() << link << " frame " << p.frame);
            EXPECT_LE(std::fabs(p.z), 0.01);
            EXPECT_LE(std::fabs(p.qx), 0.01);
            EXPECT_LE(std::fabs(p.qy), 0.01);
            double x = 0, y = 0;
            End(p, -0.5, x, y);
            EXPECT_NEAR(previousX, x, 0.02) << "meets the previous link's end";
            EXPECT_NEAR(previousY, y, 0.02);
            End(p, 0.5, previousX, previousY);
        }
        low = low || poses.at("Link4")[i].y < 1.5;
    }
    EXPECT_TRUE(low) << "Link4 swings below y 1.5";

    const std::vector<Break> breaks = Breaks(run.output);
    ASSERT_EQ(1u, breaks.size()) << run.output;
    EXPECT_EQ("Weight", breaks[0].name);
    EXPECT_GE(breaks[0].force, 40.0);
    EXPECT_LE(breaks[0].frame, 200);
    ASSERT_FALSE(poses.at("Weight").empty());
    EXPECT_LT(poses.at("Weight").back().y, -50.0);
}

TEST(CarCheck, TheCarRollsDownTheRampOnItsWheelsAndComesToRest)
{
    const PlayerRun run = RunPlayerSubprocess(TestPath(ORREX_PLAYER_PATH), std::string("--bundle '") +
                                                                     TestPath(ORREX_PHYSICS_CHECKS_DIR) +
                                                                     "/Car' --frames 800 --frame-time 0.02");
    ASSERT_EQ(0, run.status) << run.output;
    const std::map<std::string, std::vector<Pose>> poses = Poses(run.output);
    ASSERT_EQ(16u, poses.count("Car") ? poses.at("Car").size() : 0u) << run.output;
    const std::vector<Pose>& car = poses.at("Car");
    for (const Pose& p : car)
    {
        SCOPED_TRACE(testing::Message() << "frame " << p.frame << " x " << p.x << " y " << p.y);
        const double surface = p.x < 0.0 ? -0.17633 * p.x : 0.0;
        EXPECT_GE(p.y - surface, 0.45);
        EXPECT_LE(p.y - surface, 0.8);
        EXPECT_LE(std::fabs(p.z), 0.1);
        EXPECT_LE(std::fabs(p.qx), 0.02);
        EXPECT_LE(std::fabs(p.qy), 0.02);
    }
    EXPECT_EQ(50, car.front().frame);
    EXPECT_EQ(800, car.back().frame);
    EXPECT_GE(car.back().x - car.front().x, 7.0);
    EXPECT_GT(car.back().x, 0.5);
    EXPECT_LE(std::fabs(car.back().x - car[car.size() - 2].x), 0.01);
}
