/*
 * Packs a rotation curve's keys into three bit vectors and rebuilds them. Compress splits each key
 * into a time, a rotation and its slopes, and Decompress joins them again by key index. The number
 * of stored times is the key count against which the other two vectors are measured, so
 * IsConsistent has to pass before anything is unpacked. Whether out-slopes were stored is not
 * flagged anywhere; it follows from the number of slope items.
 */
#include "Runtime/Mesh/CompressedAnimationCurve.h"

#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringOperations.h"

namespace
{
const int kSlopeBitSize = 6;

// Truncation to an unsigned integer; negative values and NaN give 0, values
// past the type its largest.
uint32_t TruncateToUInt32(float value)
{
    // Written as a negated comparison so that NaN, which fails every ordered comparison, also
    // takes this exit.
    if (!(value > 0.0f))
        return 0;
    // The limit is 2^32, the first float past the range; converting it or anything larger would be
    // undefined.
    if (value >= 4294967296.0f)
        return 0xFFFFFFFFu;
    return (uint32_t)value;
}

bool SlopesEqual(const Quaternionf& a, const Quaternionf& b)
{
    // NaN never equals itself, so a NaN slope keeps both sets.
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}
} // namespace

CompressedAnimationCurve::CompressedAnimationCurve() : m_PreInfinity(0), m_PostInfinity(0) {}

void CompressedAnimationCurve::CompressTimes(const dynamic_array<Keyframe>& keys)
{
    // Starting at 0 means only negative times shift the curve. Keys at -0.5 and 0.25 decode to 0
    // and 0.75, while a first key at 2.0 keeps its time.
    float base = 0.0f;
    for (const Keyframe& key : keys)
        base = key.time < base ? key.time : base;
    dynamic_array<uint32_t> items(keys.size(), kMemAnimationTemp);
    uint32_t previous = 0;
    for (size_t i = 0; i < keys.size(); ++i)
    {
        const uint32_t c = TruncateToUInt32((keys[i].time - base) * 100.0f);
        // Times 0, 0.5 and 1.25 become 0, 50 and 125 and are stored as 0, 50 and 75. Unsigned
        // wraparound in a difference is undone by the same wraparound in the running sum.
        items[i] = c - previous;
        previous = c;
    }
    m_Times.Pack(items.data(), (int)items.size());
}

void CompressedAnimationCurve::DecompressTimes(dynamic_array<Keyframe>& keys) const
{
    dynamic_array<uint32_t> items(m_Times.m_NumItems, kMemAnimationTemp);
    m_Times.Unpack(items.data());
    keys.resize_uninitialized(items.size());
    uint32_t sum = 0;
    for (size_t i = 0; i < items.size(); ++i)
    {
        sum += items[i];
        // The product is formed in double, which holds every 32-bit sum exactly, and is rounded to
        // float only once.
        keys[i].time = (float)(sum * 0.01);
    }
}

void CompressedAnimationCurve::Compress(const QuaternionCurve& curve)
{
    const dynamic_array<Keyframe>& keys = curve.curve.GetKeys();
    const size_t k = keys.size();
    CompressTimes(keys);

    dynamic_array<Quaternionf> values(k, kMemAnimationTemp);
    for (size_t i = 0; i < k; ++i)
        values[i] = keys[i].value;
    m_Values.Pack(values.data(), (int)k);

    bool shortForm = true;
    for (size_t i = 0; i < k && shortForm; ++i)
        shortForm = SlopesEqual(keys[i].inSlope, keys[i].outSlope);
    // In-slopes fill the first half and out-slopes the second, so the short form can simply pack
    // the first 4 * k floats. With 3 keys, key 1 has its in-slope at 4 to 7 and its out-slope at
    // 16 to 19.
    dynamic_array<float> slopes(8 * k, kMemAnimationTemp);
    for (size_t i = 0; i < k; ++i)
        for (int c = 0; c < 4; ++c)
        {
            slopes[4 * i + c] = keys[i].inSlope[c];
            slopes[4 * k + 4 * i + c] = keys[i].outSlope[c];
        }
    m_Slopes.Pack(slopes.data(), 1, sizeof(float), (int)(shortForm ? 4 * k : 8 * k), kSlopeBitSize, false);

    m_PreInfinity = curve.curve.GetPreInfinity();
    m_PostInfinity = curve.curve.GetPostInfinity();
    m_Path = curve.path;
}

bool CompressedAnimationCurve::IsConsistent() const
{
    // Widened to 64 bits so that 8 * k cannot wrap: in 32 bits, 536870912 keys would appear to
    // need 0 slope items.
    const uint64_t k = m_Times.m_NumItems;
    const uint64_t slopes = m_Slopes.m_NumItems;
    return m_Times.IsConsistent() && m_Values.IsConsistent() && m_Slopes.IsConsistent() && m_Values.m_NumItems == k &&
           (slopes == 4 * k || slopes == 8 * k);
}

void CompressedAnimationCurve::Decompress(QuaternionCurve& curve) const
{
    dynamic_array<Keyframe>& keys = curve.curve.GetKeys();
    const uint64_t k = m_Times.m_NumItems;
    // The counts come from a file: every vector's bytes must hold its items,
    // one rotation per key and one or two slope sets per key, or unpacking
    // would read or write past its arrays.
    if (!IsConsistent())
    {
        ErrorString(FormatString("Compressed animation curve '%s' does not fit together (%u keys, %u rotations, %u "
                                 "slope values, or packed data shorter than their items); the curve is left without "
                                 "keys",
                                 m_Path.c_str(), m_Times.m_NumItems, m_Values.m_NumItems, m_Slopes.m_NumItems));
        keys.clear();
    }
    else
    {
        DecompressTimes(keys);
        dynamic_array<Quaternionf> values(k, kMemAnimationTemp);
        m_Values.Unpack(values.data());
        dynamic_array<float> slopes(8 * k, 0.0f, kMemAnimationTemp);
        m_Slopes.Unpack(slopes.data(), 1, sizeof(float));
        const bool outSlopesStored = m_Slopes.m_NumItems == 8 * k;
        for (size_t i = 0; i < k; ++i)
        {
            Keyframe& key = keys[i];
            key.value = values[i];
            const float* in = &slopes[4 * i];
            // In the short form the out-slope reads the in-slope's floats; the zero-filled second
            // half is not used.
            const float* out = outSlopesStored ? &slopes[4 * k + 4 * i] : in;
            key.inSlope = Quaternionf(in[0], in[1], in[2], in[3]);
            key.outSlope = Quaternionf(out[0], out[1], out[2], out[3]);
        }
    }
    // Infinity modes and path are restored even when the keys were rejected.
    curve.curve.SetPreInfinity(m_PreInfinity);
    curve.curve.SetPostInfinity(m_PostInfinity);
    curve.path = m_Path;
}
