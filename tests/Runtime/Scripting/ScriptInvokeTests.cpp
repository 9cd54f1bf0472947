// Invoke and InvokeRepeating: script methods by name through the delayed calls.
#include "ScriptingTestHelpers.h"
#include "Support/LogCapture.h"

#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/Mono/ManagedWrappers.h"
#include "Runtime/Scripting/ScriptingUtilities.h"

using namespace ScriptTestContext;

namespace
{
// Queues script methods by name on two behaviours of the same class, and runs frames where the
// calls should arrive. The behaviours sit on separate game objects, "t" and "u", so that the
// prefix of an entry tells who was called and a cancel on one can be shown to spare the other.
// Repeat rates are checked through a call from managed code, because a bad one raises an exception
// there; the other tests use the native functions directly.
class ScriptInvokeTest : public ScriptTest
{
protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        m_Target = &AddScript(NewGameObject("t"), "InvokeTargets");
        m_Other = &AddScript(NewGameObject("u"), "InvokeTargets");
        Entries().clear();
    }

    std::string InvokeRepeatingFromScript(float repeatRate)
    {
        float time = 1.0f;
        // Mono takes reference arguments as the object pointers themselves and value types by
        // address, hence the & on the two floats only.
        void* arguments[] = {GetOrCreateManagedWrapper(m_Target), NewManagedString("M"), &time, &repeatRate};
        // The result is the exception's text, or an empty string if none was raised.
        return ExceptionOfNativeCall("InvokeRepeating", 4, arguments);
    }

    MonoBehaviour* m_Target = nullptr;
    MonoBehaviour* m_Other = nullptr;
};

TEST_F(ScriptInvokeTest, ARepeatRateNeitherAboveTheMinimumNorZeroRaisesAndQueuesNothing)
{
    // The middle rate equals the limit and is refused too, since a rate has to be strictly larger.
    for (float rate : {0.000001f, 0.00001f, -1.0f})
    {
        SCOPED_TRACE(rate);
        const std::string exception = InvokeRepeatingFromScript(rate);
        EXPECT_NE(exception.find("OrrexEngine.OrrexException: Invoke repeat rate has to be larger than 0.00001F)"),
                  std::string::npos)
            << exception;
        EXPECT_FALSE(IsInvokingAny(*m_Target));
    }
    // Zero is below the limit but allowed, as it means a single call. That call is due after 1
    // second and no frame runs, so it is still pending at the next check.
    EXPECT_EQ(InvokeRepeatingFromScript(0.0f), "");
    EXPECT_TRUE(IsInvokingByName(*m_Target, "M"));
}

TEST_F(ScriptInvokeTest, ARateOfZeroCallsOnceAndARepeatingInvokeAgainEachRepeat)
{
    InvokeDelayed(*m_Target, "M", 0.0f, 0.0f);
    InvokeDelayed(*m_Other, "Other", 0.02f, 0.02f);
    EXPECT_TRUE(Entries().empty()) << "not during the call";
    for (int frame = 0; frame < 3; ++frame)
        Frame();
    EXPECT_EQ(EntriesStartingWith("t."), (std::vector<std::string>{"t.M"}));
    // The exact count depends on how the frame time compares with the 0.02 interval, so the test
    // asks only for a second call, which proves the repeat.
    EXPECT_GE(EntriesStartingWith("u.").size(), 2u);
    EXPECT_FALSE(IsInvokingAny(*m_Target));
    EXPECT_TRUE(IsInvokingAny(*m_Other));
}

TEST_F(ScriptInvokeTest, NamesMatchByteForByteAndCancellingLeavesOtherNamesAndBehaviours)
{
    // The three requests wait 1 second and no frame runs, so only a cancel can remove one.
    InvokeDelayed(*m_Target, "M", 1.0f, 0.0f);
    InvokeDelayed(*m_Target, "Other", 1.0f, 0.0f);
    InvokeDelayed(*m_Other, "M", 1.0f, 0.0f);
    EXPECT_TRUE(IsInvokingByName(*m_Target, "M"));
    EXPECT_FALSE(IsInvokingByName(*m_Target, "m"));
    CancelInvokeByName(*m_Target, "M");
    EXPECT_FALSE(IsInvokingByName(*m_Target, "M"));
    EXPECT_TRUE(IsInvokingByName(*m_Target, "Other"));
    EXPECT_TRUE(IsInvokingByName(*m_Other, "M"));
    CancelAllInvokes(*m_Target);
    EXPECT_FALSE(IsInvokingAny(*m_Target));
    EXPECT_TRUE(IsInvokingAny(*m_Other));
}

TEST_F(ScriptInvokeTest, ANameWithoutAParameterlessMethodIsSkippedSilently)
{
    LogCapture log;
    // A method that takes a parameter counts the same as a missing one: no call, no log message,
    // and no request left after the frame.
    InvokeDelayed(*m_Target, "WithParameter", 0.0f, 0.0f);
    InvokeDelayed(*m_Target, "NoSuchMethod", 0.0f, 0.0f);
    Frame();
    EXPECT_TRUE(EntriesStartingWith("t.").empty());
    EXPECT_EQ(log.Count(), 0u);
    EXPECT_FALSE(IsInvokingAny(*m_Target));
}
} // namespace
