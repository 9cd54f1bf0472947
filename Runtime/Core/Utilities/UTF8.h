#pragma once
// UTF-8 checks and conversion. Any thread.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// True when the bytes are well-formed UTF-8 (no overlong forms, surrogates or
// code points past U+10FFFF), the condition under which the managed runtime
// and Foundation make a string of them.
bool IsValidUTF8(const char* bytes, size_t length);

// The text as UTF-16 code units; false, with out empty, for text that is
// not well-formed UTF-8 (as IsValidUTF8 decides).
bool ConvertUTF8toUTF16(const std::string& text, std::vector<uint16_t>& out);
