#pragma once
// Our application object in place of UIKit's: it hands the launch and the
// life-cycle events to its delegate and serves the main run loop until the
// process ends. Main thread only.

class ApplicationDelegate
{
public:
    virtual ~ApplicationDelegate() {}
    // Once, before the run loop starts.
    virtual bool DidFinishLaunching(int argc, char** argv) = 0;
    virtual void WillResignActive() {}
    virtual void DidBecomeActive() {}
    virtual void WillTerminate() {}
};

// Launches the delegate and serves the main run loop until nothing is left
// to serve or Terminate is called. Returns the status to exit with.
int ApplicationMain(int argc, char** argv, ApplicationDelegate& delegate);

// Sends the resign-active or become-active event to the delegate through
// the run loop.
void PostApplicationActive(bool active);

// Ends the process with the status, after the delegate's WillTerminate;
// standard output and error are flushed first.
[[noreturn]] void TerminateApplication(int status);
