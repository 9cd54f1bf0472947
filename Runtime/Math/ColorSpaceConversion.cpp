/*
 * Converts colour values between sRGB encoding and linear light, and stores which space is active.
 * ColorToActiveColorSpace consults that setting and leaves colours alone unless it is
 * kLinearColorSpace.
 */
#include "Runtime/Math/ColorSpaceConversion.h"

#include <cmath>

namespace
{
int g_ActiveColorSpace = kGammaColorSpace;

// The encoding exponent, kept as this truncated constant rather than 1/2.4.
const float kGammaEncodeExponent = 0.41666f;
}

void SetActiveColorSpace(int colorSpace)
{
    g_ActiveColorSpace = colorSpace;
}

int GetActiveColorSpace()
{
    return g_ActiveColorSpace;
}

float GammaToLinearSpace(float value)
{
    if (value <= 0.04045f)
        return value / 12.92f;
    // The offset curve maps 0.5 to about 0.214.
    if (value < 1.0f)
        return std::pow((value + 0.055f) / 1.055f, 2.4f);
    return std::pow(value, 2.4f);
}

ColorRGBAf GammaToLinearSpace(const ColorRGBAf& color)
{
    return ColorRGBAf(GammaToLinearSpace(color.r), GammaToLinearSpace(color.g), GammaToLinearSpace(color.b), color.a);
}

float LinearToGammaSpace(float value)
{
    if (value <= 0.0f)
        return 0.0f;
    if (value <= 0.0031308f)
        return value * 12.92f;
    // At exactly 1 the scale and offset cancel out, 1.055 - 0.055, so white stays 1.
    if (value <= 1.0f)
        return 1.055f * std::pow(value, kGammaEncodeExponent) - 0.055f;
    return std::pow(value, kGammaEncodeExponent);
}

ColorRGBAf ColorToActiveColorSpace(const ColorRGBAf& color)
{
    if (GetActiveColorSpace() == kLinearColorSpace)
        return GammaToLinearSpace(color);
    return color;
}
