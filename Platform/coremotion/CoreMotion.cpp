/*
 * Runs queued operations on a thread of their own and hands simulated motion to the live motion
 * managers. An acceleration goes straight to the shared accelerometer's delegate, then to each
 * manager with a queue as an operation on it. Rotation rates and device motion are instead stored
 * in the managers that have those updates active. The mutex and semaphore cover only the operation
 * queue; the manager list and the current motion values have no lock and belong to one thread.
 */
#include "Platform/coremotion/CoreMotion.h"

#include "Platform/uikit/SimulatedDevice.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Threads/Semaphore.h"
#include "Runtime/Core/Threads/Thread.h"

#include <algorithm>
#include <deque>
#include <utility>

// Shared between the threads that add operations and the worker; the mutex guards operations and
// stopping.
struct NSOperationQueue::State
{
    Mutex mutex;
    // One signal per operation added, and one to stop.
    Semaphore pending;
    std::deque<std::function<void()>> operations;
    bool stopping = false;
};

NSOperationQueue::NSOperationQueue() : m_State(new State), m_Thread(new Thread)
{
    m_Thread->SetName("NSOperationQueue");
    // The worker gets a bare pointer to the state, which stays valid because the destructor waits
    // for the thread to exit.
    m_Thread->Run(&NSOperationQueue::Run, m_State.get());
}

NSOperationQueue::~NSOperationQueue()
{
    {
        MutexAutoLock lock(m_State->mutex);
        m_State->stopping = true;
    }
    // This signal comes on top of one per operation, so operations already queued still run: with
    // two waiting, the third wake finds the queue empty and ends the thread.
    m_State->pending.Signal();
    m_Thread->WaitForExit();
}

void NSOperationQueue::AddOperation(std::function<void()> operation)
{
    {
        MutexAutoLock lock(m_State->mutex);
        m_State->operations.push_back(std::move(operation));
    }
    // Signalled after the lock is released, so the woken worker does not run straight into a held
    // mutex.
    m_State->pending.Signal();
}

void NSOperationQueue::WaitUntilAllOperationsAreFinished()
{
    Semaphore done;
    // One worker runs operations in order, so this marker runs once those queued before it are
    // done. Called from an operation on the same queue, it would wait forever, as the worker could
    // not reach the marker.
    AddOperation([&done]() { done.Signal(); });
    done.WaitForSignal();
}

void* NSOperationQueue::Run(void* userData)
{
    State& state = *static_cast<State*>(userData);
    for (;;)
    {
        state.pending.WaitForSignal();
        std::function<void()> operation;
        {
            MutexAutoLock lock(state.mutex);
            if (state.operations.empty())
            {
                if (state.stopping)
                    return nullptr;
                continue;
            }
            operation = std::move(state.operations.front());
            state.operations.pop_front();
        }
        // Runs with the mutex released, so an operation can add others to its own queue without
        // deadlock.
        operation();
    }
}

namespace
{
std::vector<CMMotionManager*>& LiveManagers()
{
    // Never destroyed: a CMMotionManager held by another static leaves it at exit.
    static std::vector<CMMotionManager*>* managers = new std::vector<CMMotionManager*>();
    return *managers;
}

// Gathers the parts that the four setters deliver one at a time; each setter publishes the whole,
// so the other parts keep their latest values.
CMDeviceMotion g_DeviceMotion;

UIAcceleration RestingAcceleration()
{
    UIAcceleration resting;
    // Gravity as read lying face up, so a heading can be worked out before any acceleration has
    // arrived.
    resting.z = -1.0;
    return resting;
}
UIAcceleration g_CurrentAcceleration = RestingAcceleration();
} // namespace

bool CMMotionManager::ClassExists()
{
    return GetSimulatedDevice().motionManager;
}

CMMotionManager::CMMotionManager()
{
    LiveManagers().push_back(this);
}

CMMotionManager::~CMMotionManager()
{
    std::vector<CMMotionManager*>& managers = LiveManagers();
    managers.erase(std::remove(managers.begin(), managers.end(), this), managers.end());
}

bool CMMotionManager::IsGyroAvailable() const
{
    return GetSimulatedDevice().gyroscope;
}

void CMMotionManager::StartAccelerometerUpdatesToQueue(NSOperationQueue* queue, CMAccelerometerHandler handler)
{
    // The queue is borrowed, not owned: it has to outlive the updates. A null queue delivers
    // nothing, the same as being stopped.
    m_AccelerometerQueue = queue;
    m_AccelerometerHandler = std::move(handler);
}

void CMMotionManager::StopAccelerometerUpdates()
{
    // Operations already on the queue hold their own copy of the handler and can still run after
    // this.
    m_AccelerometerQueue = nullptr;
    m_AccelerometerHandler = nullptr;
}

UIAccelerometer& UIAccelerometer::SharedAccelerometer()
{
    static UIAccelerometer accelerometer;
    return accelerometer;
}

void SimulatedMotionHardware::Accelerate(const UIAcceleration& acceleration)
{
    // Stored before the delegate is called, so a delegate asking for the current acceleration gets
    // this sample.
    g_CurrentAcceleration = acceleration;
    if (UIAccelerometerDelegate* delegate = UIAccelerometer::SharedAccelerometer().GetDelegate())
        delegate->AccelerometerDidAccelerate(acceleration);
    CMAccelerometerData data;
    data.acceleration.x = acceleration.x;
    data.acceleration.y = acceleration.y;
    data.acceleration.z = acceleration.z;
    data.timestamp = acceleration.timestamp;
    for (CMMotionManager* manager : LiveManagers())
    {
        if (manager->m_AccelerometerQueue == nullptr)
            continue;
        CMAccelerometerHandler handler = manager->m_AccelerometerHandler;
        // Handler and data are captured by value, as the operation runs on the queue's thread,
        // possibly after this call has returned or the manager is gone. The pointer the handler
        // receives is good only while it runs.
        manager->m_AccelerometerQueue->AddOperation([handler, data]() { handler(&data, 0); });
    }
}

void SimulatedMotionHardware::Rotate(const CMRotationRate& rate)
{
    for (CMMotionManager* manager : LiveManagers())
    {
        // An inactive manager keeps whatever rate it last stored.
        if (!manager->m_GyroActive)
            continue;
        manager->m_GyroData.rotationRate = rate;
        manager->m_HasGyroData = true;
    }
}

void SimulatedMotionHardware::PublishDeviceMotion()
{
    for (CMMotionManager* manager : LiveManagers())
    {
        if (!manager->m_DeviceMotionActive)
            continue;
        // A manager that becomes active between two setter calls gets its first copy at the next
        // one.
        manager->m_DeviceMotion = g_DeviceMotion;
        manager->m_HasDeviceMotion = true;
    }
}

void SimulatedMotionHardware::SetAttitude(const CMQuaternion& attitude)
{
    g_DeviceMotion.attitude = attitude;
    PublishDeviceMotion();
}

void SimulatedMotionHardware::SetUnbiasedRotation(const CMRotationRate& rate)
{
    g_DeviceMotion.rotationRate = rate;
    PublishDeviceMotion();
}

void SimulatedMotionHardware::SetGravity(const CMAcceleration& gravity)
{
    g_DeviceMotion.gravity = gravity;
    PublishDeviceMotion();
}

void SimulatedMotionHardware::SetUserAcceleration(const CMAcceleration& acceleration)
{
    g_DeviceMotion.userAcceleration = acceleration;
    PublishDeviceMotion();
}

UIAcceleration SimulatedMotionHardware::CurrentAcceleration()
{
    return g_CurrentAcceleration;
}

void SimulatedMotionHardware::Reset()
{
    // Nothing is published here, so managers keep the motion they already hold until the next
    // setter call.
    g_DeviceMotion = CMDeviceMotion();
    g_CurrentAcceleration = RestingAcceleration();
}
