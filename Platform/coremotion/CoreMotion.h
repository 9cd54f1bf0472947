#pragma once
// Our motion services in place of CoreMotion and UIAccelerometer: the
// motion manager (gyroscope, device motion, accelerometer updates on an
// operation queue) and the shared accelerometer with its delegate. The
// hardware is simulated: its samples are whatever SimulateMotionHardware
// hands in, nothing else. Whether the manager class exists and whether it
// has a gyroscope come from the simulated device profile. Main thread,
// except the accelerometer handler, which runs on its operation queue.

#include <functional>
#include <memory>
#include <vector>

class Thread;

struct CMAcceleration
{
    double x = 0.0, y = 0.0, z = 0.0;
};
struct CMRotationRate
{
    double x = 0.0, y = 0.0, z = 0.0;
};
struct CMQuaternion
{
    double x = 0.0, y = 0.0, z = 0.0, w = 1.0;
};
struct CMAccelerometerData
{
    CMAcceleration acceleration;
    // [Units: seconds] since the system started.
    double timestamp = 0.0;
};
struct CMGyroData
{
    CMRotationRate rotationRate;
};
struct CMDeviceMotion
{
    CMQuaternion attitude;
    CMRotationRate rotationRate;
    CMAcceleration gravity;
    CMAcceleration userAcceleration;
};

// Runs its operations one after another on a thread of its own, in the order
// they were added. Destroying it waits for the operations added before.
class NSOperationQueue
{
public:
    NSOperationQueue();
    ~NSOperationQueue();
    NSOperationQueue(const NSOperationQueue&) = delete;
    NSOperationQueue& operator=(const NSOperationQueue&) = delete;

    // Any thread.
    void AddOperation(std::function<void()> operation);
    // Returns once every operation added so far has run.
    void WaitUntilAllOperationsAreFinished();

private:
    struct State;
    static void* Run(void* state);
    std::unique_ptr<State> m_State;
    std::unique_ptr<Thread> m_Thread;
};

// The handler gets null data with an error, never both.
typedef std::function<void(const CMAccelerometerData* data, int error)> CMAccelerometerHandler;

class CMMotionManager
{
public:
    // NSClassFromString("CMMotionManager") != nil: the device profile's
    // motionManager.
    static bool ClassExists();

    CMMotionManager();
    ~CMMotionManager();
    CMMotionManager(const CMMotionManager&) = delete;
    CMMotionManager& operator=(const CMMotionManager&) = delete;

    // The device profile's gyroscope.
    bool IsGyroAvailable() const;

    void StartGyroUpdates() { m_GyroActive = true; }
    void StopGyroUpdates() { m_GyroActive = false; }
    bool IsGyroActive() const { return m_GyroActive; }
    void StartDeviceMotionUpdates() { m_DeviceMotionActive = true; }
    void StopDeviceMotionUpdates() { m_DeviceMotionActive = false; }
    bool IsDeviceMotionActive() const { return m_DeviceMotionActive; }
    // Samples go to the handler on the queue, which must outlive the updates.
    void StartAccelerometerUpdatesToQueue(NSOperationQueue* queue, CMAccelerometerHandler handler);
    void StopAccelerometerUpdates();
    bool IsAccelerometerActive() const { return m_AccelerometerQueue != nullptr; }

    // [Units: seconds]
    double gyroUpdateInterval = 0.0;
    double deviceMotionUpdateInterval = 0.0;
    double accelerometerUpdateInterval = 0.0;

    // The latest samples while their updates ran; null before the first.
    const CMGyroData* GetGyroData() const { return m_HasGyroData ? &m_GyroData : nullptr; }
    const CMDeviceMotion* GetDeviceMotion() const { return m_HasDeviceMotion ? &m_DeviceMotion : nullptr; }

private:
    friend class SimulatedMotionHardware;
    bool m_GyroActive = false;
    bool m_DeviceMotionActive = false;
    NSOperationQueue* m_AccelerometerQueue = nullptr;
    CMAccelerometerHandler m_AccelerometerHandler;
    bool m_HasGyroData = false;
    CMGyroData m_GyroData;
    bool m_HasDeviceMotion = false;
    CMDeviceMotion m_DeviceMotion;
};

struct UIAcceleration
{
    // [Units: g]
    double x = 0.0, y = 0.0, z = 0.0;
    double timestamp = 0.0;
};

class UIAccelerometerDelegate
{
public:
    virtual ~UIAccelerometerDelegate() {}
    virtual void AccelerometerDidAccelerate(const UIAcceleration& acceleration) = 0;
};

class UIAccelerometer
{
public:
    static UIAccelerometer& SharedAccelerometer();

    UIAccelerometerDelegate* GetDelegate() const { return m_Delegate; }
    void SetDelegate(UIAccelerometerDelegate* delegate) { m_Delegate = delegate; }
    // [Units: seconds]
    double GetUpdateInterval() const { return m_UpdateInterval; }
    void SetUpdateInterval(double interval) { m_UpdateInterval = interval; }

private:
    UIAccelerometerDelegate* m_Delegate = nullptr;
    double m_UpdateInterval = 0.0;
};

// The simulated hardware's samples, handed in on the main thread.
class SimulatedMotionHardware
{
public:
    // To the shared accelerometer's delegate, and to the handler of every
    // motion manager running accelerometer updates (on its queue). The
    // sample is the hardware's current one from then on.
    static void Accelerate(const UIAcceleration& acceleration);
    // The latest sample, whoever listens; before any, the device lies flat
    // and face up (0, 0, -1). The compass tilts its headings by it.
    static UIAcceleration CurrentAcceleration();
    // To every motion manager running gyroscope updates.
    static void Rotate(const CMRotationRate& rate);
    // The parts of device motion a sample sets, to every motion manager
    // running device-motion updates; the others keep their last values.
    static void SetAttitude(const CMQuaternion& attitude);
    static void SetUnbiasedRotation(const CMRotationRate& rate);
    static void SetGravity(const CMAcceleration& gravity);
    static void SetUserAcceleration(const CMAcceleration& acceleration);
    // The device motion the next sample starts from, and the current
    // acceleration, go back to rest.
    static void Reset();

private:
    static void PublishDeviceMotion();
};
