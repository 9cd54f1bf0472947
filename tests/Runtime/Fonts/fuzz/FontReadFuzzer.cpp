// libFuzzer target: a Font read from arbitrary bytes by its read transfer and
// post-loaded, then arbitrary UTF-8 laid out with it. Input: one byte n, n
// bytes of text, then the font's stream. The font's references are cleared
// first: no other object exists to point at.

#include "FuzzFonts.h"

#include "Runtime/Fonts/TextMeshGenerator.h"
#include "Runtime/Serialize/TransferObjectBytes.h"

#include <string>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    return InitializeFontFuzzing();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const size_t textLength = std::min<size_t>(data[0], size - 1);
    const std::string text(reinterpret_cast<const char*>(data + 1), textLength);
    dynamic_array<uint8_t> bytes(kMemDefault);
    bytes.assign(data + 1 + textLength, data + size);

    Font* font = NewFuzzFont();
    bool outOfBounds = false;
    ReadObjectFromBytes(*font, 0, bytes, &outOfBounds);
    font->SetTexture(PPtr<Texture>());
    font->SetMaterial(PPtr<Orrex::Material>());
    font->PostLoad(1);

    const float tabSizes[] = {0.0f, 2.5f};
    for (int anchor : {0, 4, 8, 11})
    {
        for (int alignment = 0; alignment < 3; ++alignment)
        {
            TextMeshGenerator generator;
            generator.SetFont(font);
            generator.SetText(text);
            generator.anchor = int16_t(anchor);
            generator.alignment = int16_t(alignment);
            generator.lineSpacing = 1.0f;
            generator.tabSize = tabSizes[alignment % 2];
            generator.pixelCorrect = alignment == 1;
            generator.fontSize = anchor;
            generator.CacheFontForText();
            std::vector<TextVertex> vertices(4 * generator.GetText().size());
            std::vector<uint16_t> indices(6 * generator.GetText().size());
            int vertexCount = 0, indexCount = 0;
            AABB bounds;
            generator.Generate(vertices.data(), indices.data(), &vertexCount, &indexCount, &bounds);
            generator.GetBounds();
        }
    }
    font->GetGridTexelScale();
    font->GetTabWidth();
    DeleteObject(font);
    return 0;
}
