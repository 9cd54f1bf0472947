#pragma once
// The GL view's layer: a layer whose drawable can back a renderbuffer. Its
// pixel size is its bounds times its contents scale, each side rounded.

#include "Platform/uikit/UIView.h"

enum EAGLColorFormat
{
    kEAGLColorFormatRGBA8,
    kEAGLColorFormatRGB565,
};

struct EAGLDrawableProperties
{
    EAGLColorFormat colorFormat = kEAGLColorFormatRGBA8;
    bool retainedBacking = false;
    bool opaque = false;
};

class EAGLLayer : public CALayer
{
public:
    EAGLDrawableProperties drawableProperties;

    // [Units: pixels]
    int GetPixelWidth() const;
    int GetPixelHeight() const;
};
