#pragma once
// A recording device on the renderer kind that accepts every program text,
// so that program variants are kept without a GL context.

#include "Runtime/GfxDevice/RecordingGfxDevice.h"

class ProgramTestDevice : public RecordingGfxDevice
{
public:
    ProgramTestDevice() { SetRendererInfo(4, true, false); }
};

// Installs a device as the global one for a scope.
template<class Device>
class ScopedDevice
{
public:
    ScopedDevice() { SetGfxDevice(&device); }
    ~ScopedDevice() { SetGfxDevice(nullptr); }
    Device device;
};
