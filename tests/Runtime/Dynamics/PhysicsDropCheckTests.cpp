// The player on the physics drop bundle (content/PhysicsChecks): a unit box
// falls from y = 3 through a trigger onto static ground; every object's
// probe logs its trigger and collision messages with the frame and its final
// pose. The frames are checked against the integrator's prediction.
#include "Classes/PlayerSubprocess.h"
#include "Support/TestPaths.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace
{
const double kGravity = 9.81;
const double kStep = 0.02;

struct Message
{
    std::string name;
    std::string object;
    int frame;
};

PlayerRun RunDrop()
{
    return RunPlayerSubprocess(TestPath(ORREX_PLAYER_PATH), std::string("--bundle '") + TestPath(ORREX_PHYSICS_DROP_BUNDLE_DIR) +
                                                      "' --frames 150 --frame-time 0.02");
}

std::vector<Message> Messages(const std::string& output)
{
    std::vector<Message> messages;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line))
    {
        std::istringstream words(line);
        std::string tag, name, object, frameWord;
        int frame = 0;
        if (words >> tag >> name >> object >> frameWord >> frame && tag == "PhysicsDrop:" && frameWord == "frame")
            messages.push_back(Message{name, object, frame});
    }
    return messages;
}

std::vector<std::string> FinalLines(const std::string& output)
{
    std::vector<std::string> finals;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line))
        if (line.rfind("PhysicsDrop: final ", 0) == 0)
            finals.push_back(line);
    return finals;
}

// The frames at which (message, object) arrived, in log order.
std::vector<int> FramesOf(const std::vector<Message>& messages, const std::string& name, const std::string& object)
{
    std::vector<int> frames;
    for (const Message& m : messages)
        if (m.name == name && m.object == object)
            frames.push_back(m.frame);
    return frames;
}

// The box centre after n steps of the integrator from rest at y = 3.
double PredictedY(int n)
{
    return 3.0 - kGravity * kStep * kStep * double(n) * double(n + 1) / 2.0;
}

// The frame that reports the first step whose centre is below y; the kit
// reports a pair one step after it begins.
int PredictedFrame(double y)
{
    int n = 0;
    while (PredictedY(n) >= y)
        ++n;
    return n + 1;
}

void ExpectEveryFrame(const std::vector<int>& frames, int first, int last, const std::string& what)
{
    ASSERT_FALSE(frames.empty()) << what;
    EXPECT_EQ(first, frames.front()) << what;
    EXPECT_EQ(last, frames.back()) << what;
    for (size_t i = 1; i < frames.size(); ++i)
        EXPECT_EQ(frames[i - 1] + 1, frames[i]) << what << " after frame " << frames[i - 1];
}

TEST(PhysicsDropCheck, TheBoxFallsThroughTheTriggerOntoTheGroundAtThePredictedFrames)
{
    const PlayerRun run = RunDrop();
    ASSERT_EQ(0, run.status) << run.output;
    for (const char* refusal : {"Could not create actor", "illegal parameters", "Couldn't load physics"})
        EXPECT_EQ(std::string::npos, run.output.find(refusal)) << refusal;
    const std::vector<Message> messages = Messages(run.output);

    // Triggers: the trigger hears each message before the box, frame by frame.
    const std::vector<int> enter = FramesOf(messages, "OnTriggerEnter", "Trigger");
    const std::vector<int> exit = FramesOf(messages, "OnTriggerExit", "Trigger");
    ASSERT_EQ(1u, enter.size());
    ASSERT_EQ(1u, exit.size());
    EXPECT_NEAR(PredictedFrame(2.25 + 0.5), enter[0], 1) << "the box's bottom passes the trigger's top";
    EXPECT_NEAR(PredictedFrame(1.75 - 0.5), exit[0], 1) << "the box's top passes the trigger's bottom";
    for (const char* name : {"OnTriggerEnter", "OnTriggerExit"})
        EXPECT_EQ(FramesOf(messages, name, "Trigger"), FramesOf(messages, name, "Box")) << name;
    ExpectEveryFrame(FramesOf(messages, "OnTriggerStay", "Trigger"), enter[0] + 1, exit[0] - 1, "trigger stay");
    EXPECT_EQ(FramesOf(messages, "OnTriggerStay", "Trigger"), FramesOf(messages, "OnTriggerStay", "Box"));
    for (size_t i = 1; i < messages.size(); ++i)
        if (messages[i].name.rfind("OnTrigger", 0) == 0 && messages[i].object == "Box")
        {
            EXPECT_EQ("Trigger", messages[i - 1].object) << messages[i].name << " frame " << messages[i].frame;
        }

    // Collisions: one enter for each side in one frame, stays until the box
    // sleeps, no exit.
    const std::vector<int> hit = FramesOf(messages, "OnCollisionEnter", "Box");
    ASSERT_EQ(1u, hit.size());
    EXPECT_EQ(hit, FramesOf(messages, "OnCollisionEnter", "Ground"));
    EXPECT_NEAR(PredictedFrame(0.5), hit[0], 1) << "the box's bottom reaches the ground";
    const std::vector<int> stay = FramesOf(messages, "OnCollisionStay", "Box");
    ASSERT_FALSE(stay.empty());
    ExpectEveryFrame(stay, hit[0], stay.back(), "collision stay");
    EXPECT_LT(stay.back(), 140) << "the box falls asleep";
    EXPECT_EQ(stay, FramesOf(messages, "OnCollisionStay", "Ground"));
    EXPECT_TRUE(FramesOf(messages, "OnCollisionExit", "Box").empty());
    EXPECT_TRUE(FramesOf(messages, "OnCollisionExit", "Ground").empty());

    // The box rests 0.5 above the ground less the tolerated penetration.
    float x = 0, y = 0, z = 0, qx = 0, qy = 0, qz = 0, qw = 0;
    bool found = false;
    for (const std::string& line : FinalLines(run.output))
        if (std::sscanf(line.c_str(), "PhysicsDrop: final Box position (%f, %f, %f) rotation (%f, %f, %f, %f)", &x, &y,
                        &z, &qx, &qy, &qz, &qw) == 7)
            found = true;
    ASSERT_TRUE(found) << run.output;
    EXPECT_NEAR(0.49f, y, 0.005f);
    EXPECT_NEAR(0.0f, qx, 1e-3f);
    EXPECT_NEAR(0.0f, qy, 1e-3f);
    EXPECT_NEAR(0.0f, qz, 1e-3f);
    EXPECT_NEAR(1.0f, qw, 1e-3f);
}

TEST(PhysicsDropCheck, ASecondRunEndsWithTheSameFinalLines)
{
    const PlayerRun first = RunDrop();
    const PlayerRun second = RunDrop();
    ASSERT_EQ(0, first.status) << first.output;
    ASSERT_EQ(0, second.status) << second.output;
    const std::vector<std::string> finals = FinalLines(first.output);
    EXPECT_EQ(3u, finals.size()) << first.output;
    EXPECT_EQ(finals, FinalLines(second.output));
}
} // namespace
