#pragma once
// UTF-8 checks. Any thread.

#include <cstddef>

// True when the bytes are well-formed UTF-8 (no overlong forms, surrogates or
// code points past U+10FFFF), the condition under which the managed runtime
// and Foundation make a string of them.
bool IsValidUTF8(const char* bytes, size_t length);
