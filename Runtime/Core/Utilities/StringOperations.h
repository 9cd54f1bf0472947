#pragma once
// ASCII string operations of the engine: case, comparison, formatting,
// number parsing, splitting and replacing. Bytes outside A-Z/a-z are never
// changed by the case functions.

#include "Runtime/Core/Allocator/STLAllocator.h"

#include <cstddef>
#include <string>

inline char ToLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c + ('a' - 'A')) : c;
}
inline char ToUpper(char c)
{
    return (c >= 'a' && c <= 'z') ? char(c - ('a' - 'A')) : c;
}
std::string ToLower(const std::string& text);
std::string ToUpper(const std::string& text);

// Difference of the first pair of lowered characters that differ, else 0.
int StrICmp(const char* a, const char* b);
inline int StrICmp(const std::string& a, const std::string& b)
{
    return StrICmp(a.c_str(), b.c_str());
}

bool StartsWith(const char* text, const char* prefix);
bool StartsWith(const std::string& text, const std::string& prefix);

// printf-style; output longer than 10239 characters is cut there.
std::string FormatString(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The same, in a string labelled for the memory manager's own reports.
string_labeled<kMemMemoryProfilerStringTemp> FormatMemoryReportString(const char* format, ...)
    __attribute__((format(printf, 1, 2)));

std::string IntToString(int value);
int StringToInt(const char* text);
inline int StringToInt(const std::string& text)
{
    return StringToInt(text.c_str());
}

// [+|-]digits[.digits], no exponent. consumed (when not null) receives the
// number of characters read.
float ParseSimpleFloat(const char* text, int* consumed = nullptr);

// Replaces every find from start on, continuing after each inserted
// replacement (the inserted text is never searched again). An empty find
// does nothing.
void ReplaceAll(std::string& text, const std::string& find, const std::string& replacement, size_t start = 0);

// The pieces of text[0, length) between separators; empty pieces are left out.
vector_labeled<std::string> SplitString(const char* text, size_t length, char separator);
inline vector_labeled<std::string> SplitString(const std::string& text, char separator)
{
    return SplitString(text.data(), text.size(), separator);
}

std::string ConcatStrings(const char* a, const char* b);
