/*
 * Makes text fit for one line of a message: ShortText cuts and escapes it, QuoteText adds quotes
 * and the length, and FindControlCharacter reports the first control byte in the same escaped
 * form.
 */
#include "MessageText.h"

#include <cstdio>

namespace
{
// Takes an unsigned byte, since a signed char of 0x80 or above would compare as below 0x20.
bool IsControl(unsigned char c)
{
    return c < 0x20 || c == 0x7f;
}

std::string Escaped(unsigned char c)
{
    char text[8];
    std::snprintf(text, sizeof text, "\\u%04x", unsigned(c));
    return text;
}
} // namespace

std::string ShortText(std::string_view text)
{
    size_t end = text.size();
    if (end > kMessageTextBytes)
    {
        // If a three-byte character starts at byte 46, bytes 48 and 47 are continuations and the
        // cut moves back to 46.
        end = kMessageTextBytes;
        // Not inside a UTF-8 sequence: continuation bytes are 10xxxxxx.
        while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xc0) == 0x80)
            --end;
    }
    std::string shown;
    for (size_t i = 0; i < end; ++i)
    {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (IsControl(c))
            shown += Escaped(c);
        else
            shown += char(c);
    }
    if (end < text.size())
        shown += "...";
    return shown;
}

std::string QuoteText(std::string_view text)
{
    // The limit applies before escaping, so the quoted text can be longer than 48 characters.
    std::string quoted = "\"" + ShortText(text) + "\"";
    if (text.size() > kMessageTextBytes)
        quoted += " (" + std::to_string(text.size()) + " bytes)";
    return quoted;
}

std::string FindControlCharacter(std::string_view name)
{
    for (char c : name)
        if (IsControl(static_cast<unsigned char>(c)))
            return Escaped(static_cast<unsigned char>(c));
    return std::string();
}
