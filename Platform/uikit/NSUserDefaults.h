#pragma once
// The standard user defaults: typed property-list values by key in the
// application's domain, kept in Library/Preferences/<bundle identifier>.prefs
// under the current sandbox root (PlayerPrefsFile.h has the layout), over
// the system's domain, which answers keys the application has not set
// ("AppleLanguages": the simulated device's languages). The file is read on
// first use; changes stay in memory until Synchronize writes them. Any
// thread; one lock guards the store.

#include "Platform/uikit/PlayerPrefsFile.h"

#include <string>
#include <vector>

class NSUserDefaults
{
public:
    static NSUserDefaults& StandardUserDefaults();

    // setInteger:forKey: (an NSNumber of type 'q'), setFloat:forKey:,
    // setDouble:forKey:, setBool:forKey: (type 'c'), setObject:forKey:.
    // Each replaces whatever the key held.
    void SetInteger(const std::string& key, int64_t value);
    void SetFloat(const std::string& key, float value);
    void SetDouble(const std::string& key, double value);
    void SetBool(const std::string& key, bool value);
    void SetObject(const std::string& key, const PlayerPrefsValue& value);

    // valueForKey:: the application's value, else the system's; false when
    // neither has one.
    bool ValueForKey(const std::string& key, PlayerPrefsValue* value);
    // From the application's domain only.
    void RemoveObjectForKey(const std::string& key);
    // The keys of dictionaryRepresentation: the application's and the
    // system's, sorted, each once.
    std::vector<std::string> DictionaryRepresentationKeys();

    // Writes the changes since the last write, atomically: a temporary file,
    // then a rename over the old one. False (logged) when the file could not
    // be written; the previous file is then left as it was and the changes
    // stay pending.
    bool Synchronize();
    // Forgets the values in memory, unwritten changes included; the next use
    // reads the file again, at the path the application folders give then.
    void Reload();

    static std::string GetStorePath();

private:
    NSUserDefaults() = default;
    void Store(const std::string& key, const PlayerPrefsValue& value);
};
