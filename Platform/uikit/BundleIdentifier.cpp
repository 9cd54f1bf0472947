#include "Platform/uikit/BundleIdentifier.h"

#include "Runtime/Core/Utilities/FileContents.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/PathNames.h"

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

std::string ReadBundleIdentifier(const std::string& dataFolder)
{
    const std::string path = AppendPathComponent(dataFolder, kBundleIdentifierFileName);
    struct stat info;
    if (stat(path.c_str(), &info) != 0)
        return kPlayerBundleIdentifier;
    std::string text;
    if (ReadStringFromFile(&text, path))
    {
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
            text.pop_back();
        if (IsBundleIdentifier(text))
            return text;
    }
    ErrorString("The bundle identifier file '" + path + "' holds no bundle identifier; the player's own, " +
                kPlayerBundleIdentifier + ", keeps this run's preferences and documents.");
    return kPlayerBundleIdentifier;
}
