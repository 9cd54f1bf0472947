#pragma once
// Screenshots scripts ask for: a request only records the path and the super
// size; the picture is taken from the back buffer when the host presents the
// frame (after rendering, before the buffer is discarded), and a background
// writer thread converts it and writes the PNG file. Requests and captures
// run on the main thread; at most one writer runs at a time.
//
// A super size above 1 is meant to render the frame again in shifted
// passes over the render manager's on-screen cameras; until those cameras
// exist the capture is taken at screen resolution whatever the size.

#include <string>

// The file name joined to the application's Documents folder; super size
// clamped to 0..16. A request replaces a pending one.
void RequestScreenshot(const std::string& fileName, int superSize);
bool IsScreenshotRequested();
// The pending super size (0 with no request).
int GetRequestedScreenshotSuperSize();
// Reads the render manager's window rectangle of the current framebuffer and
// hands it to the writer; a failed read-back logs "Failed to capture screen
// shot" and drops the request. Nothing without a request.
void PerformPendingScreenshot();
// Waits until the writer thread has finished (engine clean-up).
void WaitForScreenshotWriter();

// Fills the engine-services entry (clean-up waits for the writer).
void InstallScreenshotServices();
