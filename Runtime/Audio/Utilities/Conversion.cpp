/*
 * Converts audio samples between floats, nominally -1 to 1, and packed samples in formats 1 to 5.
 * Both directions switch on the same format number and must agree on scale, sign and byte order,
 * so a change to one needs its mirror in the other. Float input is saturated on the way to
 * integers, while format 5 is copied bit for bit.
 */
#include "Runtime/Audio/Utilities/Conversion.h"

#include "Runtime/Core/Utilities/LogAssert.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace
{
// x × scale rounded toward zero, saturated to [low, high]; NaN gives 0.
int64_t Saturate(float x, double scale, int64_t low, int64_t high)
{
    // NaN would fail both range tests below and reach the integer cast, which is undefined for it.
    if (std::isnan(x))
        return 0;
    const double v = std::trunc(double(x) * scale);
    // Full scale lands one past the top: 1.0 × 32768 becomes 32767 here rather than wrapping to
    // -32768.
    if (v <= double(low))
        return low;
    if (v >= double(high))
        return high;
    return int64_t(v);
}
} // namespace

int BytesPerSampleOfFormat(int format)
{
    switch (format)
    {
    case 1: return 1;
    case 2: return 2;
    case 3: return 3;
    case 4:
    case 5: return 4;
    default: return 0;
    }
}

// The destination needs BytesPerSampleOfFormat(format) bytes for each float; an unknown format
// writes nothing.
void ConvertFromFloat(int format, const float* first, const float* last, void* destination)
{
    unsigned char* out = static_cast<unsigned char*>(destination);
    for (const float* p = first; p != last; ++p)
    {
        switch (format)
        {
        case 1:
            *out++ = uint8_t(int8_t(Saturate(*p, 128.0, -128, 127)));
            break;
        case 2:
        {
            // Stored low byte first whatever the host order: 0.5 gives 0x4000, written as 00 then
            // 40.
            const uint16_t v = uint16_t(int16_t(Saturate(*p, 32768.0, -32768, 32767)));
            *out++ = uint8_t(v);
            *out++ = uint8_t(v >> 8);
            break;
        }
        case 3:
        {
            const uint32_t v = uint32_t(int32_t(Saturate(*p, 8388608.0, -8388608, 8388607)));
            *out++ = uint8_t(v);
            *out++ = uint8_t(v >> 8);
            *out++ = uint8_t(v >> 16);
            break;
        }
        case 4:
        {
            // The scale is negative, so this format stores inverted samples: 1.0 becomes INT32_MIN
            // and -1.0 saturates to INT32_MAX. ConvertToFloat negates again, restoring the sign.
            const int32_t v = int32_t(Saturate(*p, -2147483648.0, INT32_MIN, INT32_MAX));
            std::memcpy(out, &v, 4);
            out += 4;
            break;
        }
        case 5:
            std::memcpy(out, p, 4);
            out += 4;
            break;
        default:
            return;
        }
    }
}

void ConvertToFloat(int format, const unsigned char* first, const unsigned char* last, float* destination)
{
    const int width = BytesPerSampleOfFormat(format);
    if (width == 0)
    {
        LogMessageString("Conversion from this format NOT supported", 0, "Runtime/Audio/Utilities/Conversion", 0,
                         kErrorMode);
        return;
    }
    // Bytes left over after the last whole sample are ignored: 7 bytes of format 3 yield two
    // floats.
    for (const unsigned char* p = first; p + width <= last; p += width)
    {
        switch (format)
        {
        case 1: *destination++ = float(int8_t(p[0])) * (1.0f / 128.0f); break;
        case 2: *destination++ = float(int16_t(uint16_t(p[0] | (p[1] << 8)))) * (1.0f / 32768.0f); break;
        case 3:
        {
            // Loads the 24 bits at the top of the word, then shifts down to extend the sign: FF FF
            // FF becomes 0xFFFFFF00, then -1.
            const int32_t v = int32_t(uint32_t(p[0]) << 8 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 24) >> 8;
            *destination++ = float(v) * (1.0f / 8388608.0f);
            break;
        }
        case 4:
        {
            int32_t v;
            std::memcpy(&v, p, 4);
            *destination++ = float(double(v) * (-1.0 / 2147483648.0));
            break;
        }
        default:
            std::memcpy(destination++, p, 4);
            break;
        }
    }
}
