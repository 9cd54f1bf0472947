// Bindings of OrrexEngine.PlayerPrefs over the platform's preference store.
// Keys are used unchanged; a null key or value counts as "". Nothing raises.
#include "Platform/uikit/PlayerPrefs.h"
#include "Runtime/Mono/ManagedStrings.h"

#include <string>

namespace
{
// Keys and text values both pass through here, so a key written by a setter has the same form when
// a getter, the key check or the deletion looks for it.
std::string Utf8(MonoString* text)
{
    std::string converted;
    ManagedStringToStdString(text, converted);
    return converted;
}
} // namespace

// The store's own result goes back to the caller, which is how a failed write can be noticed.
MonoBoolean OrrexEngine_PlayerPrefs_TrySetInt(MonoString* key, int value)
{
    return PlayerPrefs::SetInt(Utf8(key), value);
}

MonoBoolean OrrexEngine_PlayerPrefs_TrySetFloat(MonoString* key, float value)
{
    return PlayerPrefs::SetFloat(Utf8(key), value);
}

MonoBoolean OrrexEngine_PlayerPrefs_TrySetSetString(MonoString* key, MonoString* value)
{
    return PlayerPrefs::SetString(Utf8(key), Utf8(value));
}

int OrrexEngine_PlayerPrefs_GetInt(MonoString* key, int defaultValue)
{
    return PlayerPrefs::GetInt(Utf8(key), defaultValue);
}

float OrrexEngine_PlayerPrefs_GetFloat(MonoString* key, float defaultValue)
{
    return PlayerPrefs::GetFloat(Utf8(key), defaultValue);
}

MonoString* OrrexEngine_PlayerPrefs_GetString(MonoString* key, MonoString* defaultValue)
{
    // The text is converted out and back, so even a returned default is built anew from UTF-8 and
    // is not the caller's string object.
    return ManagedStringFromStdString(PlayerPrefs::GetString(Utf8(key), Utf8(defaultValue)));
}

MonoBoolean OrrexEngine_PlayerPrefs_HasKey(MonoString* key)
{
    return PlayerPrefs::HasKey(Utf8(key));
}

void OrrexEngine_PlayerPrefs_DeleteKey(MonoString* key)
{
    PlayerPrefs::DeleteKey(Utf8(key));
}

void OrrexEngine_PlayerPrefs_DeleteAll()
{
    PlayerPrefs::DeleteAll();
}

// None of the setters or deletions above syncs the store, so a script asks for it here.
void OrrexEngine_PlayerPrefs_Save()
{
    PlayerPrefs::Sync();
}
