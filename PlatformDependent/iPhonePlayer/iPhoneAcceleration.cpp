/*
 * Collects acceleration samples by input frame and hands them to readers. Samples arrive from the
 * shared accelerometer's delegate or from the motion manager's handler, and both go through
 * QueueAccelerationEvent into one AccelerationQueue, stamped with the input frame counter.
 * RegisterAccelerometerAt picks the source.
 */
#include "PlatformDependent/iPhonePlayer/iPhoneAcceleration.h"

#include "Platform/coremotion/CoreMotion.h"
#include "PlatformDependent/iPhonePlayer/iPhoneGyroscope.h"
#include "PlatformDependent/iPhonePlayer/iPhoneInput.h"

#include <memory>
#include <utility>

void AccelerationQueue::Queue(float x, float y, float z, double timestamp, unsigned frame)
{
    MutexAutoLock lock(m_Mutex);
    // The first sample of a new frame empties the queue, not the start of the frame itself.
    if (m_QueueFrame != frame)
        m_Events.clear();
    Acceleration event;
    event.acc = Vector3f(x, y, z);
    // m_LastSampleTime starts at -1, so the first sample gets 0. Timestamps 10.00 and then 10.02
    // give 0.02; the subtraction is done in double so that large timestamps keep small
    // differences.
    event.deltaTime = m_LastSampleTime > 0.0 ? float(timestamp - m_LastSampleTime) : 0.0f;
    m_Events.push_back(event);
    m_Last = event.acc;
    m_LastSampleTime = timestamp;
    m_QueueFrame = frame;
}

void AccelerationQueue::Clear()
{
    MutexAutoLock lock(m_Mutex);
    m_Events.clear();
    // The last sample's time is kept, so the next deltaTime spans the clear.
    m_Last = Vector3f(0.0f, 0.0f, 0.0f);
}

Vector3f AccelerationQueue::GetLast() const
{
    MutexAutoLock lock(m_Mutex);
    return m_Last;
}

int AccelerationQueue::GetCount() const
{
    MutexAutoLock lock(m_Mutex);
    return int(m_Events.size());
}

Acceleration AccelerationQueue::Get(int index) const
{
    MutexAutoLock lock(m_Mutex);
    // GetCount and Get take the lock separately, so an index that was valid a moment ago may be
    // out of range here.
    if (index < 0 || index >= int(m_Events.size()))
        return Acceleration{Vector3f(0.0f, 0.0f, 0.0f), 0.0f};
    return m_Events[index];
}

std::vector<Acceleration> AccelerationQueue::Snapshot() const
{
    MutexAutoLock lock(m_Mutex);
    return m_Events;
}

AccelerationQueue& GetAccelerationQueue()
{
    static AccelerationQueue queue;
    return queue;
}

void QueueAccelerationEvent(float x, float y, float z, double timestamp)
{
    GetAccelerationQueue().Queue(x, y, z, timestamp, unsigned(GetInputFrameCounter()));
}

Vector3f GetAcceleration()
{
    return GetAccelerationQueue().GetLast();
}

int GetAccelerationEventCount()
{
    return GetAccelerationQueue().GetCount();
}

Acceleration GetAccelerationEvent(int index)
{
    return GetAccelerationQueue().Get(index);
}

void ClearAcceleration()
{
    GetAccelerationQueue().Clear();
}

namespace
{
// The application delegate's side of the shared accelerometer.
class HostAccelerometerDelegate : public UIAccelerometerDelegate
{
public:
    void AccelerometerDidAccelerate(const UIAcceleration& acceleration) override
    {
        QueueAccelerationEvent(float(acceleration.x), float(acceleration.y), float(acceleration.z),
                               acceleration.timestamp);
        NoteAccelerometerSampleReceived();
    }
};

HostAccelerometerDelegate g_AccelerometerDelegate;
std::unique_ptr<NSOperationQueue> g_MotionQueue;

// Unlike the delegate, this does not call NoteAccelerometerSampleReceived; RegisterAccelerometerAt
// does so once when it starts the updates.
void MotionAccelerometerHandler(const CMAccelerometerData* data, int)
{
    if (data == nullptr)
        QueueAccelerationEvent(0.0f, 0.0f, 0.0f, 0.0);
    else
        QueueAccelerationEvent(float(data->acceleration.x), float(data->acceleration.y),
                               float(data->acceleration.z), data->timestamp);
}
} // namespace

void RegisterAccelerometerAt(int frequency)
{
    if (CMMotionManager* manager = GetMotionManager())
    {
        if (frequency <= 0)
            return;
        std::unique_ptr<NSOperationQueue> queue(new NSOperationQueue);
        // Updates start on the new queue before the old one is given up. The swap below leaves the
        // old queue in the local pointer, which destroys it on return.
        manager->StartAccelerometerUpdatesToQueue(queue.get(), &MotionAccelerometerHandler);
        manager->accelerometerUpdateInterval = 1.0 / frequency;
        // The old queue finishes its samples before it goes.
        std::swap(queue, g_MotionQueue);
        NoteAccelerometerSampleReceived();
        return;
    }
    if (frequency <= 0)
        return;
    UIAccelerometer& accelerometer = UIAccelerometer::SharedAccelerometer();
    // The delegate is detached while the interval changes. A frequency of 50 gives an interval of
    // 0.02 seconds.
    accelerometer.SetDelegate(nullptr);
    accelerometer.SetUpdateInterval(1.0 / frequency);
    accelerometer.SetDelegate(&g_AccelerometerDelegate);
}

void ReleaseMotionQueue()
{
    g_MotionQueue.reset();
}
