#pragma once
// UTF16String: the GUI's UTF-16 text record, either a borrowed view of
// characters someone else owns or an owned copy (label "UTF16String").

#include "Runtime/Mono/MonoTypes.h"

#include <cstdint>

struct UTF16String
{
    const uint16_t* text = nullptr; // no terminator
    int length = 0;                 // code units
    bool owns = false;

    UTF16String() = default;
    // A borrowed view; null or an empty run gives text null, length 0.
    UTF16String(const uint16_t* characters, int count);
    // A borrowed view of a managed string's own characters, valid while the
    // string is reachable; null or empty gives text null, length 0.
    explicit UTF16String(MonoString* managed);
    // Owns a copy of other's characters; an empty one owns nothing.
    UTF16String(const UTF16String& other);
    UTF16String& operator=(const UTF16String&) = delete;
    ~UTF16String();

    // Equal lengths, and either other's text is null or both runs match.
    bool operator==(const UTF16String& other) const;
    bool operator!=(const UTF16String& other) const { return !(*this == other); }
};
