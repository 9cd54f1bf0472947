#pragma once
// The GUI benchmarks' font: a rectangle font over printable ASCII whose
// glyphs are 5 to 11 pixels wide, lines 19 apart.

#include "Runtime/Fonts/Font.h"

inline Font* NewGUIBenchFont()
{
    Font* font = static_cast<Font*>(Object::CreateByClassID(ClassID::Font, 0, kMemBaseObject, kCreateObjectDefault));
    font->Reset();
    font->SetGridFont(false);
    font->SetLineSpacing(19.0f);
    for (int code = 32; code < 127; ++code)
    {
        CharacterInfo info;
        info.index = unsigned(code);
        info.width = float(5 + code % 7);
        info.vert = Rectf(1.0f, -2.0f, info.width - 1.0f, -12.0f);
        info.uv = Rectf(float(code % 16) / 16.0f, float(code / 16) / 8.0f, 1.0f / 16.0f, 1.0f / 8.0f);
        font->GetCharacterRects().push_back(info);
    }
    font->PostLoad(1);
    return font;
}
