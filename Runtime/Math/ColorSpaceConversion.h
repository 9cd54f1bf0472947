#pragma once
// The process-wide active colour space and the sRGB transfer curves.

#include "Runtime/Math/Color.h"

enum ColorSpace
{
    kGammaColorSpace = 0,
    kLinearColorSpace = 1,
};

// Set once by the graphics start-up on the main thread, before any texture or
// material is created; read from anywhere after that.
void SetActiveColorSpace(int colorSpace);
int GetActiveColorSpace();

// sRGB-encoded value to linear. Values of 1 and above are raised to 2.4
// directly; values up to 0.04045 (negative ones too) scale linearly.
float GammaToLinearSpace(float value);
// Converts red, green and blue; alpha is kept.
ColorRGBAf GammaToLinearSpace(const ColorRGBAf& color);
// Linear value to sRGB encoding; 0 or less gives 0, above 1 has no scale and offset.
float LinearToGammaSpace(float value);
// GammaToLinearSpace when the active colour space is linear, else unchanged.
ColorRGBAf ColorToActiveColorSpace(const ColorRGBAf& color);
