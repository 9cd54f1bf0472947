// The on-screen keyboard's object calls, for TouchScreenKeyboard and the
// older iPhoneKeyboard alike: each object owns the parameters record in its
// first field from its constructor to Destroy. Without a record the object
// reads "" and false and ignores writes. Destroy frees only that record, so
// the finaliser thread may run it; a record whose object is never finalised
// goes at the runtime's clean-up.
#include "Runtime/Export/device/KeyboardArguments.h"
#include "PlatformDependent/iPhonePlayer/iPhoneKeyboard.h"
#include "Runtime/Mono/ManagedObjectLayout.h"
#include "Runtime/Mono/ManagedOwnedNatives.h"
#include "Runtime/Mono/ManagedStrings.h"

namespace
{
// Unlike HandleOf this does not test self, so callers must pass a real object; null comes back
// just for an object without a record.
TouchScreenKeyboardParameters* KeyboardOf(MonoObject* self)
{
    return static_cast<TouchScreenKeyboardParameters*>(GetRecordPtrOfWrapper(self));
}

// Takes void* to fit the tracking calls. TouchScreenKeyboardDestroy needs the record still intact,
// so delete comes last.
void FreeKeyboard(void* record)
{
    TouchScreenKeyboardParameters* keyboard = static_cast<TouchScreenKeyboardParameters*>(record);
    TouchScreenKeyboardDestroy(keyboard);
    delete keyboard;
}

void Construct(MonoObject* self, const ScriptingKeyboardArguments& arguments)
{
    // The record is stored and tracked before it is filled, so from here on both Destroy and the
    // runtime's clean-up can reach it.
    TouchScreenKeyboardParameters* keyboard = new TouchScreenKeyboardParameters();
    SetRecordPtrOfWrapper(self, keyboard);
    TrackManagedOwnedNative(keyboard, &FreeKeyboard);
    // The native order differs from the script's record: the placeholder comes last here but
    // second there. The four flags are all bool, so a swapped pair would compile unnoticed.
    TouchScreenKeyboardConstruct(keyboard, ManagedStringToUtf8(arguments.text), int(arguments.keyboardType),
                                 arguments.autocorrection != 0, arguments.multiline != 0, arguments.secure != 0,
                                 arguments.alert != 0, ManagedStringToUtf8(arguments.placeholder));
}

// Runs on the calling thread, without the main run loop that DestroyHandle uses. The field is
// cleared first, so a second call returns early. The release must name FreeKeyboard, the function
// the record was tracked with.
void Destroy(MonoObject* self)
{
    TouchScreenKeyboardParameters* keyboard = KeyboardOf(self);
    if (keyboard == nullptr)
        return;
    SetRecordPtrOfWrapper(self, nullptr);
    ReleaseManagedOwnedNative(keyboard, &FreeKeyboard);
}

MonoString* GetText(MonoObject* self)
{
    const TouchScreenKeyboardParameters* keyboard = KeyboardOf(self);
    // Gives an empty string, not null, once the record is gone, so scripts can use the result
    // without a null test.
    return ManagedStringFromStdString(keyboard != nullptr ? TouchScreenKeyboardGetText(*keyboard) : std::string());
}

void SetText(MonoObject* self, MonoString* text)
{
    if (const TouchScreenKeyboardParameters* keyboard = KeyboardOf(self))
        TouchScreenKeyboardSetText(*keyboard, ManagedStringToUtf8(text));
}

MonoBoolean GetActive(MonoObject* self)
{
    // The query takes no record: it asks about the keyboard as a whole, and the object's record
    // just decides whether to ask. Two live objects therefore share one answer.
    return KeyboardOf(self) != nullptr && TouchScreenKeyboardGetActive();
}

void SetActive(MonoObject* self, MonoBoolean active)
{
    // The setter, unlike the getter, passes the object's own parameters along with the flag.
    if (const TouchScreenKeyboardParameters* keyboard = KeyboardOf(self))
        TouchScreenKeyboardSetActive(*keyboard, active != 0);
}

MonoBoolean GetDone(MonoObject* self)
{
    // Shared between objects in the same way as the active state; a destroyed object reads false.
    return KeyboardOf(self) != nullptr && TouchScreenKeyboardGetDone();
}
} // namespace

void OrrexEngine_TouchScreenKeyboard_TouchScreenKeyboard_InternalConstructorHelper(
    MonoObject* self, ScriptingKeyboardArguments* arguments)
{
    // The arguments are dereferenced without a test, so the managed side must pass a filled
    // record.
    Construct(self, *arguments);
}

void OrrexEngine_TouchScreenKeyboard_Destroy(MonoObject* self)
{
    Destroy(self);
}

MonoString* OrrexEngine_TouchScreenKeyboard_get_text(MonoObject* self)
{
    return GetText(self);
}

void OrrexEngine_TouchScreenKeyboard_set_text(MonoObject* self, MonoString* value)
{
    SetText(self, value);
}

MonoBoolean OrrexEngine_TouchScreenKeyboard_get_active(MonoObject* self)
{
    return GetActive(self);
}

void OrrexEngine_TouchScreenKeyboard_set_active(MonoObject* self, MonoBoolean value)
{
    SetActive(self, value);
}

MonoBoolean OrrexEngine_TouchScreenKeyboard_get_done(MonoObject* self)
{
    return GetDone(self);
}

void OrrexEngine_iPhoneKeyboard_iPhoneKeyboard_InternalConstructorHelper(MonoObject* self,
                                                                        ScriptingKeyboardArguments* arguments)
{
    // Both classes go through the same helpers and the same kind of record, so a change to
    // Construct or Destroy affects both.
    Construct(self, *arguments);
}

void OrrexEngine_iPhoneKeyboard_Destroy(MonoObject* self)
{
    Destroy(self);
}

MonoString* OrrexEngine_iPhoneKeyboard_get_text(MonoObject* self)
{
    return GetText(self);
}

void OrrexEngine_iPhoneKeyboard_set_text(MonoObject* self, MonoString* value)
{
    SetText(self, value);
}

MonoBoolean OrrexEngine_iPhoneKeyboard_get_active(MonoObject* self)
{
    return GetActive(self);
}

void OrrexEngine_iPhoneKeyboard_set_active(MonoObject* self, MonoBoolean value)
{
    SetActive(self, value);
}

MonoBoolean OrrexEngine_iPhoneKeyboard_get_done(MonoObject* self)
{
    return GetDone(self);
}
