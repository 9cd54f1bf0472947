#pragma once
// The host's input services as the frame driver, start-up, orientation and
// shut-down call them: the touch table (iPhoneInputImpl.h) and the mouse
// made from it, acceleration and motion, and the on-screen keyboard. Main
// thread.

#include "Platform/uikit/UITouch.h"

struct Touch;

// The input frame counter; touches and acceleration samples are grouped by
// it. Start-up sets it to 1; each touch frame's end advances it.
int GetInputFrameCounter();
void SetInputFrameCounter(int frame);

// Every touch slot cancelled and empty.
void ResetTouches();
// The GL view's four touch handlers: the event's changed touches and all of
// its touches, in the GL view's points.
void UpdateTouches(const UITouchSet& changed, const UITouchSet& all);
// Once per frame before PlayerLoop: ages the touch table, advances the input
// frame counter and updates the mouse emulation.
void EndTouchFrame();
// The touches scripts see this frame; GetTouch is false past the last.
int GetTouchCount();
bool GetTouch(int index, Touch* touch);
// Touches down (neither ended nor cancelled).
int GetActiveTouchCount();
// The GL view's multiple-touch switch; false, and ignored, without a view.
void SetMultiTouchEnabled(bool enabled);
bool GetMultiTouchEnabled();
// Nothing to reset on this platform.
void ResetInput();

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

// The on-screen keyboard (iPhoneKeyboard.h): made once the run loop is
// prepared, hidden while the view rotates and shown again after it, closed
// before a level loads (EngineServices::hideKeyboard).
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
