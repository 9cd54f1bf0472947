/*
 * Checks that DestroyObjectDelayed queues a call with the manager in the table and that the object
 * goes in a pass with a fitting mask once its time has come. The tests step frames with FrameAt,
 * run passes by hand and then ask by instance ID whether the target exists, because its pointer is
 * of no use after the destruction. Negative delays, null, an object destroyed earlier and a
 * Transform that its GameObject must keep are covered too.
 */
#include "PlayerTestContext.h"
#include "Support/LogCapture.h"

#include "Runtime/BaseClasses/ComponentAdding.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ImmediateDestruction.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/GameCode/DestroyDelayed.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Input/TimeManager.h"

#include <gtest/gtest.h>

using Orrex::GameObject;

namespace
{
typedef DelayedCallManager Calls;

class DestroyDelayedTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_Time = &PlayerTestContext::RestartTime();
        m_Calls = PlayerTestContext::Create<Calls>();
        SetManagerInTable(kDelayedCallManagerIndex, m_Calls);
        static const char* const kTransformOnly[] = {"Transform", nullptr};
        m_Target = &CreateGameObject("Doomed", kTransformOnly);
        m_TargetID = m_Target->GetInstanceID();
    }
    void TearDown() override
    {
        // The lookup finds nothing if the test has already destroyed the target, so it is not
        // destroyed twice.
        if (Object* target = FindLiveObjectByInstanceID(m_TargetID))
            DestroyObjectImmediateChecked(target, true);
        SetManagerInTable(kDelayedCallManagerIndex, nullptr);
        Object::Destroy(m_Calls);
    }

    // A new frame of the time manager at the given game time.
    void FrameAt(double time)
    {
        m_Time->Update();
        m_Time->SetTime(time);
    }
    bool TargetAlive() const { return FindLiveObjectByInstanceID(m_TargetID) != nullptr; }

    TimeManager* m_Time = nullptr;
    Calls* m_Calls = nullptr;
    GameObject* m_Target = nullptr;
    int m_TargetID = 0;
};

TEST_F(DestroyDelayedTest, TheObjectGoesInTheFirstPassAfterAFixedStepOrTheUpdatesOnceTheDelayIsOver)
{
    struct Pass
    {
        double time;
        int mask;
        bool destroyedAfterwards;
    };
    struct Case
    {
        const char* name;
        std::vector<Pass> passes;
    };
    // One pass carries all these bits together, so a single Update at time 5 shows that none of
    // them triggers the destruction.
    const int kOtherPasses = Calls::kRunBeforeFixedLoop | Calls::kRunAfterLevelLoad | Calls::kRunAtEndOfFrame;
    // The times 4.9 and 4.99 lie just before the due time and test both accepted masks; at exactly
    // 5.0 the delay counts as over.
    const Case cases[] = {
        {"after a fixed step",
         {{4.9, Calls::kRunAfterFixedStep, false}, {4.99, Calls::kRunAfterUpdate, false},
          {5.0, kOtherPasses, false}, {5.0, Calls::kRunAfterFixedStep, true}}},
        {"after the updates", {{5.0, kOtherPasses, false}, {5.25, Calls::kRunAfterUpdate, true}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The case before has destroyed the target, so this one needs a new object and its new ID.
        if (!TargetAlive())
        {
            static const char* const kTransformOnly[] = {"Transform", nullptr};
            m_Target = &CreateGameObject("Doomed", kTransformOnly);
            m_TargetID = m_Target->GetInstanceID();
        }
        // Queued at game time 3: due at 5.
        FrameAt(3.0);
        DestroyObjectDelayed(m_Target, 2.0f);
        for (const Pass& pass : c.passes)
        {
            FrameAt(pass.time);
            m_Calls->Update(pass.mask);
            EXPECT_EQ(!TargetAlive(), pass.destroyedAfterwards) << "pass at " << pass.time << " mask " << pass.mask;
        }
        EXPECT_EQ(m_Calls->GetCallCount(), 0u);
    }
}

TEST_F(DestroyDelayedTest, ANegativeDelayIsDueInTheNextPassWithoutTimeMoving)
{
    FrameAt(1.0);
    // The time stays at 1 up to the pass, so a delay below zero has to count as due at once.
    DestroyObjectDelayed(m_Target, -100.0f);
    m_Calls->Update(Calls::kRunAfterUpdate);
    EXPECT_FALSE(TargetAlive());
}

TEST_F(DestroyDelayedTest, AnObjectDestroyedEarlierLeavesNoCallThatRuns)
{
    LogCapture log;
    FrameAt(0.0);
    DestroyObjectDelayed(m_Target, 2.0f);
    FrameAt(1.0);
    DestroyObjectImmediateChecked(m_Target, false);
    ASSERT_FALSE(TargetAlive());
    // Destroying the object does not take its call out of the queue. The pass at the due time, 0 +
    // 2 = 2, drops it without running it, so nothing is logged.
    EXPECT_EQ(m_Calls->GetCallCount(), 1u);

    FrameAt(2.0);
    m_Calls->Update(Calls::kRunAfterFixedStep | Calls::kRunAfterUpdate);
    EXPECT_EQ(m_Calls->GetCallCount(), 0u);
    EXPECT_EQ(log.Count(), 0u);
}

TEST_F(DestroyDelayedTest, TheDestructionIsNotForcedSoAGameObjectKeepsItsTransform)
{
    Transform* transform = m_Target->GetTransformComponent();
    const int transformID = transform->GetInstanceID();
    LogCapture log;
    // The call is accepted and leaves the queue normally; the refusal comes only when it runs. It
    // is logged once, and the Transform stays alive and attached.
    DestroyObjectDelayed(transform, 0.0f);
    m_Calls->Update(Calls::kRunAfterUpdate);

    EXPECT_EQ(FindLiveObjectByInstanceID(transformID), transform);
    EXPECT_EQ(m_Target->GetTransformComponent(), transform);
    EXPECT_EQ(log.CountContaining("Can't destroy Transform component"), 1u);
}

TEST_F(DestroyDelayedTest, NullQueuesNothing)
{
    DestroyObjectDelayed(nullptr, 1.0f);
    EXPECT_EQ(m_Calls->GetCallCount(), 0u);
}
} // namespace
