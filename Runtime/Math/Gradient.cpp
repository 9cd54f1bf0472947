/*
 * Evaluates a gradient by walking the colour keys and then the alpha keys, each up to the first
 * key later than the requested time. The two walks are independent, and the alpha result replaces
 * the colour's alpha at the end.
 */
#include "Runtime/Math/Gradient.h"

#include "Runtime/Math/ScalarMath.h"

namespace
{
const float kKeyTimeScale = 65535.0f;

// The clamp applies to the distance into the span, before the division, so a
// zero span (before the first key) yields 0 and the earlier key's value.
float Blend(float t0, float t1, float t)
{
    // For keys at 0.25 and 0.75, time 0.5 gives 0.25 / 0.5, or halfway. The lower limit on the
    // span prevents a division by zero.
    float span = t1 - t0;
    return Clamp01(t - t0) / (span > 0.0001f ? span : 0.0001f);
}

float KeyTime(uint16_t time)
{
    return time / kKeyTimeScale;
}

ColorRGBAf ByteColor(const ColorRGBA32& c)
{
    ColorRGBAf result;
    result.SetFromBytes(c);
    return result;
}
}

Gradient::Gradient()
{
    for (int i = 0; i < kMaxKeys; ++i)
    {
        m_Keys[i] = i < 2 ? ColorRGBA32(255, 255, 255, 255) : ColorRGBA32(0, 0, 0, 0);
        m_ColorTimes[i] = 0;
        m_AlphaTimes[i] = 0;
    }
    m_ColorTimes[1] = 65535;
    m_AlphaTimes[1] = 65535;
    m_NumColorKeys = 2;
    m_NumAlphaKeys = 2;
}

ColorRGBA32 Gradient::Evaluate(float time) const
{
    // Time is rounded to key units so that it compares exactly with stored times; 1 becomes 65535
    // and lands on a last key placed there.
    const unsigned keyTime = static_cast<unsigned>(Clamp01(time) * kKeyTimeScale + 0.5f);

    ColorRGBAf color(1.0f, 1.0f, 1.0f, 1.0f);
    // The second test keeps a key count above kMaxKeys from reading past the arrays.
    for (int i = 0; i < m_NumColorKeys && i < kMaxKeys; ++i)
    {
        if (keyTime < m_ColorTimes[i])
        {
            int p = i > 0 ? i - 1 : 0;
            float f = Blend(KeyTime(m_ColorTimes[p]), KeyTime(m_ColorTimes[i]), time);
            color = (1.0f - f) * ByteColor(m_Keys[p]) + f * ByteColor(m_Keys[i]);
            break;
        }
        color = ByteColor(m_Keys[i]);
    }

    float alpha = 1.0f;
    for (int i = 0; i < m_NumAlphaKeys && i < kMaxKeys; ++i)
    {
        if (keyTime < m_AlphaTimes[i])
        {
            int p = i > 0 ? i - 1 : 0;
            float f = Blend(KeyTime(m_AlphaTimes[p]), KeyTime(m_AlphaTimes[i]), time);
            alpha = f * (m_Keys[i].a / 255.0f) + (1.0f - f) * (m_Keys[p].a / 255.0f);
            break;
        }
        alpha = m_Keys[i].a / 255.0f;
    }

    color.a = alpha;
    return ColorRGBA32(color);
}
