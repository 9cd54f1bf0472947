/*
 * Maps the preference calls onto the one standard defaults store, passing the caller's keys and
 * string values through NSStringFromUTF8 first. Setters and deletions go to the store's memory,
 * and Sync has to follow before they reach the file. The getters fetch the typed value and test
 * its type before converting it, so they do not parse strings into numbers or round floats to
 * integers.
 */
#include "Platform/uikit/PlayerPrefs.h"

#include "Platform/uikit/NSString.h"
#include "Platform/uikit/NSUserDefaults.h"

namespace
{
NSUserDefaults& Defaults()
{
    return NSUserDefaults::StandardUserDefaults();
}
} // namespace

bool PlayerPrefs::SetInt(const std::string& key, int value)
{
    Defaults().SetInteger(NSStringFromUTF8(key), value);
    return true;
}

bool PlayerPrefs::SetFloat(const std::string& key, float value)
{
    Defaults().SetFloat(NSStringFromUTF8(key), value);
    return true;
}

bool PlayerPrefs::SetString(const std::string& key, const std::string& value)
{
    Defaults().SetObject(NSStringFromUTF8(key), PlayerPrefsValue::String(NSStringFromUTF8(value)));
    return true;
}

int PlayerPrefs::GetInt(const std::string& key, int defaultValue)
{
    PlayerPrefsValue value;
    if (!Defaults().ValueForKey(NSStringFromUTF8(key), &value) || !value.IsIntegerNumber())
        return defaultValue;
    // The store holds integers as 64 bits, and IntValue narrows them.
    return value.IntValue();
}

float PlayerPrefs::GetFloat(const std::string& key, float defaultValue)
{
    PlayerPrefsValue value;
    if (!Defaults().ValueForKey(NSStringFromUTF8(key), &value) || !value.IsRealNumber())
        return defaultValue;
    return value.FloatValue();
}

std::string PlayerPrefs::GetString(const std::string& key, const std::string& defaultValue)
{
    PlayerPrefsValue value;
    if (!Defaults().ValueForKey(NSStringFromUTF8(key), &value) || value.type != PlayerPrefsValue::kString)
        return defaultValue;
    return value.bytes;
}

bool PlayerPrefs::HasKey(const std::string& key)
{
    PlayerPrefsValue value;
    return Defaults().ValueForKey(NSStringFromUTF8(key), &value);
}

void PlayerPrefs::DeleteKey(const std::string& key)
{
    Defaults().RemoveObjectForKey(NSStringFromUTF8(key));
}

void PlayerPrefs::DeleteAll()
{
    // The keys arrive as a separate vector, so removing entries does not disturb the loop. They
    // come from the store already converted and are passed back as they are.
    for (const std::string& key : Defaults().DictionaryRepresentationKeys())
        Defaults().RemoveObjectForKey(key);
}

bool PlayerPrefs::Sync()
{
    return Defaults().Synchronize();
}

void PlayerPrefs::Reload()
{
    Defaults().Reload();
}

std::string PlayerPrefs::GetStorePath()
{
    return NSUserDefaults::GetStorePath();
}
