/*
 * Passes text through whole when it is valid UTF-8 and gives the empty string otherwise, so no
 * part of a bad text is kept.
 */
#include "Platform/uikit/NSString.h"

#include "Runtime/Core/Utilities/UTF8.h"

#include <cstring>

std::string NSStringFromUTF8(const char* text)
{
    if (text == nullptr)
        return std::string();
    const size_t length = std::strlen(text);
    return IsValidUTF8(text, length) ? std::string(text, length) : std::string();
}

std::string NSStringFromUTF8(const std::string& text)
{
    return IsValidUTF8(text.data(), text.size()) ? text : std::string();
}

std::string StringFromNSString(const char* nsString)
{
    return NSStringFromUTF8(nsString);
}
