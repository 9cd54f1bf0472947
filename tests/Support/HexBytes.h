/*
 * Turns hex text into bytes and bytes into hex text; FromHex skips the spaces ToHex puts in, so
 * its output reads back.
 */
#pragma once
// Byte fixtures written as hex text ("05000000 6162"), and the reverse for
// readable failure messages.

#include <cstdint>
#include <string>
#include <vector>

inline std::vector<uint8_t> FromHex(const std::string& hex)
{
    std::vector<uint8_t> bytes;
    int high = -1;
    for (char c : hex)
    {
        int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        if (digit < 0)
            continue;
        // The first digit of a pair waits in high for the second: 6 then 1 gives 6 * 16 + 1 =
        // 0x61. A last digit without a partner adds no byte.
        if (high < 0)
        {
            high = digit;
            continue;
        }
        bytes.push_back(uint8_t(high * 16 + digit));
        high = -1;
    }
    return bytes;
}

template<class Bytes>
std::string ToHex(const Bytes& bytes)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string text;
    for (size_t i = 0; i < bytes.size(); ++i)
    {
        if (i != 0 && i % 4 == 0)
            text += ' ';
        text += kDigits[uint8_t(bytes[i]) >> 4];
        text += kDigits[uint8_t(bytes[i]) & 15];
    }
    return text;
}
