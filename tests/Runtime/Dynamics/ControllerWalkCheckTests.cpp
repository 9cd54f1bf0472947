// The controller check bundle (content/PhysicsChecks/Controller.json)
// played as the player plays it, 300 frames of 0.02 s with
// SimpleMove((1.5, 0, 0.5)) before each: the walker stays on the ground,
// climbs the 0.25 m step, slides along the wall at z 1 at its full x speed
// and stops at the block's face at x 8, touching it and the ground.
#include "PlayerBundleHost.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Dynamics/CharacterController.h"
#include "Runtime/Transform/Transform.h"
#include "Support/TestPaths.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

namespace
{
// 300 frames of 0.02 s are 6 s of play. At 1.5 m/s that is 9 m along x if nothing stands in the
// way.
const int kFrames = 300;

// The state after one played frame: the controller's centre in world space and its collision
// flags.
struct Sample
{
    Vector3f centre;
    uint32_t flags;
};

// Returns null when no controller is loaded, and the last one found when there are several.
CharacterController* FindWalker()
{
    vector_labeled<int> ids;
    Object::FindAllDerivedObjects(ClassID::CharacterController, &ids, true);
    return ids.empty() ? nullptr : static_cast<CharacterController*>(FindLiveObjectByInstanceID(ids.back()));
}
} // namespace

TEST(ControllerWalkCheck, TheWalkerClimbsTheStepSlidesAlongTheWallAndStopsAtTheBlock)
{
    PlayerBundleSettings settings;
    settings.bundleFolder = TestPath(ORREX_CONTROLLER_BUNDLE_DIR);
    settings.frameTime = 0.02;
    ASSERT_TRUE(StartPlayerBundle(settings));
    CharacterController* walker = FindWalker();
    ASSERT_NE(nullptr, walker);
    ASSERT_NE(nullptr, walker->GetController());
    Transform& transform = *walker->GetGameObjectPtr()->GetTransformComponent();
    EXPECT_NEAR(1.08f, transform.TransformPoint(walker->GetCenter()).y, 1e-5f);

    std::vector<Sample> samples;
    for (int frame = 1; frame <= kFrames; ++frame)
    {
        // The argument is a speed, so one frame covers 1.5 x 0.02 = 0.03 m in x. The sample is
        // taken after the frame has played, so it shows the result of this move.
        walker->SimpleMove(Vector3f(1.5f, 0.0f, 0.5f));
        PlayBundleFrames(1);
        samples.push_back(Sample{transform.TransformPoint(walker->GetCenter()), walker->GetCollisionFlags()});
    }

    int airborne = 0;
    for (int frame = 1; frame <= kFrames; ++frame)
    {
        const Sample& sample = samples[size_t(frame - 1)];
        SCOPED_TRACE("frame " + std::to_string(frame));
        const Vector3f& c = sample.centre;
        // Heights between x 2.5 and 3.4 go unchecked because the climb happens there. Beyond it
        // the centre is 0.25 m higher: 1.08 + 0.25 = 1.33.
        if (c.x < 2.5f)
        {
            EXPECT_NEAR(1.08f, c.y, 0.02f);
        }
        if (c.x > 3.4f)
        {
            EXPECT_NEAR(1.33f, c.y, 0.03f);
        }
        if (frame >= 70)
        {
            EXPECT_GE(c.z, 0.6f);
            EXPECT_LE(c.z, 0.64f);
        }
        if (frame > 1)
        {
            const Vector3f& before = samples[size_t(frame - 2)].centre;
            // Both samples must lie past the step and short of the block, so that only sliding
            // along the wall is measured.
            if (before.x > 4.0f && c.x < 7.0f)
            {
                EXPECT_NEAR(0.03f, c.x - before.x, 0.002f);
            }
        }
        // Bit 0x4 is contact with the ground; 0x1, tested below, is contact at the side.
        if ((sample.flags & 0x4) == 0)
            ++airborne;
    }
    const Sample& last = samples.back();
    std::printf("ControllerWalk: last centre (%.4f, %.4f, %.4f), flags %u, airborne frames %d\n", last.centre.x,
                last.centre.y, last.centre.z, last.flags, airborne);
    EXPECT_GE(last.centre.x, 7.58f);
    EXPECT_LE(last.centre.x, 7.66f);
    EXPECT_EQ(0x5u, last.flags & 0x5u);
    // Up to two frames without ground contact are tolerated.
    EXPECT_LE(airborne, 2);
}
