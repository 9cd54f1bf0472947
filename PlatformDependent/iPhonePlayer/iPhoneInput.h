#pragma once
// The host's input services as the frame driver, start-up, orientation and
// shut-down call them: the touch table, acceleration and motion, and the
// on-screen keyboard. The touch table, motion and keyboard have no device
// here yet: their entries keep the state the host reads and otherwise do
// nothing, and the host feeds touches from its scripted input. Main thread.

// The input frame counter; touches and acceleration samples are grouped by
// it. Start-up sets it to 1; each touch frame's end advances it.
int GetInputFrameCounter();
void SetInputFrameCounter(int frame);

// Every touch slot cancelled and empty.
void ResetTouches();
// Once per frame before PlayerLoop: ages the touch table, updates the mouse
// emulation and advances the input frame counter.
void EndTouchFrame();

// Empties the acceleration queue; the last acceleration becomes zero.
void ClearAcceleration();
// Registers the application for acceleration at the player settings'
// frequency (none at 0 or less).
void RegisterAccelerometer();
// Whether an acceleration sample has arrived (or motion registration
// replaced the accelerometer); until then the frame driver keeps forcing
// registration.
bool IsAccelerometerSampleReceived();
void NoteAccelerometerSampleReceived();
// Reads the gyroscope and attitude into what scripts see.
void PollMotion();
void StopMotion();

// The on-screen keyboard: made once the run loop is prepared, hidden while
// the view rotates, closed before a level loads.
void CreateKeyboard();
void HideKeyboardForRotation();
void ShowKeyboardAfterRotation();
void CloseKeyboardIfOpen();

// The device's physical orientation for scripts (a UIDeviceOrientation);
// starts the device's orientation notifications when they are off.
int GetDeviceOrientation();
// Ends the device's orientation notifications when they are on.
void StopDeviceOrientationNotifications();

// Input shut-down (EngineServices::shutdownInput): touches reset, the
// acceleration queue emptied, device orientation notifications stopped.
void ShutdownInput();
