/*
 * Holds a colour either as four floats, for arithmetic, or as four bytes, for compact storage.
 * SetFromBytes and the explicit ColorRGBA32 constructor convert between the two, and only the step
 * to bytes clamps. The byte form is also handled as one 32-bit word, which both its serialization
 * and LerpBytes build on.
 */
#pragma once
// Float colour (r, g, b, a) and 32-bit colour (bytes r, g, b, a in memory).

#include <cstdint>
#include <cstring>

// Declared early because ColorRGBAf::SetFromBytes names it; that method's body has to wait until
// the bytes are defined.
struct ColorRGBA32;

struct ColorRGBAf
{
    float r, g, b, a;

    ColorRGBAf() : r(0.0f), g(0.0f), b(0.0f), a(0.0f) {}
    ColorRGBAf(float inR, float inG, float inB, float inA = 1.0f) : r(inR), g(inG), b(inB), a(inA) {}

    // Index 0 is r and index 3 is a, following the declared field order; the index is not checked.
    float& operator[](int i) { return (&r)[i]; }
    const float& operator[](int i) const { return (&r)[i]; }

    // Each byte over 255.
    ColorRGBAf& SetFromBytes(const ColorRGBA32& c);

    // Alpha is added like the other channels and nothing is clamped, so sums may pass 1 until they
    // are converted to bytes.
    ColorRGBAf& operator+=(const ColorRGBAf& c) { r += c.r; g += c.g; b += c.b; a += c.a; return *this; }
    ColorRGBAf& operator*=(float s) { r *= s; g *= s; b *= s; a *= s; return *this; }
    bool operator==(const ColorRGBAf& c) const { return r == c.r && g == c.g && b == c.b && a == c.a; }
    bool operator!=(const ColorRGBAf& c) const { return !(*this == c); }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(r, "r");
        transfer.Transfer(g, "g");
        transfer.Transfer(b, "b");
        transfer.Transfer(a, "a");
    }
    static const char* GetTypeString() { return "ColorRGBA"; }
};

inline ColorRGBAf operator+(const ColorRGBAf& x, const ColorRGBAf& y) { return ColorRGBAf(x.r + y.r, x.g + y.g, x.b + y.b, x.a + y.a); }
inline ColorRGBAf operator*(const ColorRGBAf& c, float s) { return ColorRGBAf(c.r * s, c.g * s, c.b * s, c.a * s); }
inline ColorRGBAf operator*(float s, const ColorRGBAf& c) { return c * s; }

struct ColorRGBA32
{
    // The order of these fields is the byte order in memory, and so part of the serialized word.
    uint8_t r, g, b, a;

    ColorRGBA32() : r(0), g(0), b(0), a(0) {}
    ColorRGBA32(uint8_t inR, uint8_t inG, uint8_t inB, uint8_t inA) : r(inR), g(inG), b(inB), a(inA) {}
    // Each channel clamped to 0..1, times 255, plus 0.5, truncated.
    explicit ColorRGBA32(const ColorRGBAf& c) : r(FloatToByte(c.r)), g(FloatToByte(c.g)), b(FloatToByte(c.b)), a(FloatToByte(c.a)) {}

    // The four bytes as one little-endian-in-memory word, as serialized.
    uint32_t AsUInt32() const
    {
        uint32_t value;
        // Copying the bytes avoids reading the struct through a uint32_t pointer, which would
        // break the aliasing rules and might be misaligned.
        std::memcpy(&value, this, sizeof(value));
        return value;
    }
    static ColorRGBA32 FromUInt32(uint32_t value)
    {
        ColorRGBA32 c;
        std::memcpy(static_cast<void*>(&c), &value, sizeof(value));
        return c;
    }

    // Per channel a + (b - a) * weight / 256 for weight 0..255, two channels
    // at a time; may be one unit off the exact quotient.
    static ColorRGBA32 LerpBytes(const ColorRGBA32& from, const ColorRGBA32& to, int weight);

    bool operator==(const ColorRGBA32& c) const { return r == c.r && g == c.g && b == c.b && a == c.a; }
    bool operator!=(const ColorRGBA32& c) const { return !(*this == c); }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        // One path serves both directions: reading replaces rgba, while writing leaves it alone
        // and the assignment restores the same colour.
        uint32_t rgba = AsUInt32();
        transfer.Transfer(rgba, "rgba");
        *this = FromUInt32(rgba);
    }
    static const char* GetTypeString() { return "ColorRGBA"; }

    // NaN, as a damaged file can hold, becomes 0: casting it is undefined.
    static uint8_t FloatToByte(float value)
    {
        float clamped = value > 0.0f ? (value < 1.0f ? value : 1.0f) : 0.0f;
        // Adding 0.5 rounds to the nearest byte: 0.5 gives 128.0 and so 128, while 1 gives 255.5
        // and is cut to 255.
        return static_cast<uint8_t>(clamped * 255.0f + 0.5f);
    }
};

static_assert(sizeof(ColorRGBA32) == 4, "ColorRGBA32 is serialized as one 32-bit word");

inline ColorRGBAf& ColorRGBAf::SetFromBytes(const ColorRGBA32& c)
{
    r = c.r / 255.0f;
    g = c.g / 255.0f;
    b = c.b / 255.0f;
    a = c.a / 255.0f;
    return *this;
}

inline ColorRGBA32 ColorRGBA32::LerpBytes(const ColorRGBA32& from, const ColorRGBA32& to, int weight)
{
    // The mask keeps two channels with eight free bits above each, room for a byte times the
    // weight.
    const uint32_t mask = 0x00FF00FF;
    uint32_t c0 = from.AsUInt32();
    uint32_t c1 = to.AsUInt32();
    uint32_t w = static_cast<uint32_t>(weight);
    uint32_t evens0 = c0 & mask, odds0 = (c0 >> 8) & mask;
    uint32_t evens1 = c1 & mask, odds1 = (c1 >> 8) & mask;
    // A falling channel wraps around as unsigned, and the mask brings it back: from 20 to 10 at
    // weight 128 gives 15. Weight 255 stops just short of the target, so 0 to 255 gives 254.
    uint32_t evens = (evens0 + (((evens1 - evens0) * w) >> 8)) & mask;
    uint32_t odds = (odds0 + (((odds1 - odds0) * w) >> 8)) & mask;
    return FromUInt32(evens | (odds << 8));
}
