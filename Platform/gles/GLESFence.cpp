/*
 * Inserts and waits for EGL fences, keeping the looked-up EGL calls in one static cache. Each
 * fence records the serial of the context it was made in, and the wait touches the sync object
 * only while that context is the current one. Both functions leave the fence empty unless a new
 * sync was made.
 */
#include "Platform/gles/GLESFence.h"

#include "Platform/gles/GLESContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <string>

namespace
{
// The display's fence calls, looked up once per context.
struct FenceCalls
{
    unsigned contextSerial = 0;
    EGLDisplay display = EGL_NO_DISPLAY;
    PFNEGLCREATESYNCKHRPROC createSync = nullptr;
    PFNEGLCLIENTWAITSYNCKHRPROC clientWaitSync = nullptr;
    PFNEGLDESTROYSYNCKHRPROC destroySync = nullptr;

    bool Available() const { return createSync != nullptr && clientWaitSync != nullptr && destroySync != nullptr; }
};

bool DisplayOffersFences(EGLDisplay display)
{
    const char* extensions = eglQueryString(display, EGL_EXTENSIONS);
    // The spaces added at both ends make this match a whole name, even the first or last, and not
    // part of a longer one.
    return extensions != nullptr &&
           (" " + std::string(extensions) + " ").find(" EGL_KHR_fence_sync ") != std::string::npos;
}

// The calls of the current context's display; none without a context.
const FenceCalls& CurrentFenceCalls()
{
    static FenceCalls calls;
    const EGLDisplay display = eglGetCurrentDisplay();
    if (GetGLESAPILevel() == kGLESAPINone || display == EGL_NO_DISPLAY)
    {
        calls = FenceCalls();
        return calls;
    }
    // The display alone is not enough, since a new context can come with the same display handle;
    // the serial tells them apart.
    if (calls.display == display && calls.contextSerial == GetGLESContextSerial())
        return calls;
    calls = FenceCalls();
    calls.display = display;
    calls.contextSerial = GetGLESContextSerial();
    if (DisplayOffersFences(display))
    {
        calls.createSync = reinterpret_cast<PFNEGLCREATESYNCKHRPROC>(eglGetProcAddress("eglCreateSyncKHR"));
        calls.clientWaitSync = reinterpret_cast<PFNEGLCLIENTWAITSYNCKHRPROC>(eglGetProcAddress("eglClientWaitSyncKHR"));
        calls.destroySync = reinterpret_cast<PFNEGLDESTROYSYNCKHRPROC>(eglGetProcAddress("eglDestroySyncKHR"));
    }
    return calls;
}
} // namespace

bool InsertGLESFence(GLESFence& fence)
{
    // Without this, the sync object the fence still held would be overwritten and never destroyed.
    WaitForGLESFence(fence);
    const FenceCalls& calls = CurrentFenceCalls();
    if (!calls.Available())
        return false;
    const EGLSyncKHR sync = calls.createSync(calls.display, EGL_SYNC_FENCE_KHR, nullptr);
    if (sync == EGL_NO_SYNC_KHR)
        return false;
    fence.sync = sync;
    fence.contextSerial = calls.contextSerial;
    return true;
}

void WaitForGLESFence(GLESFence& fence)
{
    if (fence.sync == nullptr)
        return;
    const FenceCalls& calls = CurrentFenceCalls();
    if (calls.Available() && calls.contextSerial == fence.contextSerial)
    {
        // The flush bit submits the pending commands first; with no time limit, a fence still
        // sitting unsubmitted could be waited for without end.
        calls.clientWaitSync(calls.display, fence.sync, EGL_SYNC_FLUSH_COMMANDS_BIT_KHR, EGL_FOREVER_KHR);
        calls.destroySync(calls.display, fence.sync);
    }
    fence = GLESFence();
}
