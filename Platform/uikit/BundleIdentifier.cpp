/*
 * Checks, makes and reads the identifiers that key a bundle's sandbox. ReadBundleIdentifier
 * accepts a recorded identifier only if IsBundleIdentifier does, which keeps '/' and ".." out of
 * the folder paths built from it. Otherwise it makes one from the folder's name, checked by the
 * same rule.
 */
#include "Platform/uikit/BundleIdentifier.h"

#include "Runtime/Core/Utilities/FileContents.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/PathNames.h"

#include <cstdlib>
#include <sys/stat.h>

const char* const kBundleIdentifierFileName = "bundleIdentifier";
const char* const kPlayerBundleIdentifier = "com.orrex.player";

namespace
{
bool IsIdentifierCharacter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
}
} // namespace

bool IsBundleIdentifier(const std::string& text)
{
    // True at the start and after each dot, so a leading, doubled or trailing dot is refused, and
    // so is empty text.
    bool partEmpty = true;
    for (char c : text)
    {
        if (c == '.')
        {
            if (partEmpty)
                return false;
            partEmpty = true;
        }
        else if (IsIdentifierCharacter(c))
            partEmpty = false;
        else
            return false;
    }
    return !partEmpty;
}

std::string BundleIdentifierPart(const std::string& name)
{
    std::string part;
    for (char c : name)
    {
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
            part += c;
        else if (part.empty() || part.back() != '-')
            part += '-';
    }
    return part;
}

std::string MakeBundleIdentifier(const std::string& companyName, const std::string& productName,
                                 const std::string& bundleFolderName)
{
    if (companyName.empty() || productName.empty())
        return "com.orrex." + BundleIdentifierPart(bundleFolderName);
    return "com." + BundleIdentifierPart(companyName) + "." + BundleIdentifierPart(productName);
}

namespace
{
std::string IdentifierOfFolder(const std::string& bundleFolder)
{
    // As the data tool names it: the folder's own name, not "." or "..".
    char* resolved = realpath(bundleFolder.c_str(), nullptr);
    // When realpath fails, the path is used as given. The last component of "/games/Box Drop!"
    // gives "com.orrex.box-drop-".
    std::string folder = resolved != nullptr ? resolved : bundleFolder;
    std::free(resolved);
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    std::string identifier = MakeBundleIdentifier("", "", GetLastPathComponent(folder));
    // A name in which no part can be made, such as an empty one, leaves "com.orrex." with an empty
    // last part, which fails the check.
    if (!IsBundleIdentifier(identifier))
        identifier = "com.orrex.bundle";
    // A folder named "player" would make the player's own identifier.
    if (identifier == kPlayerBundleIdentifier)
        identifier += "-bundle";
    return identifier;
}
} // namespace

std::string ReadBundleIdentifier(const std::string& bundleFolder, bool* damaged)
{
    const std::string path = AppendPathComponent(AppendPathComponent(bundleFolder, "Data"), kBundleIdentifierFileName);
    struct stat info;
    // lstat does not follow links, so a link to a file that is gone still counts as a record and
    // takes the damaged path below instead of the player's identifier.
    if (lstat(path.c_str(), &info) != 0)
        return kPlayerBundleIdentifier;
    std::string text;
    if (ReadStringFromFile(&text, path))
    {
        // Strips the newline the data tool writes, and carriage returns, since either would fail
        // the check.
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
            text.pop_back();
        if (IsBundleIdentifier(text))
            return text;
    }
    if (damaged != nullptr)
        *damaged = true;
    const std::string identifier = IdentifierOfFolder(bundleFolder);
    ErrorString("The bundle identifier file '" + path + "' holds no bundle identifier; the identifier made from the "
                "bundle's folder, " + identifier + ", keeps this run's preferences and documents.");
    return identifier;
}
