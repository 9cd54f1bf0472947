/*
 * Handles case conversion, comparison, formatting, parsing, replacing, splitting and joining of
 * byte strings. The two printf-style functions differ only in the string type they return: both
 * print into a stack buffer through one shared helper and copy out the length it kept. The
 * remaining functions depend on their arguments alone. C strings passed without a length must be
 * non-null and terminated.
 */
#include "Runtime/Core/Utilities/StringOperations.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
const size_t kFormatBufferSize = 10240;

// vsnprintf into a buffer of kFormatBufferSize; returns the length kept.
size_t FormatInto(char* buffer, const char* format, va_list args)
{
    int written = vsnprintf(buffer, kFormatBufferSize, format, args);
    // A negative result means the formatting failed; emptying the buffer makes both callers return
    // an empty string.
    if (written < 0)
    {
        buffer[0] = '\0';
        return 0;
    }
    // vsnprintf returns the length the whole text would have had, not the length stored. A
    // 12000-character result is therefore kept as 10239, the last byte being the terminator.
    return size_t(written) < kFormatBufferSize ? size_t(written) : kFormatBufferSize - 1;
}
} // namespace

std::string ToLower(const std::string& text)
{
    std::string result(text);
    for (char& c : result)
        c = ToLower(c);
    return result;
}

std::string ToUpper(const std::string& text)
{
    std::string result(text);
    for (char& c : result)
        c = ToUpper(c);
    return result;
}

int StrICmp(const char* a, const char* b)
{
    for (;; ++a, ++b)
    {
        int ca = (unsigned char)ToLower(*a);
        int cb = (unsigned char)ToLower(*b);
        // The zero test stops the loop when both strings end together. If one ends first, its 0
        // already differs: "ab" against "ABC" gives 0 - 99 = -99.
        if (ca != cb || ca == 0)
            return ca - cb;
    }
}

bool StartsWith(const char* text, const char* prefix)
{
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

bool StartsWith(const std::string& text, const std::string& prefix)
{
    // compare cuts the count to what text holds, so a text shorter than prefix is unequal and
    // nothing past its end is read.
    return text.compare(0, prefix.size(), prefix) == 0;
}

std::string FormatString(const char* format, ...)
{
    char buffer[kFormatBufferSize];
    va_list args;
    va_start(args, format);
    size_t length = FormatInto(buffer, format, args);
    va_end(args);
    return std::string(buffer, length);
}

string_labeled<kMemMemoryProfilerStringTemp> FormatMemoryReportString(const char* format, ...)
{
    char buffer[kFormatBufferSize];
    va_list args;
    va_start(args, format);
    size_t length = FormatInto(buffer, format, args);
    va_end(args);
    return string_labeled<kMemMemoryProfilerStringTemp>(buffer, length);
}

std::string IntToString(int value)
{
    char buffer[255];
    snprintf(buffer, sizeof(buffer), "%i", value);
    return buffer;
}

int StringToInt(const char* text)
{
    return int(atol(text));
}

float ParseSimpleFloat(const char* text, int* consumed)
{
    const char* p = text;
    bool negative = false;
    if (*p == '+' || *p == '-')
    {
        negative = *p == '-';
        ++p;
    }
    double value = 0.0;
    // Digits gather in a double and are narrowed to float once, at the return. "12.5" runs 1, 12,
    // then 12 + 5 * 0.1.
    while (*p >= '0' && *p <= '9')
        value = value * 10.0 + (*p++ - '0');
    if (*p == '.')
    {
        ++p;
        double scale = 0.1;
        while (*p >= '0' && *p <= '9')
        {
            value += (*p++ - '0') * scale;
            scale *= 0.1;
        }
    }
    // The count includes the sign and the point: "-1.5x" gives 4, and "abc" gives 0 with the value
    // 0.
    if (consumed != nullptr)
        *consumed = int(p - text);
    return float(negative ? -value : value);
}

void ReplaceAll(std::string& text, const std::string& find, const std::string& replacement, size_t start)
{
    // An empty find matches at every position, so the loop below would never end.
    if (find.empty())
        return;
    size_t position = text.find(find, start);
    while (position != std::string::npos)
    {
        text.replace(position, find.size(), replacement);
        position = text.find(find, position + replacement.size());
    }
}

vector_labeled<std::string> SplitString(const char* text, size_t length, char separator)
{
    vector_labeled<std::string> pieces;
    size_t pieceStart = 0;
    // i runs up to length itself so that the last piece is closed without a trailing separator.
    // The length test comes first, which keeps text[length] from being read.
    for (size_t i = 0; i <= length; ++i)
    {
        if (i == length || text[i] == separator)
        {
            if (i > pieceStart)
                pieces.emplace_back(text + pieceStart, i - pieceStart);
            pieceStart = i + 1;
        }
    }
    return pieces;
}

std::string ConcatStrings(const char* a, const char* b)
{
    std::string result(a);
    result += b;
    return result;
}
