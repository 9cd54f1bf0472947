/*
 * Checks acceleration and gyroscope input from the simulated hardware through to the getters a
 * script would read. Acceleration samples are grouped by the input frame counter, so a test ends a
 * frame by raising that counter. They arrive either through the shared accelerometer or, once
 * enabling the gyroscope has made a motion manager, through that manager's own queue. Two tests
 * let another thread produce samples while the main thread reads, to show that samples stay whole
 * and in order. The device, the manager and the queue are process-wide, so the fixture puts them
 * back after each test.
 */
#include "Platform/coremotion/CoreMotion.h"
#include "Platform/uikit/SimulatedDevice.h"
#include "PlatformDependent/iPhonePlayer/iPhoneAcceleration.h"
#include "PlatformDependent/iPhonePlayer/iPhoneGyroscope.h"
#include "PlatformDependent/iPhonePlayer/iPhoneInput.h"
#include "Runtime/Core/Threads/Thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>

namespace
{
class AccelerationTest : public testing::Test
{
protected:
    void SetUp() override
    {
        SetInputFrameCounter(1);
        ClearAcceleration();
    }
    void TearDown() override
    {
        // Whatever a test registered is undone here, also when an ASSERT ended it early. The queue
        // is cleared last, so that no sample delivered up to that point reaches the next test.
        ResetGyroscope();
        UIAccelerometer::SharedAccelerometer().SetDelegate(nullptr);
        UIAccelerometer::SharedAccelerometer().SetUpdateInterval(0.0);
        SetSimulatedDevice(SimulatedDevice());
        SimulatedMotionHardware::Reset();
        ClearAcceleration();
    }
    // Samples queued after this carry a new frame number, so they replace the earlier ones instead
    // of joining them.
    static void NextFrame() { SetInputFrameCounter(GetInputFrameCounter() + 1); }
    static UIAcceleration Sample(double x, double y, double z, double time)
    {
        UIAcceleration sample;
        sample.x = x;
        sample.y = y;
        sample.z = z;
        sample.timestamp = time;
        return sample;
    }
};

TEST_F(AccelerationTest, SamplesBetweenTwoFramesAreReportedTogetherAndDroppedByTheNextFrame)
{
    // The queue takes time and frame number as arguments, so this test depends on neither the
    // hardware nor the frame counter.
    AccelerationQueue queue;
    queue.Queue(0.1f, 0.2f, -1.0f, 10.0, 5);
    queue.Queue(0.3f, 0.2f, -1.0f, 10.25, 5);
    ASSERT_EQ(2, queue.GetCount());
    // The first sample has no predecessor, so its delta is 0; the second gets 10.25 - 10.0 = 0.25.
    EXPECT_EQ(0.0f, queue.Get(0).deltaTime);
    EXPECT_FLOAT_EQ(0.25f, queue.Get(1).deltaTime);
    EXPECT_EQ(Vector3f(0.3f, 0.2f, -1.0f), queue.GetLast());

    // Frame 6 is new, so both samples of frame 5 go. The delta is still 10.5 - 10.25 = 0.25,
    // because the time of the last sample outlives the frame change.
    queue.Queue(0.5f, 0.0f, -1.0f, 10.5, 6);
    ASSERT_EQ(1, queue.GetCount());
    EXPECT_EQ(Vector3f(0.5f, 0.0f, -1.0f), queue.Get(0).acc);
    EXPECT_FLOAT_EQ(0.25f, queue.Get(0).deltaTime);

    queue.Clear();
    EXPECT_EQ(0, queue.GetCount());
    EXPECT_EQ(Vector3f(0.0f, 0.0f, 0.0f), queue.GetLast());
}

TEST_F(AccelerationTest, TheSharedAccelerometerDeliversToTheQueueAtTheSettingsFrequency)
{
    UIAccelerometer& accelerometer = UIAccelerometer::SharedAccelerometer();
    // A frequency of 0 means no registration: there is no delegate and the interval stays 0.
    RegisterAccelerometerAt(0);
    EXPECT_EQ(nullptr, accelerometer.GetDelegate());
    EXPECT_EQ(0.0, accelerometer.GetUpdateInterval());

    RegisterAccelerometerAt(60);
    EXPECT_NE(nullptr, accelerometer.GetDelegate());
    EXPECT_DOUBLE_EQ(1.0 / 60.0, accelerometer.GetUpdateInterval());

    // The event is expected straight after this call. The motion manager's path below has to be
    // stopped first, as it delivers on another thread.
    SimulatedMotionHardware::Accelerate(Sample(0.0, -1.0, 0.0, 3.0));
    EXPECT_TRUE(IsAccelerometerSampleReceived());
    ASSERT_EQ(1, GetAccelerationEventCount());
    EXPECT_EQ(Vector3f(0.0f, -1.0f, 0.0f), GetAcceleration());
}

TEST_F(AccelerationTest, TheMotionManagerDeliversOnItsOwnQueue)
{
    SimulatedDevice device;
    device.gyroscope = true;
    SetSimulatedDevice(device);
    EnableGyro();
    CMMotionManager* manager = GetMotionManager();
    ASSERT_NE(nullptr, manager);
    RegisterAccelerometerAt(0);
    EXPECT_FALSE(manager->IsAccelerometerActive());

    RegisterAccelerometerAt(50);
    EXPECT_TRUE(manager->IsAccelerometerActive());
    // The interval is the inverse of the frequency: 1 / 50 = 0.02 seconds.
    EXPECT_DOUBLE_EQ(0.02, manager->accelerometerUpdateInterval);
    // The shared accelerometer is left alone.
    EXPECT_EQ(nullptr, UIAccelerometer::SharedAccelerometer().GetDelegate());

    // The frame counter does not move between the two samples, so both stay in the queue, 2.5 -
    // 2.0 = 0.5 seconds apart.
    SimulatedMotionHardware::Accelerate(Sample(1.0, 0.0, 0.0, 2.0));
    SimulatedMotionHardware::Accelerate(Sample(0.0, 1.0, 0.0, 2.5));
    // Stopping waits for the samples on the queue.
    StopMotion();
    ASSERT_EQ(2, GetAccelerationEventCount());
    EXPECT_EQ(Vector3f(0.0f, 1.0f, 0.0f), GetAcceleration());
    EXPECT_FLOAT_EQ(0.5f, GetAccelerationEvent(1).deltaTime);
}

// A producer at about 1 kHz on its own thread while the main thread ends
// frames and reads: every sample read is whole, and a frame's samples are
// consecutive.
TEST_F(AccelerationTest, AProducerThreadNeitherTearsNorSkipsSamplesWithinAFrame)
{
    // Sample i is (i, 2i, 3i), so a mix of two samples breaks the ratio and a lost one leaves a
    // gap in x. The numbers stay small enough for a float to hold them exactly.
    struct Producer
    {
        std::atomic<bool> stop{false};
        std::atomic<int> produced{0};
        static void* Run(void* self)
        {
            Producer& producer = *static_cast<Producer*>(self);
            for (int i = 1; !producer.stop.load(); ++i)
            {
                QueueAccelerationEvent(float(i), float(2 * i), float(3 * i), double(i) * 0.001);
                // Stored after queueing, so once the thread has exited this is the number of the
                // last sample queued.
                producer.produced.store(i);
                Thread::Sleep(0.001);
            }
            return nullptr;
        }
    };
    Producer producer;
    Thread thread;
    thread.Run(&Producer::Run, &producer);
    int framesWithSamples = 0;
    int torn = 0;
    int skipped = 0;
    // Twenty frames with samples are enough. The limit of 200 makes a stalled producer fail the
    // test instead of hanging it.
    for (int frame = 0; frame < 200 && framesWithSamples < 20; ++frame)
    {
        Thread::Sleep(0.004);
        // The checks run on a copy, because the producer goes on changing the queue meanwhile.
        const std::vector<Acceleration> events = GetAccelerationQueue().Snapshot();
        for (size_t i = 0; i < events.size(); ++i)
        {
            const Vector3f& a = events[i].acc;
            torn += (a.y != 2.0f * a.x || a.z != 3.0f * a.x) ? 1 : 0;
            // Only neighbours in one snapshot are compared. A sample queued between the snapshot
            // and NextFrame can be dropped unread, so a gap from one frame to the next is no
            // error.
            skipped += (i > 0 && a.x != events[i - 1].acc.x + 1.0f) ? 1 : 0;
        }
        framesWithSamples += events.empty() ? 0 : 1;
        NextFrame();
    }
    producer.stop.store(true);
    // Waiting keeps the Producer on this stack alive while the thread uses it, and lets the last
    // sample and the produced count settle on the same number.
    thread.WaitForExit();
    EXPECT_EQ(0, torn);
    EXPECT_EQ(0, skipped);
    EXPECT_GE(framesWithSamples, 20);
    const Vector3f last = GetAcceleration();
    EXPECT_EQ(float(producer.produced.load()), last.x);
}

// The motion manager's queue thread as the producer: samples handed in at
// 1 kHz go through the operation queue while the main thread reads a frame
// every 4 ms. Every sample read is whole, a frame's samples are
// consecutive, and each sample's time since the one before is the 1 ms
// gap, so the queue saw every sample in order, frame change or not.
TEST_F(AccelerationTest, TheMotionQueueAtOneKilohertzLosesAndTearsNoSampleWhileFramesRead)
{
    SimulatedDevice device;
    device.gyroscope = true;
    SetSimulatedDevice(device);
    EnableGyro();
    RegisterAccelerometerAt(1000);
    ASSERT_NE(nullptr, GetMotionManager());
    ASSERT_TRUE(GetMotionManager()->IsAccelerometerActive());

    const int kSamples = 400;
    int framesWithSamples = 0;
    int torn = 0;
    int skipped = 0;
    int wrongGaps = 0;
    for (int i = 1; i <= kSamples; ++i)
    {
        SimulatedMotionHardware::Accelerate(Sample(i, 2.0 * i, 3.0 * i, 10.0 + i * 0.001));
        Thread::Sleep(0.001);
        // Every fourth sample ends a frame, which makes 400 / 4 = 100 reads; at least 20 of them
        // must find samples.
        if (i % 4 != 0)
            continue;
        const std::vector<Acceleration> events = GetAccelerationQueue().Snapshot();
        for (size_t e = 0; e < events.size(); ++e)
        {
            const Acceleration& event = events[e];
            torn += (event.acc.y != 2.0f * event.acc.x || event.acc.z != 3.0f * event.acc.x) ? 1 : 0;
            skipped += (e > 0 && event.acc.x != events[e - 1].acc.x + 1.0f) ? 1 : 0;
            // Sample 1 has no predecessor to measure from. The others get a tolerance, since
            // differences of rounded times are not exactly 0.001.
            if (event.acc.x > 1.0f)
                wrongGaps += std::fabs(event.deltaTime - 0.001f) > 1e-5f ? 1 : 0;
        }
        framesWithSamples += events.empty() ? 0 : 1;
        NextFrame();
    }
    // Stopping waits for the samples still on the queue.
    StopMotion();
    EXPECT_EQ(0, torn);
    EXPECT_EQ(0, skipped);
    EXPECT_EQ(0, wrongGaps);
    EXPECT_GE(framesWithSamples, 20);
    EXPECT_EQ(Vector3f(float(kSamples), 2.0f * kSamples, 3.0f * kSamples), GetAcceleration());
    const int count = GetAccelerationEventCount();
    // Sample 400 may have been queued before the loop's last NextFrame and must still be here:
    // older samples go when one of a newer frame is queued, not when the counter moves.
    ASSERT_GE(count, 1);
    EXPECT_EQ(float(kSamples), GetAccelerationEvent(count - 1).acc.x);
    EXPECT_NEAR(0.001f, GetAccelerationEvent(count - 1).deltaTime, 1e-5f);
}

TEST_F(AccelerationTest, GyroscopeIntervalIsClampedAndReadBackOnceAManagerRuns)
{
    SimulatedDevice device;
    device.gyroscope = true;
    SetSimulatedDevice(device);
    // Until a manager exists the interval reads 0 and no gyroscope is reported, although the
    // device has one.
    EXPECT_EQ(0.0f, GetGyroUpdateInterval());
    EXPECT_FALSE(IsGyroAvailable());
    EnableGyro();
    EXPECT_EQ(1.0f / 30.0f, GetGyroUpdateInterval());
    EXPECT_TRUE(IsGyroAvailable());

    // 0.001 is raised to a sixtieth of a second, 5 is lowered to 1, and 0.1 lies within the limits
    // and passes unchanged.
    const struct
    {
        float set;
        float expected;
    } cases[] = {{0.001f, 0.016666668f}, {5.0f, 1.0f}, {0.1f, 0.1f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.set);
        SetGyroUpdateInterval(c.set);
        EXPECT_EQ(c.expected, GetGyroUpdateInterval());
        EXPECT_DOUBLE_EQ(c.expected, GetMotionManager()->gyroUpdateInterval);
        EXPECT_DOUBLE_EQ(c.expected, GetMotionManager()->deviceMotionUpdateInterval);
    }
}

TEST_F(AccelerationTest, AnIntervalSetBeforeEnablingIsTakenByTheManager)
{
    SimulatedDevice device;
    device.gyroscope = true;
    SetSimulatedDevice(device);
    // The value cannot be read back yet, but it is remembered and replaces the default of 1/30
    // once the manager is made.
    SetGyroUpdateInterval(0.5f);
    EXPECT_EQ(0.0f, GetGyroUpdateInterval());
    SetGyroEnabled(true);
    EXPECT_EQ(0.5f, GetGyroUpdateInterval());
}

TEST_F(AccelerationTest, PollingReadsTheManagersLatestDataAfterDisabling)
{
    SimulatedDevice device;
    device.gyroscope = true;
    SetSimulatedDevice(device);
    SetGyroEnabled(true);
    PollMotion();
    EXPECT_EQ(Vector3f(0.0f, 0.0f, 0.0f), GetGyroRotationRate());
    EXPECT_EQ(Quaternionf(0.0f, 0.0f, 0.0f, 1.0f), GetAttitude());

    // Each source gets its own numbers, so a getter reading the wrong one would show.
    SimulatedMotionHardware::Rotate(CMRotationRate{0.5, -0.25, 2.0});
    SimulatedMotionHardware::SetAttitude(CMQuaternion{0.0, 0.6, 0.0, 0.8});
    SimulatedMotionHardware::SetGravity(CMAcceleration{0.0, -1.0, 0.0});
    SimulatedMotionHardware::SetUserAcceleration(CMAcceleration{0.1, 0.0, 0.0});
    SimulatedMotionHardware::SetUnbiasedRotation(CMRotationRate{0.4, -0.2, 1.9});
    SetGyroEnabled(false);
    EXPECT_TRUE(GetGyroEnabled());
    // Samples while the updates are off do not reach the manager.
    SimulatedMotionHardware::Rotate(CMRotationRate{9.0, 9.0, 9.0});
    // The first poll after the values were set comes only now, so they must come from what the
    // manager kept when its updates stopped.
    PollMotion();
    EXPECT_EQ(Vector3f(0.5f, -0.25f, 2.0f), GetGyroRotationRate());
    EXPECT_EQ(Quaternionf(0.0f, 0.6f, 0.0f, 0.8f), GetAttitude());
    EXPECT_EQ(Vector3f(0.0f, -1.0f, 0.0f), GetGravity());
    EXPECT_EQ(Vector3f(0.1f, 0.0f, 0.0f), GetUserAcceleration());
    EXPECT_EQ(Vector3f(0.4f, -0.2f, 1.9f), GetGyroRotationRateUnbiased());
}

TEST_F(AccelerationTest, WithoutAGyroscopeOrMotionManagerNothingIsMade)
{
    // Either the motion manager class exists but the device has no gyroscope, or the class is
    // absent too. Both must end the same way, with zero rates and the identity attitude.
    for (bool hasClass : {true, false})
    {
        SCOPED_TRACE(hasClass);
        ResetGyroscope();
        SimulatedDevice device;
        device.motionManager = hasClass;
        device.gyroscope = false;
        SetSimulatedDevice(device);
        SetGyroEnabled(true);
        EXPECT_EQ(nullptr, GetMotionManager());
        EXPECT_FALSE(GetGyroEnabled());
        EXPECT_FALSE(IsGyroAvailable());
        SimulatedMotionHardware::Rotate(CMRotationRate{1.0, 1.0, 1.0});
        PollMotion();
        EXPECT_EQ(Vector3f(0.0f, 0.0f, 0.0f), GetGyroRotationRate());
        EXPECT_EQ(Quaternionf(0.0f, 0.0f, 0.0f, 1.0f), GetAttitude());
        EXPECT_EQ(0.0f, GetGyroUpdateInterval());
    }
}
} // namespace
