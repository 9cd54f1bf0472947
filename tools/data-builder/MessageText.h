#pragma once
// Texts of a description quoted in messages. A key or value may be
// megabytes long or hold control characters: a message shows a short
// prefix and the length, with control characters escaped, so one line
// stays one short line.

#include <string>
#include <string_view>

// At most this many bytes of a text stand in a message.
const size_t kMessageTextBytes = 48;

// The text between double quotes: whole when it is short, else its first
// bytes (cut at a character's start), "..." and its length in bytes.
std::string QuoteText(std::string_view text);
// The text or its first bytes and "...", without quotes or length, for a
// name inside a quoted path.
std::string ShortText(std::string_view text);

// The first control character (below 0x20, or 0x7f) of a name, as "\u0000",
// or empty when it has none.
std::string FindControlCharacter(std::string_view name);
