#pragma once
// Player preferences: integers, floats and strings by key, kept between runs
// in the standard user defaults (NSUserDefaults.h). Reads check the stored
// type: an integer (any C integer type, booleans included) is read only as an
// integer, a float or double only as a float, a string only as a string;
// otherwise the caller's default comes back. Keys and string values are
// UTF-8; text that is not valid UTF-8 counts as the empty string (NSString.h).
// Any thread.

#include <string>

class PlayerPrefs
{
public:
    // Always true: the value is stored in memory, and written by Sync.
    static bool SetInt(const std::string& key, int value);
    static bool SetFloat(const std::string& key, float value);
    static bool SetString(const std::string& key, const std::string& value);

    // The stored value when the key holds one of that type, else the default.
    static int GetInt(const std::string& key, int defaultValue = 0);
    static float GetFloat(const std::string& key, float defaultValue = 0.0f);
    static std::string GetString(const std::string& key, const std::string& defaultValue = std::string());

    // Whether the key holds any value, the system's included.
    static bool HasKey(const std::string& key);
    static void DeleteKey(const std::string& key);
    // Removes every key the defaults list; the system's values stay.
    static void DeleteAll();

    // Writes the changes since the last write, atomically: a temporary file,
    // then a rename over the old one. False (logged) when the file could not
    // be written; the previous file is then left as it was and the changes
    // stay pending.
    static bool Sync();

    // Forgets the values in memory, unwritten changes included; the next use
    // reads the file again, at the path the application folders give then.
    static void Reload();

    // Library/Preferences/<bundle identifier>.prefs under the current sandbox root.
    static std::string GetStorePath();
};
