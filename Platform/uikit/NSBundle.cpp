/*
 * Holds one process-wide bundle whose contents are replaced as a whole by SetBundlePath. That call
 * reads the identifier, then sorts the entries of Info.json into single texts and arrays of texts.
 * The two getters each search one of these maps, so a key holding an array is absent for
 * GetInfoString.
 */
#include "Platform/uikit/NSBundle.h"

#include "Platform/uikit/BundleIdentifier.h"

#include "Runtime/Core/Utilities/FileContents.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/PathNames.h"

#include <nlohmann/json.hpp>
#include <sys/stat.h>

NSBundle& NSBundle::MainBundle()
{
    static NSBundle bundle;
    return bundle;
}

void NSBundle::SetBundlePath(const std::string& path)
{
    m_Path = path;
    // Emptied before the early returns below, so a bundle without Info.json does not answer with
    // the keys of the one before it.
    m_Strings.clear();
    m_Arrays.clear();
    m_FoundDamage = false;
    m_Identifier = ReadBundleIdentifier(path, &m_FoundDamage);
    const std::string infoPath = AppendPathComponent(path, "Info.json");
    struct stat info;
    // A missing file is no damage: the dictionary just stays empty.
    if (stat(infoPath.c_str(), &info) != 0)
        return;
    if (!S_ISREG(info.st_mode))
    {
        ErrorString("Information dictionary " + infoPath + " is not a file; it is ignored");
        m_FoundDamage = true;
        return;
    }
    std::string text;
    nlohmann::json root;
    if (ReadStringFromFile(&text, infoPath))
        root = nlohmann::json::parse(text, nullptr, false);
    // One test covers three failures: root is still null when the file could not be read, is a
    // discarded value when the parse failed without throwing, or is valid JSON of another kind.
    if (!root.is_object())
    {
        ErrorString("Information dictionary " + infoPath + " is not a JSON object; it is ignored");
        m_FoundDamage = true;
        return;
    }
    for (auto item = root.begin(); item != root.end(); ++item)
    {
        if (item.value().is_string())
        {
            m_Strings[item.key()] = item.value().get<std::string>();
            continue;
        }
        std::vector<std::string> texts;
        bool allTexts = item.value().is_array();
        for (const nlohmann::json& element : item.value())
        {
            if (!allTexts || !element.is_string())
            {
                allTexts = false;
                break;
            }
            texts.push_back(element.get<std::string>());
        }
        // An array counts only as a whole: ["a", 1] is dropped, while [] is kept as an empty list.
        // A dropped entry is logged but does not set m_FoundDamage.
        if (allTexts)
            m_Arrays[item.key()] = texts;
        else
            ErrorString("Information dictionary " + infoPath + ": \"" + item.key() +
                        "\" is neither a text nor an array of texts; it is ignored");
    }
}

std::string NSBundle::GetInfoString(const std::string& key) const
{
    auto found = m_Strings.find(key);
    return found != m_Strings.end() ? found->second : std::string();
}

std::vector<std::string> NSBundle::GetInfoStrings(const std::string& key) const
{
    auto found = m_Arrays.find(key);
    return found != m_Arrays.end() ? found->second : std::vector<std::string>();
}
