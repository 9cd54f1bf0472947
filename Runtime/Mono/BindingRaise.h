#pragma once
// The six ways a binding raises a managed exception. Each formats its message
// printf-style into a 5120-byte buffer (longer text is cut) and does not
// return: it unwinds to the binding's outermost frame (BindingFrame.h),
// running every destructor on the way and releasing every lock, and the
// managed exception is thrown in the calling script as the binding returns.
// The runtime's own raise would unwind native frames without running their
// destructors, which is why no binding calls it.
//
// Only bindings raise, on the thread managed code called them on.

enum ManagedExceptionKind
{
    kNullReferenceExceptionRaise,
    kArgumentExceptionRaise,
    kIndexOutOfRangeExceptionRaise,
    kSecurityExceptionRaise,
    kOrrexExceptionRaise,
};

const int kRaiseMessageBufferSize = 5120;

// What a raise carries to the binding's outermost frame; the message waits in
// a per-thread buffer.
struct ManagedExceptionRaise
{
    ManagedExceptionKind kind;
};

// The missing-object failure: System.NullReferenceException, empty message.
[[noreturn]] void ThrowNullReferenceForMissingObject();
// System.NullReferenceException: null pointer objects and required arguments.
[[noreturn]] void RaiseNullException(const char* format, ...) __attribute__((format(printf, 1, 2)));
// OrrexEngine.OrrexException: invalid arguments and states a binding detects.
[[noreturn]] void RaiseOrrexException(const char* format, ...) __attribute__((format(printf, 1, 2)));
// System.ArgumentException: wrong array lengths.
[[noreturn]] void RaiseArgumentException(const char* format, ...) __attribute__((format(printf, 1, 2)));
// System.IndexOutOfRangeException: key indices out of range.
[[noreturn]] void RaiseIndexOutOfRangeException(const char* format, ...) __attribute__((format(printf, 1, 2)));
// System.Security.SecurityException: data scripts may not read.
[[noreturn]] void RaiseSecurityException(const char* format, ...) __attribute__((format(printf, 1, 2)));

// For the binding frame: creates the exception in the current domain and hands
// it to the runtime, which throws it when the binding returns.
void SetPendingManagedException(const ManagedExceptionRaise& raise);
