#pragma once
// The scripted input's lines on the simulated system screens: the alert
// (UIAlertView.h), the photo picker (UIImagePickerController.h), the mail
// composer (MFMailComposeViewController.h) and the store page
// (SKStoreProductViewController.h). A line served while its screen is not up
// is logged as a warning with its line number and ignored; a button or
// picture the screen does not have makes a bad line, logged as an error.
// Main thread.

#include "Platform/uikit/ScriptedInput.h"

void ServeScreenLine(const ScriptedScreenLine& screen, int line);
ScriptedScreenSink SimulatedScreenSink();
// Takes every simulated screen down (a new run).
void ClearSimulatedScreens();
