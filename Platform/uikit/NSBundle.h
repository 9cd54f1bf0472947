#pragma once
// The main bundle: the application's folder and its information dictionary,
// read from "<bundle>/Info.json" when that file exists (an object of texts
// and arrays of texts, keyed as the system's keys: "UIInterfaceOrientation",
// "UISupportedInterfaceOrientations", ...). A broken file (or a folder in its
// place) is logged and reads as an empty dictionary. The bundle identifier is
// the one the data tool recorded in its Data folder (BundleIdentifier.h).
// Main thread only.

#include <map>
#include <string>
#include <vector>

class NSBundle
{
public:
    static NSBundle& MainBundle();

    // Points the main bundle at a folder and reads its information dictionary.
    void SetBundlePath(const std::string& path);
    const std::string& GetBundlePath() const { return m_Path; }

    // The recorded identifier, else the player's own; a broken record gives
    // the identifier made from the bundle's folder.
    const std::string& GetBundleIdentifier() const { return m_Identifier; }
    // The information dictionary or the identifier's record was damaged
    // (logged, naming the file): the player ends such a run with status 1.
    bool FoundADamagedFile() const { return m_FoundDamage; }

    // The text under the key; empty when absent or not a text.
    std::string GetInfoString(const std::string& key) const;
    // The texts under the key; empty when absent or not an array of texts.
    std::vector<std::string> GetInfoStrings(const std::string& key) const;

private:
    std::string m_Path;
    std::string m_Identifier;
    bool m_FoundDamage = false;
    std::map<std::string, std::string> m_Strings;
    std::map<std::string, std::vector<std::string>> m_Arrays;
};
