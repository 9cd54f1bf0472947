// TextMesh: its private mesh, the character and tab sizes it lays out with,
// when it rebuilds, the mesh renderer hand-over and the stored form.

#include "FontTestContext.h"

#include "Runtime/Mesh/Mesh.h"
#include "Runtime/MeshRenderer/MeshRenderer.h"
#include "Runtime/Fonts/TextMesh.h"
#include "Support/LogCapture.h"
#include "Support/ObjectBytes.h"

namespace
{
// Checks a text component through what it leaves in its mesh. The fixture builds a label on a
// rectangle font, with or without a mesh renderer, and the tests read vertices back, where
// character i owns vertices 4i to 4i+3. Clearing the mesh by hand serves as a probe: vertices that
// come back prove a rebuild, and a mesh that stays empty proves there was none. The remaining
// tests follow the mesh from creation to destruction, compare the stored bytes and cut an overlong
// text.
class TextMeshTest : public FontTest
{
protected:
    // A: 7 wide, space: 3.
    Font& Letters() { return NewRectangleFont({{'A', 7.0f}, {' ', 3.0f}}); }
    // The renderer goes on before the text component, so the hand-over to a renderer that is
    // already there is the normal case; passing false leaves it for the test to add later. Font
    // and text come in through the setters, after the component has been added.
    TextMesh& NewTextMesh(Font& font, const std::string& text, bool withRenderer = true)
    {
        Orrex::GameObject& gameObject = NewGameObject("label");
        if (withRenderer)
            Add(gameObject, ClassID::MeshRenderer);
        TextMesh& textMesh = static_cast<TextMesh&>(Add(gameObject, ClassID::TextMesh));
        textMesh.SetFont(PPtr<Font>(font.GetInstanceID()));
        textMesh.SetText(text);
        return textMesh;
    }
    static std::vector<Vector3f> Positions(Mesh& mesh)
    {
        std::vector<Vector3f> positions(mesh.GetVertexCount());
        mesh.GetVertices(positions.data());
        return positions;
    }
    // Counts the live meshes of the whole process, so tests compare it before and after a step and
    // never with a fixed number.
    static int MeshCount()
    {
        vector_labeled<int> meshes;
        return Object::FindAllDerivedObjects(ClassID::Mesh, &meshes, false);
    }
};
} // namespace

TEST_F(TextMeshTest, RectangleFontsLayOutAtATenthWithTabStopsOfFourSpaces)
{
    TextMesh& textMesh = NewTextMesh(Letters(), "\tA");
    Mesh& mesh = *textMesh.GetMesh();
    // The tab takes four vertices like a letter but adds no indices: two characters give 8
    // vertices, yet 6 indices, one quad's worth. The A therefore starts at vertex 4.
    ASSERT_EQ(8u, mesh.GetVertexCount());
    EXPECT_EQ(6u, mesh.GetIndexCount());
    EXPECT_EQ(kShaderChannelMaskVertex | kShaderChannelMaskTexCoord0, mesh.GetAvailableChannels());
    const std::vector<Vector3f> positions = Positions(mesh);
    EXPECT_NEAR(1.2f, positions[4].x, 1e-5f); // 4 x 3 x 0.1
    // The A's right edge: 1.2 + 7 x 0.1.
    EXPECT_NEAR(1.9f, positions[5].x, 1e-5f);
    EXPECT_NEAR(-1.0f, positions[6].y, 1e-5f);
    EXPECT_EQ(13, mesh.GetHideFlags());
    EXPECT_TRUE(mesh.GetSubMeshCount() == 1);

    Font& grid = NewFont();
    grid.PostLoad(1);
    textMesh.SetFont(PPtr<Font>(grid.GetInstanceID()));
    // The same mesh object is refilled when the font changes, so the old reference still reads the
    // new layout. A grid font is laid out at full size, not at a tenth: 4 + 1 = 5.
    EXPECT_NEAR(5.0f, Positions(mesh)[5].x, 1e-5f); // tab at 4 x 1, quad 1 wide
}

TEST_F(TextMeshTest, EqualValuesDoNotRebuild)
{
    TextMesh& textMesh = NewTextMesh(Letters(), "AA");
    Mesh& mesh = *textMesh.GetMesh();
    // Emptied behind the component's back: had one of the four setters below rebuilt, the 8
    // vertices of "AA" would be back.
    mesh.Clear(false);
    textMesh.SetText("AA");
    textMesh.SetAnchor(65536); // 0 in 16 bits, as stored
    textMesh.SetCharacterSize(1.0f);
    textMesh.SetFont(textMesh.GetFontReference());
    EXPECT_EQ(0u, mesh.GetVertexCount());
    textMesh.SetAnchor(1);
    EXPECT_EQ(8u, mesh.GetVertexCount());
    // Anchor 1 centres the line: two letters of 7 at a tenth are 1.4 wide, so the first starts at
    // -0.7.
    EXPECT_NEAR(-0.7f, Positions(mesh)[0].x, 1e-5f);
}

TEST_F(TextMeshTest, EmptyTextGivesAnEmptyMeshWithZeroBoundsAtTheAnchor)
{
    TextMesh& textMesh = NewTextMesh(Letters(), "A");
    // The bounds of an empty text still carry the z offset: their centre is (0, 0, 3) and their
    // extent zero.
    textMesh.SetOffsetZ(3.0f);
    textMesh.SetText("");
    Mesh& mesh = *textMesh.GetMesh();
    EXPECT_EQ(0u, mesh.GetVertexCount());
    EXPECT_EQ(0u, mesh.GetIndexCount());
    EXPECT_EQ(AABB(Vector3f(0, 0, 3), Vector3f(0, 0, 0)), mesh.GetBounds());
}

TEST_F(TextMeshTest, FontSizeOverridesOnAFixedFontLogOnEveryRebuild)
{
    TextMesh& textMesh = NewTextMesh(Letters(), "A");
    LogCapture log;
    textMesh.SetFontSize(30);
    textMesh.SetText("AA");
    // Both setters rebuild, so at least two messages are due. The size of 30 doesn't reach the
    // layout: the second A still ends at 2 x 7 x 0.1 = 1.4.
    EXPECT_LE(2u, log.CountContaining("Font size and style overrides are only supported for dynamic fonts."));
    EXPECT_NEAR(1.4f, Positions(*textMesh.GetMesh())[5].x, 1e-5f);
}

TEST_F(TextMeshTest, AMeshRendererAddedLaterGetsTheMesh)
{
    TextMesh& textMesh = NewTextMesh(Letters(), "A", false);
    Orrex::GameObject& gameObject = *textMesh.GetGameObjectPtr();
    MeshRenderer& renderer = static_cast<MeshRenderer&>(Add(gameObject, ClassID::MeshRenderer));
    EXPECT_EQ(textMesh.GetMesh()->GetInstanceID(), renderer.GetSharedMesh().GetInstanceID());
    EXPECT_EQ(4u, textMesh.GetMesh()->GetVertexCount());
}

TEST_F(TextMeshTest, InactiveTextMeshesAreNotBuiltAtLoad)
{
    Font& font = Letters();
    Orrex::GameObject& gameObject = NewGameObject("hidden");
    Add(gameObject, ClassID::MeshRenderer);
    gameObject.Deactivate(0);
    TextMesh& textMesh = static_cast<TextMesh&>(Add(gameObject, ClassID::TextMesh));
    // Taken after the component was added, so that the difference below is due to PostLoad alone.
    const int meshesBefore = MeshCount();
    textMesh.PostLoad(0);
    EXPECT_EQ(meshesBefore, MeshCount());
    // A setter still builds it.
    textMesh.SetFont(PPtr<Font>(font.GetInstanceID()));
    EXPECT_EQ(meshesBefore + 1, MeshCount());
}

TEST_F(TextMeshTest, FontsRefreshEveryTextMeshAndTheMeshGoesWithItsComponent)
{
    Font& font = Letters();
    TextMesh& textMesh = NewTextMesh(font, "AAA");
    Mesh& mesh = *textMesh.GetMesh();
    // Kept as a number because the mesh reference can't be used once the component is destroyed;
    // the lookup by ID then has to find nothing.
    const int meshID = mesh.GetInstanceID();
    mesh.Clear(false);
    font.PostLoad(1); // loaded from a file: no refresh
    EXPECT_EQ(0u, mesh.GetVertexCount());
    font.PostLoad(0);
    EXPECT_EQ(12u, mesh.GetVertexCount());

    DestroyObjectImmediateChecked(&textMesh, true);
    EXPECT_EQ(nullptr, Object::FindByInstanceIDNoLock(meshID));
}

TEST_F(TextMeshTest, StoredFormFollowsTheHandWrittenStream)
{
    std::vector<uint8_t> stream;
    Append(stream, Int32Bytes(0)); // m_GameObject
    Append(stream, Int32Bytes(0));
    AppendString(stream, "Orrex");
    for (float v : {0.5f, 10.0f, 1.25f})
        Append(stream, FloatBytes(v)); // m_OffsetZ, m_CharacterSize, m_LineSpacing
    // Two 16-bit values, low byte first: 4 and 2. Together they fill four bytes, so the tab size
    // follows without padding.
    stream.insert(stream.end(), {4, 0, 2, 0}); // m_Anchor, m_Alignment
    Append(stream, FloatBytes(4.0f));          // m_TabSize
    Append(stream, Int32Bytes(12));            // m_FontSize
    Append(stream, Int32Bytes(1));             // m_FontStyle
    Append(stream, Int32Bytes(0));             // m_Font
    Append(stream, Int32Bytes(0));

    TextMesh& textMesh = Keep<TextMesh>(Object::CreateByClassID(ClassID::TextMesh, 0, kMemBaseObject,
                                                                 kCreateObjectDefault));
    ASSERT_TRUE(ReadObjectBytes(textMesh, stream));
    EXPECT_EQ("Orrex", textMesh.GetText());
    EXPECT_EQ(4, textMesh.GetAnchor());
    EXPECT_EQ(2, textMesh.GetAlignment());
    EXPECT_FLOAT_EQ(10.0f, textMesh.GetCharacterSize());
    EXPECT_EQ(12, textMesh.GetFontSize());
    // Writing must give back the very bytes that were read, which also covers the fields without a
    // check of their own above, such as the tab size and the font style.
    EXPECT_EQ(ToHex(stream), WriteObjectHex(textMesh));

    const std::vector<std::string> expected = {
        "version 3",
        "m_GameObject PPtr<GameObject> 10041",
        "m_Text string c000",
        "m_OffsetZ float 0",
        "m_CharacterSize float 0",
        "m_LineSpacing float 0",
        "m_Anchor SInt16 0",
        "m_Alignment SInt16 0",
        "m_TabSize float 0",
        "m_FontSize int 0",
        "m_FontStyle int 0",
        "m_Font PPtr<Font> 0",
    };
    EXPECT_EQ(expected, FieldLayout(textMesh));
}

TEST_F(TextMeshTest, TheLongestTextStillFitsTheMesh)
{
    LogCapture log;
    TextMesh& textMesh = NewTextMesh(Letters(), std::string(20000, 'A'));
    // 16382 quads use 65528 vertices, so each index fits in 16 bits. The other 3618 letters are
    // dropped without a message.
    EXPECT_EQ(4u * 16382u, textMesh.GetMesh()->GetVertexCount());
    EXPECT_EQ(6u * 16382u, textMesh.GetMesh()->GetIndexCount());
    EXPECT_EQ(0u, log.Count());
}
