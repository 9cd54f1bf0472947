#pragma once
// Fonts, their textures and text meshes in an empty world with a scene,
// over the recording device; every object a test makes here goes at its end.

#include "RendererTestContext.h"

#include "Runtime/Fonts/Font.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Texture/Texture2D.h"

#include <gtest/gtest.h>

#include <vector>

class FontTest : public RendererTest
{
protected:
    void SetUp() override
    {
        RendererTest::SetUp();
        SetGfxDevice(&m_Device);
    }
    void TearDown() override
    {
        RendererTest::TearDown();
        for (auto it = m_Made.rbegin(); it != m_Made.rend(); ++it)
            if (Object* object = Object::FindByInstanceIDNoLock(*it))
                Object::DestroyLocked(object);
        m_Made.clear();
        SetGfxDevice(nullptr);
    }

    template<class T>
    T& Keep(Object* object)
    {
        m_Made.push_back(object->GetInstanceID());
        return *static_cast<T*>(object);
    }
    Font& NewFont()
    {
        Font& font = Keep<Font>(Object::CreateByClassID(ClassID::Font, 0, kMemBaseObject, kCreateObjectDefault));
        font.Reset();
        return font;
    }
    // A rectangle font with a glyph per (code, width) pair; each glyph's quad
    // is width x 10 font units hanging down from the pen.
    Font& NewRectangleFont(const std::vector<std::pair<int, float>>& glyphs, float lineSpacing = 12.0f)
    {
        Font& font = NewFont();
        font.SetGridFont(false);
        font.SetLineSpacing(lineSpacing);
        for (const auto& glyph : glyphs)
        {
            CharacterInfo info;
            info.index = unsigned(glyph.first);
            info.width = glyph.second;
            info.vert = Rectf(0.0f, 0.0f, glyph.second, -10.0f);
            info.uv = Rectf(0.0f, 0.0f, 0.5f, 0.5f);
            font.GetCharacterRects().push_back(info);
        }
        font.PostLoad(1);
        return font;
    }
    Texture2D& NewTexture(int width, int height)
    {
        Texture2D& texture = Keep<Texture2D>(NewTexture2DObject(kCreateObjectDefault, kMemTexture));
        texture.Reset();
        texture.InitStorage(width, height, kTexFormatAlpha8, 0, 1);
        texture.PostLoad(4);
        return texture;
    }
    // A dynamic font over a texture, loaded (mode 1).
    Font& NewDynamicFont(Texture2D& texture, std::vector<std::string> names = {"Arial"})
    {
        Font& font = NewFont();
        font.SetGridFont(false);
        font.SetConvertCase(Font::kDynamicFont);
        font.SetTexture(PPtr<Texture>(texture.GetInstanceID()));
        font.SetFontNamesField(names);
        font.PostLoad(1);
        return font;
    }
    RecordingGfxDevice& Device() { return m_Device; }

private:
    RecordingGfxDevice m_Device;
    std::vector<int> m_Made;
};
