// Bindings of OrrexEngine.NotificationServices, LocalNotification and
// RemoteNotification. A notification object holds its cell or record in its
// first field; the local notification's accessors take a missing cell as
// "no system object". Objects the services hand out are made here without a
// constructor and own a copy.
#include "Runtime/Export/device/DeviceHandles.h"

#include "PlatformDependent/iPhonePlayer/iPhoneNotifications.h"
#include "Runtime/Mono/BindingRaise.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/ManagedStrings.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"

#include <cstring>

namespace
{
// Null for a null object or a cleared handle. Most callers hand that null straight on, so the
// native accessors that receive it must accept it.
LocalNotificationCell* CellOf(MonoObject* self)
{
    return HandleOf<LocalNotificationCell>(self);
}

// Const because the getters just read the payload; Destroy goes to HandleOf directly since it
// needs a pointer it may free.
const RemoteNotificationRecord* RecordOf(MonoObject* self)
{
    return HandleOf<RemoteNotificationRecord>(self);
}

// Takes over the cell whatever happens: either the new object holds it, or it is destroyed here.
// Callers must not use or free the cell afterwards.
MonoObject* NewLocalNotification(LocalNotificationCell* cell)
{
    MonoObject* object = NewHandleObject("LocalNotification", cell);
    // NewHandleObject takes nothing when it fails, so without this the cell would have no owner
    // left.
    if (object == nullptr)
        LocalNotificationDestroy(cell);
    return object;
}

// A payload without the text reads as none.
MonoString* PayloadText(const std::string& text)
{
    return text.empty() ? nullptr : ManagedStringFromStdString(text);
}
} // namespace

MonoObject* OrrexEngine_NotificationServices_GetLocalNotification(int index)
{
    // Valid indices run from 0 to count - 1: with three notifications 2 passes, while 3 and -1
    // raise. The test comes before the fetch so that the service is not asked for an entry outside
    // its list.
    if (index < 0 || index >= NotificationServicesGetLocalNotificationCount())
        RaiseOrrexException("Index out of bounds.");
    return NewLocalNotification(NotificationServicesGetLocalNotification(index));
}

MonoObject* OrrexEngine_NotificationServices_GetRemoteNotification(int index)
{
    if (index < 0 || index >= NotificationServicesGetRemoteNotificationCount())
        RaiseOrrexException("Index out of bounds.");
    // The record belongs to this function until an object holds it. That is why the failure branch
    // below destroys it, as NewLocalNotification does for a cell.
    RemoteNotificationRecord* record = NotificationServicesGetRemoteNotification(index);
    MonoObject* object = NewHandleObject("RemoteNotification", record);
    if (object == nullptr)
        RemoteNotificationDestroy(record);
    return object;
}

MonoArray* OrrexEngine_NotificationServices_get_deviceToken()
{
    // No token and an empty token stay apart: the first returns null, the second a byte array of
    // length 0.
    const std::optional<std::vector<uint8_t>> token = NotificationServicesGetDeviceToken();
    if (!token)
        return nullptr;
    MonoArray* bytes = mono_array_new(mono_domain_get(), GetMonoManager().GetCommonClasses().byteClass, token->size());
    // data() of an empty vector may be null, and memcpy must not be given a null pointer even for
    // 0 bytes. The address is taken with element size 1 and index 0, the start of the array, so a
    // 32-byte token is copied in one go.
    if (!token->empty())
        std::memcpy(mono_array_addr_with_size(bytes, 1, 0), token->data(), token->size());
    return bytes;
}

MonoString* OrrexEngine_NotificationServices_get_registrationError()
{
    // Null when the service has no error, so scripts can test for null instead of for an empty
    // text.
    return OptionalStringResult(NotificationServicesGetRegistrationError());
}

void OrrexEngine_NotificationServices_ScheduleLocalNotification(MonoObject* notification)
{
    // The script's object keeps its cell after this call; nothing here clears the handle. A null
    // or destroyed notification arrives at the service as a null cell.
    NotificationServicesScheduleLocalNotification(CellOf(notification));
}

void OrrexEngine_NotificationServices_PresentLocalNotificationNow(MonoObject* notification)
{
    NotificationServicesPresentLocalNotificationNow(CellOf(notification));
}

void OrrexEngine_NotificationServices_CancelLocalNotification(MonoObject* notification)
{
    // The service is given the cell and not the managed object, so two objects made for one
    // scheduled notification arrive here as different cells.
    NotificationServicesCancelLocalNotification(CellOf(notification));
}

// Empty, never null, on a system without the query.
MonoArray* OrrexEngine_NotificationServices_get_scheduledLocalNotifications()
{
    // The optional tells "cannot ask" from "nothing scheduled", but both give a count of 0 below
    // and so the same empty array.
    const std::optional<std::vector<LocalNotificationCell*>> cells = NotificationServicesGetScheduledLocalNotifications();
    MonoClass* klass = GetMonoManager().FindEngineClassByName("LocalNotification");
    const size_t count = cells ? cells->size() : 0;
    MonoArray* array = mono_array_new(mono_domain_get(), klass, count);
    // Each cell passes to its new object, so the vector's pointers must not be freed when it goes
    // out of scope. mono_array_setref is needed for object elements, since it tells the garbage
    // collector about the stored reference.
    for (size_t i = 0; i < count; ++i)
        mono_array_setref(array, i, NewLocalNotification((*cells)[i]));
    return array;
}

void OrrexEngine_LocalNotification_InitWrapper(MonoObject* self)
{
    // Stores the new cell in the first field, where CellOf finds it for all later calls.
    SetRecordPtrOfWrapper(self, LocalNotificationInitWrapper());
}

void OrrexEngine_LocalNotification_Destroy(MonoObject* self)
{
    // The cell is released on the main run loop, not here, so the finaliser thread may call this.
    // The handle is already null when the call returns, and a repeated Destroy does nothing.
    DestroyHandle<LocalNotificationCell, &LocalNotificationDestroy>(self);
}

double OrrexEngine_LocalNotification_GetFireDate(MonoObject* self)
{
    return LocalNotificationGetFireDate(CellOf(self));
}

// The date crosses as a double in the same form GetFireDate returns; no conversion is made on this
// side.
void OrrexEngine_LocalNotification_SetFireDate(MonoObject* self, double seconds)
{
    LocalNotificationSetFireDate(CellOf(self), seconds);
}

MonoString* OrrexEngine_LocalNotification_get_timeZone(MonoObject* self)
{
    return OptionalStringResult(LocalNotificationGetTimeZone(CellOf(self)));
}

void OrrexEngine_LocalNotification_set_timeZone(MonoObject* self, MonoString* value)
{
    // A null string becomes an empty optional and "" becomes an optional holding "", so a script
    // can withdraw the zone instead of setting an empty one. The other text setters of this class
    // work the same way.
    LocalNotificationSetTimeZone(CellOf(self), OptionalStringArgument(value));
}

int OrrexEngine_LocalNotification_get_repeatInterval(MonoObject* self)
{
    return LocalNotificationGetRepeatInterval(CellOf(self));
}

void OrrexEngine_LocalNotification_set_repeatInterval(MonoObject* self, int value)
{
    // The value is passed on as the script gave it, with no range check here.
    LocalNotificationSetRepeatInterval(CellOf(self), value);
}

int OrrexEngine_LocalNotification_get_repeatCalendar(MonoObject* self)
{
    return LocalNotificationGetRepeatCalendar(CellOf(self));
}

void OrrexEngine_LocalNotification_set_repeatCalendar(MonoObject* self, int value)
{
    LocalNotificationSetRepeatCalendar(CellOf(self), value);
}

MonoString* OrrexEngine_LocalNotification_get_alertBody(MonoObject* self)
{
    return OptionalStringResult(LocalNotificationGetAlertBody(CellOf(self)));
}

void OrrexEngine_LocalNotification_set_alertBody(MonoObject* self, MonoString* value)
{
    LocalNotificationSetAlertBody(CellOf(self), OptionalStringArgument(value));
}

MonoString* OrrexEngine_LocalNotification_get_alertAction(MonoObject* self)
{
    return OptionalStringResult(LocalNotificationGetAlertAction(CellOf(self)));
}

void OrrexEngine_LocalNotification_set_alertAction(MonoObject* self, MonoString* value)
{
    LocalNotificationSetAlertAction(CellOf(self), OptionalStringArgument(value));
}

MonoBoolean OrrexEngine_LocalNotification_get_hasAction(MonoObject* self)
{
    return LocalNotificationGetHasAction(CellOf(self));
}

void OrrexEngine_LocalNotification_set_hasAction(MonoObject* self, MonoBoolean value)
{
    // Any non-zero MonoBoolean counts as true.
    LocalNotificationSetHasAction(CellOf(self), value != 0);
}

MonoString* OrrexEngine_LocalNotification_get_alertLaunchImage(MonoObject* self)
{
    return OptionalStringResult(LocalNotificationGetAlertLaunchImage(CellOf(self)));
}

void OrrexEngine_LocalNotification_set_alertLaunchImage(MonoObject* self, MonoString* value)
{
    LocalNotificationSetAlertLaunchImage(CellOf(self), OptionalStringArgument(value));
}

int OrrexEngine_LocalNotification_get_applicationIconBadgeNumber(MonoObject* self)
{
    return LocalNotificationGetApplicationIconBadgeNumber(CellOf(self));
}

void OrrexEngine_LocalNotification_set_applicationIconBadgeNumber(MonoObject* self, int value)
{
    LocalNotificationSetApplicationIconBadgeNumber(CellOf(self), value);
}

MonoString* OrrexEngine_LocalNotification_get_soundName(MonoObject* self)
{
    return OptionalStringResult(LocalNotificationGetSoundName(CellOf(self)));
}

void OrrexEngine_LocalNotification_set_soundName(MonoObject* self, MonoString* value)
{
    LocalNotificationSetSoundName(CellOf(self), OptionalStringArgument(value));
}

MonoString* OrrexEngine_LocalNotification_get_defaultSoundName()
{
    // Needs no cell, as the default name does not belong to one notification.
    return OptionalStringResult(LocalNotificationGetDefaultSoundName());
}

MonoObject* OrrexEngine_LocalNotification_get_userInfo(MonoObject* self)
{
    LocalNotificationCell* cell = CellOf(self);
    // The cell is tested here, unlike in the accessors above that hand a null on, so
    // LocalNotificationGetUserInfo is called just with a real one.
    return cell != nullptr ? LocalNotificationGetUserInfo(cell) : nullptr;
}

void OrrexEngine_LocalNotification_set_userInfo(MonoObject* self, MonoObject* value)
{
    // Without a cell the value is dropped. A null value is still passed on when there is a cell.
    if (LocalNotificationCell* cell = CellOf(self))
        LocalNotificationSetUserInfo(cell, value);
}

MonoString* OrrexEngine_RemoteNotification_get_alertBody(MonoObject* self)
{
    const RemoteNotificationRecord* record = RecordOf(self);
    // Null stands for a missing record and for an empty alert text alike, because PayloadText
    // turns "" into null.
    return record != nullptr ? PayloadText(RemoteNotificationGetAlertBody(record)) : nullptr;
}

MonoBoolean OrrexEngine_RemoteNotification_get_hasAction(MonoObject* self)
{
    const RemoteNotificationRecord* record = RecordOf(self);
    return record != nullptr && RemoteNotificationGetHasAction(record);
}

int OrrexEngine_RemoteNotification_get_applicationIconBadgeNumber(MonoObject* self)
{
    const RemoteNotificationRecord* record = RecordOf(self);
    // A destroyed notification reads 0, which a script cannot tell from a badge number of 0.
    return record != nullptr ? RemoteNotificationGetApplicationIconBadgeNumber(record) : 0;
}

MonoString* OrrexEngine_RemoteNotification_get_soundName(MonoObject* self)
{
    const RemoteNotificationRecord* record = RecordOf(self);
    return record != nullptr ? PayloadText(RemoteNotificationGetSoundName(record)) : nullptr;
}

MonoObject* OrrexEngine_RemoteNotification_get_userInfo(MonoObject* self)
{
    const RemoteNotificationRecord* record = RecordOf(self);
    return record != nullptr ? RemoteNotificationGetUserInfo(record) : nullptr;
}

// A plain record: freed at once, on any thread.
void OrrexEngine_RemoteNotification_Destroy(MonoObject* self)
{
    RemoteNotificationRecord* record = HandleOf<RemoteNotificationRecord>(self);
    if (record == nullptr)
        return;
    // Cleared before the record is freed, so a later Destroy or getter on this object finds null
    // and not a dangling pointer. The local copy in record is what remains to free.
    SetRecordPtrOfWrapper(self, nullptr);
    RemoteNotificationDestroy(record);
}
