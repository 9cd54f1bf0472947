#pragma once
// The device's acceleration as scripts read it: the latest sample and the
// samples of the current input frame. Samples come from the shared
// accelerometer on the main thread or from the motion manager's queue on a
// thread of its own; one lock guards the queue, the last sample and the
// queue's frame, so any thread may queue or read.

#include "Runtime/Math/Vector3.h"
#include "Runtime/Core/Threads/Mutex.h"

#include <vector>

struct Acceleration
{
    // [Units: g]
    Vector3f acc;
    // [Units: seconds] since the sample before; 0 for the first ever.
    float deltaTime;
};

class AccelerationQueue
{
public:
    // Empties the queue first when `frame` (the input frame counter) is not
    // the frame of the last sample queued.
    void Queue(float x, float y, float z, double timestamp, unsigned frame);
    // Empties the queue; the last acceleration becomes zero.
    void Clear();

    Vector3f GetLast() const;
    int GetCount() const;
    // index in [0, GetCount()); a zero event outside it.
    Acceleration Get(int index) const;
    // The whole queue at one moment.
    std::vector<Acceleration> Snapshot() const;

private:
    mutable Mutex m_Mutex;
    std::vector<Acceleration> m_Events;
    Vector3f m_Last = Vector3f(0.0f, 0.0f, 0.0f);
    double m_LastSampleTime = -1.0;
    unsigned m_QueueFrame = 0;
};

AccelerationQueue& GetAccelerationQueue();

// QueueAccelerationEvent at the current input frame counter.
void QueueAccelerationEvent(float x, float y, float z, double timestamp);
Vector3f GetAcceleration();
int GetAccelerationEventCount();
Acceleration GetAccelerationEvent(int index);

// Registration for samples at `frequency` Hz: the motion manager's
// accelerometer updates on an operation queue of their own when a motion
// manager exists, else the shared accelerometer with the host's delegate.
// Nothing at 0 or less.
void RegisterAccelerometerAt(int frequency);
// Lets the motion queue go after the manager's accelerometer updates stopped.
void ReleaseMotionQueue();
