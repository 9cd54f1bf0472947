// Style drawing and measuring over the recording device: rounded rects,
// state selection, alignment, images beside text, selections, carets and
// underlines (the white quads' chunks) and text placement (the view matrix
// the text is drawn with).
#include "tests/Runtime/GUIManager/GUIClipTestContext.h"
#include "ShaderAssetTestContext.h"

#include "Runtime/RenderLayers/GUITexture.h"
#include "Runtime/GUIStyle/GUIStyle.h"
#include "Runtime/GUI/TextMeshGenerator2.h"
#include "Runtime/Texture/BuiltinTextures.h"
#include "Runtime/ShaderAssets/Material.h"
#include "Support/LogCapture.h"
#include "Support/TestPaths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// Joins the name onto the content directory and reads the whole file. A file that cannot be opened
// gives an empty string rather than an error, so a wrong name shows up later, when the material is
// made from it.
std::string ReadShader(const char* name)
{
    std::ifstream file(std::string(TestPath(ORREX_CONTENT_DIR)) + "/" + name);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// A drawn quad: its rect in GUI space and its colour.
struct Quad
{
    Rectf rect;
    ColorRGBA32 color;
};

// Each test gets a fresh style and font, draws through them, and then reads the result back from
// the recording device: TakeQuads for quads, LastTextOrigin for text. Both readers clear what they
// read, so a test can draw and check several times in a row.
class GUIStyleTest : public GUIClipTest
{
protected:
    void SetUp() override
    {
        GUIClipTest::SetUp();
        BuildBuiltinTextures();
        // TakeQuads reads the recorded vertices, so the device has to keep its chunks before the
        // first draw.
        Device().SetKeepChunks(true);
        Shader* blend = ShaderAssetTestContext::NewMaterial(ReadShader("Internal-GUITextureClip.shader")).GetShader();
        Shader* blit = ShaderAssetTestContext::NewMaterial(ReadShader("Internal-GUITextureBlit.shader")).GetShader();
        Shader* text = ShaderAssetTestContext::NewMaterial(ReadShader("Internal-GUITextureClipText.shader")).GetShader();
        SetGUIStyleShaders(*blend, *blit, *text);
        // Letters 10 pixels wide, lines 10 apart.
        m_Font = &NewRectangleFont({{'a', 10.0f}, {' ', 10.0f}}, 10.0f);
        // With this font a text of n letters or spaces is 10 * n pixels wide and each line is 10
        // high, which is where the expected numbers in the tests come from.
        m_Style.m_Font = PPtr<Font>(m_Font);
        SetGUIEnabled(true);
        SetGUIColors(ColorRGBAf(1, 1, 1, 1), ColorRGBAf(1, 1, 1, 1), ColorRGBAf(1, 1, 1, 1));
    }
    void TearDown() override
    {
        // The enabled flag is set through a free function and outlives the fixture, and the state
        // test ends with it off, so it is put back here.
        SetGUIEnabled(true);
        TextMeshGenerator2::Flush();
        ShaderAssetTestContext::DestroyShaderAssets();
        GUIClipTest::TearDown();
    }
    // Widens each byte to one UTF-16 unit, so it suits ASCII text only. The characters live in
    // m_Texts until the fixture goes. When the outer vector grows it moves the inner vectors
    // without moving their characters, so pointers handed out earlier stay valid.
    UTF16String Text(const std::string& text)
    {
        m_Texts.emplace_back(text.begin(), text.end());
        return UTF16String(m_Texts.back().data(), int(m_Texts.back().size()));
    }
    // Turns each recorded chunk into one quad: the bounding box of its vertices and the colour of
    // its first vertex. The chunks are then cleared, so the next call sees just what was drawn
    // after this one.
    std::vector<Quad> TakeQuads()
    {
        std::vector<Quad> quads;
        for (const RecordingGfxDevice::RecordedChunk& chunk : Device().GetChunks())
        {
            const GUIVertex* v = reinterpret_cast<const GUIVertex*>(chunk.vertices.data());
            const size_t count = chunk.vertices.size() / sizeof(GUIVertex);
            float x0 = v[0].position.x, x1 = x0, y0 = v[0].position.y, y1 = y0;
            for (size_t i = 1; i < count; ++i)
            {
                x0 = std::min(x0, v[i].position.x);
                x1 = std::max(x1, v[i].position.x);
                y0 = std::min(y0, v[i].position.y);
                y1 = std::max(y1, v[i].position.y);
            }
            quads.push_back(Quad{Rectf(x0, y0, x1 - x0, y1 - y0), v[0].color});
        }
        Device().ClearChunks();
        return quads;
    }
    // Where the last text was drawn: the view matrix's translation.
    Vector2f LastTextOrigin()
    {
        // This value comes back when no matching matrix is found, and it differs from the origins
        // the tests expect.
        Vector2f origin(-1.0f, -1.0f);
        const std::vector<RecordedGfxCall>& calls = Device().GetCalls();
        // The last recorded call is left out: a matrix set there has no call after it that could
        // have drawn with it.
        for (size_t i = 0; i + 1 < calls.size(); ++i)
        {
            // The arguments are recorded as text. Comparing their start with "1 0 0 0" keeps
            // matrices whose first four values are those of an unscaled, unrotated view.
            if (calls[i].name != "SetViewMatrix" || calls[i].arguments.rfind("1 0 0 0", 0) != 0)
                continue;
            std::istringstream values(calls[i].arguments);
            float m[16];
            for (float& value : m)
                values >> value;
            // Elements 12 and 13 hold the x and y translation. Matrices without any are passed
            // over, so an identity set after the text does not replace its origin. Text drawn at
            // exactly (0, 0) would be passed over too, so a test has to place its text elsewhere.
            if (m[12] != 0.0f || m[13] != 0.0f)
                origin = Vector2f(m[12], m[13]);
        }
        Device().ClearCalls();
        return origin;
    }

    // Settings made on the style last to the end of a test but not into the next one, as the
    // fixture is built anew for each. That is why some tests set a field back halfway through.
    GUIStyle m_Style;
    Font* m_Font = nullptr;
    std::vector<std::vector<uint16_t>> m_Texts;
};
} // namespace

TEST_F(GUIStyleTest, DrawRoundsTheEdgesAndDrawWithTextSelectionEachValue)
{
    Texture2D& background = NewTexture(4, 4);
    m_Style.m_Normal.m_Background = PPtr<Texture2D>(&background);
    // Draw rounds the edges and takes the size from them. Left 10.4 goes to 10 and right 30.6 to
    // 31, so the width is 21; top 10.6 goes to 11 and bottom 16.1 to 16, so the height is 5.
    m_Style.Draw(Rectf(10.4f, 10.6f, 20.2f, 5.5f), Text(""), nullptr, false, false, false, false);
    std::vector<Quad> quads = TakeQuads();
    ASSERT_EQ(1u, quads.size());
    EXPECT_EQ(Rectf(10.0f, 11.0f, 21.0f, 5.0f), quads[0].rect);

    // Here position and size are rounded one by one: 20.2 gives a width of 20 and 5.5 a height of
    // 6, so the same rect ends up one pixel narrower and one taller than with Draw.
    m_Style.DrawWithTextSelection(Rectf(10.4f, 10.6f, 20.2f, 5.5f), Text(""), nullptr, false, false, false, false,
                                  false, 0, 0, ColorRGBAf(1, 1, 1, 1), ColorRGBAf(1, 1, 1, 1));
    quads = TakeQuads();
    ASSERT_EQ(1u, quads.size());
    EXPECT_EQ(Rectf(10.0f, 11.0f, 20.0f, 6.0f), quads[0].rect);

    // Fixed sizes replace the rect's; the overflow grows the background.
    m_Style.m_FixedWidth = 50.0f;
    m_Style.m_Overflow.left = 2;
    m_Style.m_Overflow.bottom = 3;
    // The fixed width turns 20 into 50. The overflow then moves the left edge from 10 to 8, making
    // the width 52, and the bottom edge down by 3, making the height 8.
    m_Style.Draw(Rectf(10.0f, 10.0f, 20.0f, 5.0f), Text(""), nullptr, false, false, false, false);
    quads = TakeQuads();
    ASSERT_EQ(1u, quads.size());
    EXPECT_EQ(Rectf(8.0f, 10.0f, 52.0f, 8.0f), quads[0].rect);
}

TEST_F(GUIStyleTest, StatesFallBackToNormalWithoutABackgroundOrWhenTheGUIIsDisabled)
{
    Texture2D& normal = NewTexture(4, 4);
    Texture2D& other = NewTexture(4, 4);
    // Hover is left without a background on purpose, so that the first case has to fall back to
    // normal.
    m_Style.m_Normal.m_Background = PPtr<Texture2D>(&normal);
    m_Style.m_OnNormal.m_Background = PPtr<Texture2D>(&other);
    m_Style.m_Active.m_Background = PPtr<Texture2D>(&other);
    m_Style.m_Focused.m_Background = PPtr<Texture2D>(&other);
    m_Style.m_OnHover.m_Background = PPtr<Texture2D>(&other);
    struct Case
    {
        bool hover, active, on, focus, enabled;
        const GUIStyleState* expected;
    };
    // Active counts only together with hover, as the second and third cases show. When the GUI is
    // disabled, hover, active and focus are ignored but the on flag is kept, so the last case
    // gives on-normal and not normal.
    const Case cases[] = {
        {true, false, false, false, true, &m_Style.m_Normal}, // hover has no background
        {true, true, false, false, true, &m_Style.m_Active},
        {false, true, false, false, true, &m_Style.m_Normal},
        {false, false, false, true, true, &m_Style.m_Focused},
        {true, false, true, false, true, &m_Style.m_OnHover},
        {false, false, true, false, true, &m_Style.m_OnNormal},
        {true, true, false, true, false, &m_Style.m_Normal},
        {true, false, true, false, false, &m_Style.m_OnNormal},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(int(&c - cases));
        SetGUIEnabled(c.enabled);
        // The addresses are compared, since SelectState returns a reference to one of the style's
        // own states and two states may hold equal values.
        EXPECT_EQ(c.expected, &m_Style.SelectState(c.hover, c.active, c.on, c.focus));
    }

    // Disabled, the background and the image draw at half alpha.
    SetGUIEnabled(false);
    Texture2D& image = NewTexture(8, 8);
    m_Style.Draw(Rectf(0.0f, 0.0f, 40.0f, 20.0f), Text(""), &image, true, true, false, false);
    const std::vector<Quad> quads = TakeQuads();
    ASSERT_EQ(2u, quads.size());
    // Half of 255 is 127.5, so the tolerance of 1 accepts rounding either way.
    EXPECT_NEAR(128, int(quads[0].color.a), 1);
    EXPECT_NEAR(128, int(quads[1].color.a), 1);
}

TEST_F(GUIStyleTest, AlignmentPlacesTheContentInsideThePaddedRect)
{
    Texture2D& image = NewTexture(40, 10);
    m_Style.m_Padding = RectOffset{5, 5, 2, 2};
    m_Style.m_Alignment = 4;
    m_Style.m_ImagePosition = GUIStyle::kImageOnly;
    m_Style.m_ContentOffset = Vector2f(1.0f, -1.0f);
    // The padded rect is (105, 52, 100, 20).
    m_Style.Draw(Rectf(100.0f, 50.0f, 110.0f, 24.0f), Text(""), &image, false, false, false, false);
    std::vector<Quad> quads = TakeQuads();
    ASSERT_EQ(1u, quads.size());
    // Alignment 4 centres both ways: x is 105 + (100 - 40) / 2 = 135 and y is 52 + (20 - 10) / 2 =
    // 57. The content offset of (1, -1) then gives (136, 56).
    EXPECT_EQ(Rectf(136.0f, 56.0f, 40.0f, 10.0f), quads[0].rect);

    // Text of the same size lands at the same place.
    m_Style.m_ImagePosition = GUIStyle::kTextOnly;
    const UTF16String text = Text("aaaa");
    m_Style.Draw(Rectf(100.0f, 50.0f, 110.0f, 24.0f), text, nullptr, false, false, false, false);
    TextMeshGenerator2& generator = *m_Style.GetGenerator(Rectf(), text, nullptr);
    // The text has to measure 40 by 10 like the image, or the image's rect could not serve as the
    // expected place of the text.
    ASSERT_EQ(40.0f, generator.GetRect().width);
    ASSERT_EQ(10.0f, generator.GetRect().height);
    // The generator itself turns the placed rect into a drawing origin, so the test checks the
    // rect the style chose without repeating the generator's own offset.
    const Vector2f expected = generator.GetTextOffset(Rectf(136.0f, 56.0f, 40.0f, 10.0f));
    EXPECT_EQ(expected, LastTextOrigin());
}

TEST_F(GUIStyleTest, AnImageLeftOfTextShrinksToTheSpaceLeft)
{
    Texture2D& image = NewTexture(64, 64);
    const UTF16String text = Text("aaa");
    m_Style.Draw(Rectf(0.0f, 0.0f, 60.0f, 32.0f), text, &image, false, false, false, false);
    const std::vector<Quad> quads = TakeQuads();
    // Only the image is among the chunks; the text is checked through the view matrix below.
    ASSERT_EQ(1u, quads.size());
    // The content is the image's height; the text sits in its middle.
    EXPECT_EQ(Rectf(0.0f, 0.0f, 30.0f, 30.0f), quads[0].rect);
    TextMeshGenerator2& generator = *m_Style.GetGenerator(Rectf(), text, nullptr);
    // The text's rect begins at 31, one pixel beyond the image's right edge. Its y is (30 - 10) /
    // 2 = 10, centred on the image and not on the 32 pixel rect.
    EXPECT_EQ(generator.GetTextOffset(Rectf(31.0f, 10.0f, 30.0f, 10.0f)), LastTextOrigin());

    // Wrapped, the image's share of the padded rect (32 of 60) comes off the
    // wrap width; one without area takes nothing.
    m_Style.m_WordWrap = true;
    // The wrap width is 60 - 32 = 28. Three letters need 30, so the line breaks after two, and the
    // widest line is 20.
    EXPECT_EQ(20.0f, m_Style.GetGenerator(Rectf(0.0f, 0.0f, 60.0f, 32.0f), text, &image)->GetRect().width);
    Texture2D& flat = NewTexture(0, 64);
    // With the full 60 pixels to wrap in, the 30 pixel text stays on one line.
    EXPECT_EQ(30.0f, m_Style.GetGenerator(Rectf(0.0f, 0.0f, 60.0f, 32.0f), text, &flat)->GetRect().width);
    m_Style.m_ImagePosition = GUIStyle::kImageOnly;
    // An image-only style has no text to lay out, so callers have to expect null here.
    EXPECT_EQ(nullptr, m_Style.GetGenerator(Rectf(0.0f, 0.0f, 60.0f, 32.0f), text, &image));
}

TEST_F(GUIStyleTest, MeasuresEmptyTextAsALineAndWrappedTextFromThirtyTwo)
{
    m_Style.m_Padding = RectOffset{1, 2, 3, 4};
    // The padding adds 1 + 2 = 3 to the width and 3 + 4 = 7 to the height. Empty text still counts
    // as one line of 10, which gives 17.
    EXPECT_EQ(Vector2f(3.0f, 17.0f), m_Style.CalcSize(Text(""), nullptr));
    EXPECT_EQ(Vector2f(33.0f, 17.0f), m_Style.CalcSize(Text("aaa"), nullptr));
    Texture2D& image = NewTexture(8, 20);
    // Image and text sit side by side, so their widths add up to 8 + 30 + 3 = 41, while the height
    // follows the taller one: 20 + 7 = 27.
    EXPECT_EQ(Vector2f(41.0f, 27.0f), m_Style.CalcSize(Text("aaa"), &image));
    m_Style.m_FixedWidth = 70.0f;
    m_Style.m_FixedHeight = 9.0f;
    // A fixed size is the final size; no padding is added to it.
    EXPECT_EQ(Vector2f(70.0f, 9.0f), m_Style.CalcSize(Text("aaa"), nullptr));
    // Zero means not fixed, so the measurements below depend on the content again.
    m_Style.m_FixedWidth = 0.0f;
    m_Style.m_FixedHeight = 0.0f;

    const UTF16String wide = Text("aaaaaaaaaaaaaaaaaaaa"); // 200 pixels
    float minWidth = 0.0f, maxWidth = 0.0f;
    m_Style.m_WordWrap = true;
    m_Style.CalcMinMaxWidth(wide, nullptr, &minWidth, &maxWidth);
    // A wrapping text can be narrowed to 32 pixels, and the padding of 3 makes that 35. The
    // maximum is the unwrapped 200 + 3.
    EXPECT_EQ(35.0f, minWidth);
    EXPECT_EQ(203.0f, maxWidth);
    m_Style.m_WordWrap = false;
    m_Style.CalcMinMaxWidth(wide, nullptr, &minWidth, &maxWidth);
    // Without wrapping the text cannot get narrower, so the minimum equals the full width. The 8
    // pixel image below adds to both limits.
    EXPECT_EQ(203.0f, minWidth);
    m_Style.CalcMinMaxWidth(wide, &image, &minWidth, &maxWidth);
    EXPECT_EQ(211.0f, minWidth);
    EXPECT_EQ(211.0f, maxWidth);

    // Wrapped at 100, the text takes two lines.
    m_Style.m_WordWrap = true;
    // The padding leaves 100 of the 103 pixels. The whole text needs 140, while two words with
    // their space need 90, so it breaks once: 2 * 10 + 7 = 27.
    EXPECT_EQ(27.0f, m_Style.CalcHeight(Text("aaaa aaaa aaaa"), nullptr, 103.0f));
}

TEST_F(GUIStyleTest, SelectionsCaretsAndUnderlinesFollowTheLines)
{
    const UTF16String text = Text("aa\naa\naa");
    const Rectf rect(0.0f, 0.0f, 100.0f, 40.0f);
    const ColorRGBAf white(1, 1, 1, 1);
    // Line breaks count as characters, so the three lines start at indices 0, 3 and 6.
    auto select = [&](int first, int last) {
        m_Style.DrawWithTextSelection(rect, text, nullptr, false, false, false, true, false, first, last, white, white);
        return TakeQuads();
    };
    std::vector<Quad> quads = select(1, 7);
    ASSERT_EQ(3u, quads.size());
    // A line the selection runs past is filled to the rect's right edge: from 10 to 100 on the
    // first line. The last line ends one pixel after the last selected letter, hence 10 + 1 = 11.
    EXPECT_EQ(Rectf(10.0f, 0.0f, 90.0f, 10.0f), quads[0].rect);
    EXPECT_EQ(Rectf(0.0f, 10.0f, 100.0f, 10.0f), quads[1].rect);
    EXPECT_EQ(Rectf(0.0f, 20.0f, 11.0f, 10.0f), quads[2].rect);
    // Ending at the start of the last line selects nothing of it.
    EXPECT_EQ(2u, select(1, 6).size());
    quads = select(3, 4);
    ASSERT_EQ(1u, quads.size());
    EXPECT_EQ(Rectf(0.0f, 10.0f, 11.0f, 10.0f), quads[0].rect);

    // A clipping style runs selections to the clip rect and gives it back.
    GUIClip::SetGUIClipRect(Rectf(0.0f, 0.0f, 50.0f, 100.0f));
    m_Style.m_TextClipping = 1;
    quads = select(1, 7);
    ASSERT_EQ(3u, quads.size());
    // The clip rect ends at 50, so the first line's piece now runs from 10 to 50 and not to the
    // rect's edge at 100.
    EXPECT_EQ(Rectf(10.0f, 0.0f, 40.0f, 10.0f), quads[0].rect);
    EXPECT_EQ(Rectf(0.0f, 10.0f, 50.0f, 10.0f), quads[1].rect);
    // Drawing may narrow the clip rect while it runs, but the caller's rect has to be back
    // afterwards.
    EXPECT_EQ(Rectf(0.0f, 0.0f, 50.0f, 100.0f), GUIClip::GetGUIClipRect());
    m_Style.m_TextClipping = 0;

    // The caret at the end of a text that fills the rect moves a pixel in.
    const UTF16String full = Text("aaa");
    // Equal first and last indices select nothing and draw a caret. After three letters it belongs
    // at x 30, the rect's right edge, where it would fall outside, so it is drawn at 29.
    m_Style.DrawWithTextSelection(Rectf(0.0f, 0.0f, 30.0f, 10.0f), full, nullptr, false, false, false, true, false, 3,
                                  3, white, white);
    quads = TakeQuads();
    ASSERT_EQ(1u, quads.size());
    EXPECT_EQ(Rectf(29.0f, 0.0f, 1.0f, 10.0f), quads[0].rect);
    m_Style.DrawCursor(Rectf(0.0f, 0.0f, 30.0f, 10.0f), full, nullptr, 3, white);
    quads = TakeQuads();
    ASSERT_EQ(1u, quads.size());
    // DrawCursor leaves the caret at its true place and does not move it in.
    EXPECT_EQ(30.0f, quads[0].rect.x);
    // The third letter spans 20 to 30. A point at 29 is past its middle and gives the index after
    // it, 3.
    EXPECT_EQ(3, m_Style.GetCursorStringIndex(Rectf(0.0f, 0.0f, 30.0f, 10.0f), full, nullptr, Vector2f(29.0f, 5.0f)));

    // A composition underlines each line and then puts the caret at its end.
    m_Style.DrawWithTextSelection(rect, text, nullptr, false, false, false, true, true, 1, 7, white, white);
    quads = TakeQuads();
    ASSERT_EQ(4u, quads.size());
    // Each underline is one pixel high on the last pixel row of its line, here 9 of 0 to 9. Lines
    // that go on are underlined to 101, one pixel past the rect, so the first is 101 - 10 = 91
    // wide.
    EXPECT_EQ(Rectf(10.0f, 9.0f, 91.0f, 1.0f), quads[0].rect);
    EXPECT_EQ(Rectf(0.0f, 19.0f, 101.0f, 1.0f), quads[1].rect);
    EXPECT_EQ(Rectf(0.0f, 29.0f, 11.0f, 1.0f), quads[2].rect);
    // The caret is at index 7, one letter into the third line: x 10, y 20.
    EXPECT_EQ(Rectf(10.0f, 20.0f, 1.0f, 10.0f), quads[3].rect);

    // A line height below 1 still steps a pixel a line, so the underline
    // ends: 20 steps down to the last line, its piece and the caret (the
    // size only changes the style's line height here, to -1).
    m_Font->SetFontSize(10);
    m_Style.m_FontSize = -1;
    LogCapture log;
    m_Style.DrawWithTextSelection(rect, text, nullptr, false, false, false, true, true, 0, 7, white, white);
    EXPECT_EQ(22u, TakeQuads().size());
}

TEST_F(GUIStyleTest, InitGivesBlackTextAndZerosAndApplyToCacheCopiesEveryField)
{
    GUIStyle* style = GUIStyle::Init();
    EXPECT_EQ(ColorRGBAf(0, 0, 0, 1), style->m_OnFocused.m_TextColor);
    EXPECT_EQ(0, style->m_Normal.m_Background.GetInstanceID());
    EXPECT_FALSE(style->m_WordWrap);
    EXPECT_EQ(0.0f, style->m_FixedHeight);

    Texture2D& background = NewTexture(4, 4);
    // Everything starts at zero, so fields not set below show whether zeros are copied as well.
    GUIStyleSource source = {};
    source.onActive = GUIStyleSource::State{background.GetInstanceID(), ColorRGBAf(0.5f, 0.25f, 1, 1)};
    source.padding = RectOffset{1, 2, 3, 4};
    source.overflow.bottom = 6;
    source.font = m_Font->GetInstanceID();
    source.alignment = 7;
    // A number other than 0 or 1 checks that any non-zero value switches wrapping on.
    source.wordWrap = 2;
    source.textClipping = 1;
    source.imagePosition = GUIStyle::kImageAbove;
    source.clipOffset = Vector2f(3.0f, 4.0f);
    source.fixedHeight = 9.0f;
    source.fontStyle = 2;
    style->ApplyToCache(source);
    // The source names the texture by instance ID; dereferencing the style's pointer has to lead
    // back to the same object.
    EXPECT_EQ(&background, style->m_OnActive.m_Background.Dereference());
    EXPECT_EQ(ColorRGBAf(0.5f, 0.25f, 1, 1), style->m_OnActive.m_TextColor);
    // Init made this colour opaque black. The zero alpha shows that ApplyToCache overwrites a
    // field even when the source holds zeros.
    EXPECT_EQ(ColorRGBAf(0, 0, 0, 0), style->m_Normal.m_TextColor);
    EXPECT_EQ(4, style->m_Padding.bottom);
    EXPECT_EQ(6, style->m_Overflow.bottom);
    EXPECT_EQ(m_Font, style->m_Font.Dereference());
    EXPECT_EQ(7, style->m_Alignment);
    EXPECT_TRUE(style->m_WordWrap);
    EXPECT_EQ(1, style->m_TextClipping);
    EXPECT_EQ(GUIStyle::kImageAbove, style->m_ImagePosition);
    EXPECT_EQ(Vector2f(3.0f, 4.0f), style->m_ClipOffset);
    EXPECT_EQ(9.0f, style->m_FixedHeight);
    EXPECT_EQ(2, style->m_FontStyle);
    // The style came from Init and not from the fixture, so the test has to hand it back itself.
    GUIStyle::Cleanup(style);
}

TEST_F(GUIStyleTest, WithoutAnyFontTheStyleSaysSoAndMeasuresNoText)
{
    GUIStyle style;
    // The fallback font is shared by all styles, so a style without its own font finds none only
    // once this is cleared too.
    SetGUIDefaultFont(nullptr);
    LogCapture log;
    EXPECT_EQ(0.0f, style.GetLineHeight());
    EXPECT_EQ(1u, log.CountContaining("Couldn't load default font or font material!"));
    style.m_Font = PPtr<Font>(m_Font);
    // The style's own font is enough; the default font is still null here.
    EXPECT_EQ(10.0f, style.GetLineHeight());
    SetGUIDefaultFont(m_Font);
    EXPECT_EQ(m_Font, GetGUIDefaultFont());
}
