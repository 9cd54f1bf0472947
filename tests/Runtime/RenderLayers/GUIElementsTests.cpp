// GUIText and GUITexture over the recording device: placement, font and
// material resolution, the nine-slice geometry and its texture scale, and
// DrawGUITexture.
#include "GUITestContext.h"

#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/TexEnv.h"
#include "Support/LogCapture.h"

#include <cmath>
#include <vector>

namespace
{
// Reads back what the elements sent to the recording device, as typed vertices and indices, and
// what their property sheets hold.
class GUIElementsTest : public GUITest
{
protected:
    // The device records raw bytes, so the count is the byte size divided by the vertex size. The
    // result is a copy and stays valid after ClearChunks; at() throws if nothing was drawn.
    std::vector<GUIVertex> ChunkVertices(size_t chunk = 0)
    {
        const RecordingGfxDevice::RecordedChunk& recorded = Device().GetChunks().at(chunk);
        const GUIVertex* begin = reinterpret_cast<const GUIVertex*>(recorded.vertices.data());
        return std::vector<GUIVertex>(begin, begin + recorded.vertices.size() / sizeof(GUIVertex));
    }
    // Returns a reference into the device's record, so it must not be used after ClearChunks.
    const std::vector<uint16_t>& ChunkIndices(size_t chunk = 0) { return Device().GetChunks().at(chunk).indices; }
    // The sheet's own placement of "_MainTex" (its "_ST" vector may be the
    // device's shared one).
    Vector4f MainTexScaleOffset(const ShaderLang::PropertySheet& sheet)
    {
        // A sheet without the texture yields all zeros, which differs from every scale the tests
        // expect.
        const ShaderLang::TexEnv* env = sheet.GetTexEnv(FastPropertyName("_MainTex"));
        return env != nullptr ? Vector4f(env->GetScaleX(), env->GetScaleY(), env->GetOffsetX(), env->GetOffsetY())
                              : Vector4f(0, 0, 0, 0);
    }
    Orrex::Material& NewPlainMaterial()
    {
        return Keep<Orrex::Material>(Object::CreateByClassID(ClassID::Material, 0, kMemBaseObject, kCreateObjectDefault));
    }
};
} // namespace

TEST_F(GUIElementsTest, APixelCorrectTextSitsOnTheRoundedPixelOfItsPosition)
{
    GetRenderManager().SetWindowRect(Rectf(0, 0, 320, 480));
    GUIText& text = NewElement<GUIText>(ClassID::GUIText, Vector3f(0.5f, 0.5f, 0));
    text.SetFont(PPtr<Font>(&NewRectangleFont({{'a', 30.0f}})));
    text.SetMaterial(PPtr<Orrex::Material>(&NewPlainMaterial()));
    text.SetText("aa");
    text.SetPixelOffset(Vector2f(0.3f, 0));
    // Upper left: the block starts at floor(160 + 0.3 + 0.5).
    const Rectf rect = text.GetScreenRect(Rectf(0, 0, 320, 480));
    EXPECT_FLOAT_EQ(160.0f, rect.x);
    // Two glyphs of width 30 each.
    EXPECT_FLOAT_EQ(60.0f, rect.width);
    // A new text with neither font nor string has an empty rect.
    EXPECT_EQ(Rectf(0, 0, 0, 0), NewElement<GUIText>(ClassID::GUIText, Vector3f(0.5f, 0.5f, 0)).GetScreenRect(Rectf(0, 0, 320, 480)));
}

TEST_F(GUIElementsTest, AnOverrideOnAGridFontIsLoggedOnceAndCleared)
{
    Font& font = NewRectangleFont({{'a', 30.0f}});
    font.SetGridFont(true);
    font.SetFontCount(16, 16);
    GUIText& text = NewElement<GUIText>(ClassID::GUIText, Vector3f(0.5f, 0.5f, 0));
    text.SetFont(PPtr<Font>(&font));
    text.SetMaterial(PPtr<Orrex::Material>(&NewPlainMaterial()));
    text.SetText("a");
    // A size override is what a grid font cannot honour; it is set before the capture starts.
    text.SetFontSize(20);
    LogCapture log;
    text.GetScreenRect(Rectf(0, 0, 320, 480));
    // The first call logs the message and resets the size to 0, so this second call finds no
    // override and stays silent.
    text.GetScreenRect(Rectf(0, 0, 320, 480));
    EXPECT_EQ(1u, log.CountContaining("Font size and style overrides are only supported for dynamic fonts."));
    EXPECT_EQ(0, text.GetFontSize());
}

TEST_F(GUIElementsTest, WithoutAFontOrTheBuiltInTheTextResolvesToNothing)
{
    GUIText& text = NewElement<GUIText>(ClassID::GUIText, Vector3f(0.5f, 0.5f, 0));
    text.SetText("a");
    LogCapture log;
    // No font is set and the built-in one cannot be found in the test, so drawing logs once and
    // sends nothing to the device.
    text.RenderGUIElement(Rectf(0, 0, 320, 480));
    const std::vector<CapturedLogEntry> entries = log.Entries();
    // Must stop the test on failure, because the next line reads the first entry.
    ASSERT_EQ(1u, entries.size());
    EXPECT_EQ("Couldn't load default font!", entries[0].message);
    EXPECT_EQ(kLogMode, entries[0].mode);
    EXPECT_TRUE(Device().GetChunks().empty());
}

TEST_F(GUIElementsTest, ATextureDrawsSixteenVerticesAndEighteenTrianglesWithItsBorders)
{
    GUITexture& element = NewTextureRect(Rectf(10, 20, 200, 100), 0);
    element.SetTexture(&NewTexture(64, 64));
    element.RenderGUIElement(Rectf(0, 0, 480, 320));
    ASSERT_EQ(1u, Device().GetChunks().size());
    EXPECT_EQ(16u, ChunkVertices().size());
    // The 4 by 4 vertices form 9 cells of two triangles each: 9 * 2 * 3 = 54 indices.
    ASSERT_EQ(54u, ChunkIndices().size());
    // A cell with first vertex v gives (v, v + 4, v + 1) and (v + 1, v + 4, v + 5). The first six
    // indices are the cell at v = 0, and the next three begin the cell at v = 1.
    EXPECT_EQ((std::vector<uint16_t>{0, 4, 1, 1, 4, 5, 1, 5, 2}),
              std::vector<uint16_t>(ChunkIndices().begin(), ChunkIndices().begin() + 9));
    EXPECT_EQ(15, ChunkIndices()[53]); // the last cell's (v + 1, v + 4, v + 5) with v = 10
    // Zero borders: the inner columns fall on the outer ones.
    EXPECT_EQ(ChunkVertices()[0].position, ChunkVertices()[1].position);

    element.SetBorders(10, 10, 10, 10);
    // Without this, chunk 0 would still be the draw with zero borders.
    Device().ClearChunks();
    element.RenderGUIElement(Rectf(0, 0, 480, 320));
    const std::vector<GUIVertex> vertices = ChunkVertices();
    // A border is in pixels both on screen and in the texture: the second column is at x = 10 + 10
    // = 20 and reads u = 10 / 64.
    EXPECT_FLOAT_EQ(20.0f, vertices[1].position.x);
    EXPECT_FLOAT_EQ(10.0f / 64.0f, vertices[1].uv.x);
    EXPECT_FLOAT_EQ(1.0f - 10.0f / 64.0f, vertices[2].uv.x);
    // The fifth vertex starts the second row, at y = 20 + 10 = 30.
    EXPECT_FLOAT_EQ(30.0f, vertices[4].position.y);
    EXPECT_FLOAT_EQ(10.0f / 64.0f, vertices[4].uv.y);
    // The last vertex is the far corner of the rect, 10 + 200 by 20 + 100, which the borders do
    // not move.
    EXPECT_FLOAT_EQ(210.0f, vertices[15].position.x);
    EXPECT_FLOAT_EQ(120.0f, vertices[15].position.y);
}

TEST_F(GUIElementsTest, TheColourIsClampedAndRoundedToBytes)
{
    GUITexture& element = NewTextureRect(Rectf(0, 0, 10, 10), 0);
    element.SetTexture(&NewTexture(4, 4));
    element.SetColor(ColorRGBAf(2.0f, -1.0f, 0.5f, 1.0f));
    element.RenderGUIElement(Rectf(0, 0, 480, 320));
    const ColorRGBA32 color = ChunkVertices()[5].color;
    // 2.0 clamps to 255 and -1.0 to 0, while 0.5 * 255 = 127.5 rounds up to 128. The bytes are
    // compared as ints so that a failure prints numbers.
    EXPECT_EQ((std::vector<int>{255, 0, 128, 255}), (std::vector<int>{color.r, color.g, color.b, color.a}));
}

TEST_F(GUIElementsTest, ANonPowerOfTwoTextureScalesItsUVsToTheFilledShare)
{
    GUITexture& element = NewTextureRect(Rectf(0, 0, 10, 10), 0);
    // The texture fills 100 by 50 texels of a 128 by 64 power-of-two area, so the UVs are scaled
    // by those shares.
    Texture2D& npot = NewTexture(100, 50);
    element.SetTexture(&npot);
    ASSERT_NE(nullptr, element.GetPropertySheet());
    EXPECT_EQ(Vector4f(100.0f / 128.0f, 50.0f / 64.0f, 0, 0), MainTexScaleOffset(*element.GetPropertySheet()));

    // A texture of another size rebuilds the sheet at the next draw.
    npot.InitStorage(64, 32, kTexFormatAlpha8, 0, 1);
    // Changing the texture alone does not touch the sheet, so the old scale is still there until
    // the element is drawn.
    EXPECT_EQ(Vector4f(100.0f / 128.0f, 50.0f / 64.0f, 0, 0), MainTexScaleOffset(*element.GetPropertySheet()));
    element.RenderGUIElement(Rectf(0, 0, 480, 320));
    // 64 by 32 is already a power of two in both directions, so the scale becomes 1.
    EXPECT_EQ(Vector4f(1, 1, 0, 0), MainTexScaleOffset(*element.GetPropertySheet()));
}

TEST_F(GUIElementsTest, DrawGUITextureWithoutBordersIsOneQuadUpright)
{
    Texture2D& texture = NewTexture(32, 32);
    // The position is rounded to whole pixels, 10.4 to 10 and 20.6 to 21, and the size is kept:
    // the quad spans x from 10 to 110 and y from 21 to 71.
    DrawGUITexture(Rectf(10.4f, 20.6f, 100, 50), &texture, ColorRGBA32(1, 2, 3, 4), nullptr);
    ASSERT_EQ(1u, Device().GetChunks().size());
    const std::vector<GUIVertex> vertices = ChunkVertices();
    ASSERT_EQ(4u, vertices.size());
    EXPECT_EQ((std::vector<uint16_t>{0, 2, 1, 1, 2, 3}), ChunkIndices());
    // The visual top (y = 21) takes v = 1.
    EXPECT_EQ(Vector3f(10, 71, 0), vertices[0].position);
    EXPECT_EQ(Vector2f(0, 0), vertices[0].uv);
    EXPECT_EQ(Vector3f(110, 21, 0), vertices[3].position);
    EXPECT_EQ(Vector2f(1, 1), vertices[3].uv);

    Device().ClearChunks();
    // The four borders come in the order left, right, top, bottom.
    DrawGUITexture(Rectf(0, 0, 100, 50), &texture, 4, 4, 8, 8, ColorRGBA32(1, 2, 3, 4), nullptr);
    // Rows run from the visual bottom upwards, so vertex 4 begins the row above the bottom border,
    // at y = 50 - 8 = 42, and vertex 8 the row below the top border.
    const std::vector<GUIVertex> sliced = ChunkVertices();
    ASSERT_EQ(16u, sliced.size());
    EXPECT_FLOAT_EQ(42.0f, sliced[4].position.y); // yMax - bottom
    EXPECT_FLOAT_EQ(8.0f / 32.0f, sliced[4].uv.y);
    EXPECT_FLOAT_EQ(8.0f, sliced[8].position.y); // yMin + top
}

TEST_F(GUIElementsTest, DrawGUITextureRefusesANullTexture)
{
    LogCapture log;
    DrawGUITexture(Rectf(0, 0, 10, 10), nullptr, ColorRGBA32(1, 2, 3, 4), nullptr);
    EXPECT_EQ(1u, log.CountContaining("DrawGUITexture: texture is null"));
    EXPECT_TRUE(Device().GetChunks().empty());
    // The scripts' record with a texture that did not resolve says the same.
    DrawTextureArguments unresolved = {Rectf(0, 0, 10, 10), nullptr, Rectf(0, 0, 1, 1), 0, 0, 0, 0, ColorRGBA32(1, 2, 3, 4),
                                       nullptr};
    DrawTexture(unresolved);
    // The same capture covers both calls, so the count of 2 means one message from each.
    EXPECT_EQ(2u, log.CountContaining("DrawGUITexture: texture is null"));
    EXPECT_TRUE(Device().GetChunks().empty());
}

// The record's source rect and borders reach the quad: the left half of the
// texture, sliced by 4 pixels on each side.
TEST_F(GUIElementsTest, TheScriptsRecordDrawsItsSourceRectAndBorders)
{
    Texture2D& texture = NewTexture(32, 32);
    // The source rect is in texture coordinates, so a width of 0.5 is the left half, while the
    // borders are in pixels.
    const DrawTextureArguments arguments = {Rectf(0, 0, 100, 50), &texture, Rectf(0, 0, 0.5f, 1), 4, 4, 4, 4,
                                            ColorRGBA32(9, 8, 7, 6), nullptr};
    DrawTexture(arguments);
    const std::vector<GUIVertex> vertices = ChunkVertices();
    ASSERT_EQ(16u, vertices.size());
    // Vertex 3 ends the first row, and vertex 2 lies one border further in, at x = 100 - 4 = 96.
    EXPECT_FLOAT_EQ(0.5f, vertices[3].uv.x) << "the right edge reads the source rect's right";
    EXPECT_FLOAT_EQ(96.0f, vertices[2].position.x) << "xMax - right border";
    EXPECT_EQ(ColorRGBA32(9, 8, 7, 6), vertices[0].color);
}
