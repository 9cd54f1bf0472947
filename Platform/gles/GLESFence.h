#pragma once
// Fences in the current context's command stream (EGL_KHR_fence_sync): a
// fence is signalled once the GL has finished everything issued before it,
// so the caller can keep the GL from falling behind by more than it allows.
// The context's thread only, like the rest of the layer.

struct GLESFence
{
    void* sync = nullptr;       // the EGL sync object; null: empty
    unsigned contextSerial = 0; // GetGLESContextSerial() when it was made
};

// Fences the work issued so far. False, leaving the fence empty, without a
// context or when the display offers no fences; a fence the argument held
// is waited for first.
bool InsertGLESFence(GLESFence& fence);

// Waits until the work before the fence is done, deletes the fence and
// leaves it empty. An empty fence, or one made in a context that has since
// been destroyed (its display took the fence with it), is only emptied.
void WaitForGLESFence(GLESFence& fence);
