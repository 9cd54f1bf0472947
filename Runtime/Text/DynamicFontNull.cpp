// The dynamic-font backend of platforms without a glyph rasteriser: fonts
// load, say so, and never gain a glyph.

#include "Runtime/Fonts/Font.h"

#include "Runtime/Core/Utilities/LogAssert.h"

void Font::InitDynamicFontData()
{
}

void Font::ReleaseDynamicFontData()
{
}

void Font::LoadDynamicFont()
{
    LogMessageString("Dynamic Font Rendering is not supported on this platform!", 0,
                     "Runtime/Filters/Misc/DynamicFontNull", 0, kErrorMode, GetInstanceID());
}

bool Font::HasCharacterDynamic(uint16_t) const
{
    return false;
}

bool Font::RenderGlyphDynamic(uint16_t, int, int, RenderedGlyph*)
{
    return false;
}
