/*
 * Carries a failure from a binding to managed code in two halves: the message is formatted into a
 * per-thread buffer, and a C++ exception holding just the kind unwinds the stack. Once the
 * outermost frame has caught it, SetPendingManagedException joins the two into a managed
 * exception. Both ends must therefore run on the same thread, with no other raise in between.
 */
#include "Runtime/Mono/BindingRaise.h"

#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"

#include <cstdarg>
#include <cstdio>

namespace
{
thread_local char t_RaiseMessage[kRaiseMessageBufferSize];

void FormatRaiseMessage(const char* format, va_list arguments)
{
    // vsnprintf ends the text with a null inside the size given, so at most 5119 bytes of message
    // remain.
    vsnprintf(t_RaiseMessage, sizeof(t_RaiseMessage), format, arguments);
}

MonoException* CreateException(ManagedExceptionKind kind, const char* message)
{
    MonoImage* corlib = mono_get_corlib();
    switch (kind)
    {
        case kNullReferenceExceptionRaise:
            return mono_exception_from_name_msg(corlib, "System", "NullReferenceException", message);
        case kArgumentExceptionRaise:
            return mono_exception_from_name_msg(corlib, "System", "ArgumentException", message);
        case kIndexOutOfRangeExceptionRaise:
            return mono_exception_from_name_msg(corlib, "System", "IndexOutOfRangeException", message);
        case kSecurityExceptionRaise:
            return mono_exception_from_name_msg(corlib, "System.Security", "SecurityException", message);
        case kOrrexExceptionRaise:
            break;
    }
    // Reached for kOrrexExceptionRaise. With no manager, no engine image or no such class in it, a
    // plain System.Exception carries the message instead.
    MonoManager* manager = GetMonoManagerPtr();
    MonoImage* engine = manager ? manager->GetEngineImage() : nullptr;
    if (engine != nullptr && mono_class_from_name(engine, "OrrexEngine", "OrrexException") != nullptr)
        return mono_exception_from_name_msg(engine, "OrrexEngine", "OrrexException", message);
    return mono_exception_from_name_msg(corlib, "System", "Exception", message);
}
} // namespace

void ThrowNullReferenceForMissingObject()
{
    // The buffer may still hold the text of this thread's last raise, which would otherwise become
    // the message here.
    t_RaiseMessage[0] = '\0';
    throw ManagedExceptionRaise{kNullReferenceExceptionRaise};
}

void RaiseNullException(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    FormatRaiseMessage(format, arguments);
    // Has to come before the throw, which leaves the function at once.
    va_end(arguments);
    throw ManagedExceptionRaise{kNullReferenceExceptionRaise};
}

void RaiseOrrexException(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    FormatRaiseMessage(format, arguments);
    va_end(arguments);
    throw ManagedExceptionRaise{kOrrexExceptionRaise};
}

void RaiseArgumentException(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    FormatRaiseMessage(format, arguments);
    va_end(arguments);
    throw ManagedExceptionRaise{kArgumentExceptionRaise};
}

void RaiseIndexOutOfRangeException(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    FormatRaiseMessage(format, arguments);
    va_end(arguments);
    throw ManagedExceptionRaise{kIndexOutOfRangeExceptionRaise};
}

void RaiseSecurityException(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    FormatRaiseMessage(format, arguments);
    va_end(arguments);
    throw ManagedExceptionRaise{kSecurityExceptionRaise};
}

void SetPendingManagedException(const ManagedExceptionRaise& raise)
{
    // True replaces an exception that is already pending on the thread.
    mono_runtime_set_pending_exception(CreateException(raise.kind, t_RaiseMessage), true);
}
