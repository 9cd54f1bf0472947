/*
 * Turns a component's text and layout settings into a mesh that it owns. Loading, a setter that
 * changes a value and RefreshAllTextMeshes all lead to ApplyToMesh, which copies the fields into a
 * fresh TextMeshGenerator, has it fill static scratch buffers and moves the result into the mesh.
 * GetMesh makes that mesh on demand, so a renderer can be connected before or after the text is
 * built. All instances share the scratch, so two rebuilds must not overlap.
 */
#include "Runtime/Fonts/TextMesh.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/MeshRenderer/MeshRenderer.h"
#include "Runtime/Fonts/Font.h"
#include "Runtime/Fonts/TextMeshGenerator.h"
#include "Runtime/SerializeTransfer/TransferKinds.h"
#include "Runtime/Core/Utilities/dynamic_array.h"

using Orrex::Component;
using Orrex::GameObject;

IMPLEMENT_CLASS_WITH_CALLBACKS(TextMesh, &TextMesh::InitializeClass, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(TextMesh)

namespace
{
const int kPrivateMeshHideFlags = 13;

void OnDidAddComponent(Object* receiver, int, const MessagePayload&)
{
    TextMesh& textMesh = *static_cast<TextMesh*>(receiver);
    if (textMesh.IsGameObjectActive())
        textMesh.SetupMeshRenderer();
}
} // namespace

// Calls ApplyToMesh directly: after a font change the fields still hold the same values, so going
// through Change would skip the rebuild.
void RefreshAllTextMeshes()
{
    vector_labeled<Object*> textMeshes;
    Object::FindAllDerivedObjectPointers(ClassID::TextMesh, &textMeshes, false);
    for (Object* textMesh : textMeshes)
        static_cast<TextMesh*>(textMesh)->ApplyToMesh();
}

TextMesh::TextMesh(MemLabelId label, ObjectCreationMode mode)
    : Component(label, mode), m_OffsetZ(0.0f), m_CharacterSize(1.0f), m_LineSpacing(1.0f), m_Anchor(0),
      m_Alignment(0), m_TabSize(4.0f), m_FontSize(0), m_FontStyle(0)
{
}

TextMesh::~TextMesh()
{
    if (Mesh* mesh = m_Mesh.Dereference())
        Object::Destroy(mesh);
}

void TextMesh::InitializeClass()
{
    RegisterMessageCallback(ClassID::TextMesh, kOnDidAddComponent, &OnDidAddComponent, 0);
}

// Only writes fields; the mesh shows these defaults after the next ApplyToMesh. Text, font, font
// size and font style are not touched here.
void TextMesh::Reset()
{
    Super::Reset();
    m_OffsetZ = 0.0f;
    m_CharacterSize = 1.0f;
    m_LineSpacing = 1.0f;
    m_Anchor = 0;
    m_Alignment = 0;
    m_TabSize = 4.0f;
}

void TextMesh::PostLoad(int mode)
{
    Super::PostLoad(mode);
    if (!IsGameObjectActive())
        return;
    SetupMeshRenderer();
    ApplyToMesh();
}

Font* TextMesh::GetFont() const
{
    Font* font = m_Font.Dereference();
    return font != nullptr ? font : GetBuiltinDefaultFont();
}

// m_Mesh is not part of Transfer, so a loaded object starts without a mesh and gets its own here.
Mesh* TextMesh::GetMesh()
{
    if (Mesh* mesh = m_Mesh.Dereference())
        return mesh;
    Mesh* mesh = static_cast<Mesh*>(Object::CreateByClassID(ClassID::Mesh, 0, kMemBaseObject, kCreateObjectDefault));
    mesh->Reset();
    mesh->PostLoad(4);
    mesh->SetHideFlags(kPrivateMeshHideFlags);
    m_Mesh = PPtr<Mesh>(mesh->GetInstanceID());
    return mesh;
}

void TextMesh::SetupMeshRenderer()
{
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr)
        return;
    Component* renderer = gameObject->QueryComponent(ClassID::MeshRenderer);
    if (renderer != nullptr)
        static_cast<MeshRenderer*>(renderer)->SetSharedMesh(PPtr<Mesh>(GetMesh()->GetInstanceID()));
}

void TextMesh::ApplyToMesh()
{
    Mesh& mesh = *GetMesh();
    TextMeshGenerator generator;
    generator.SetFont(GetFont());
    generator.SetText(m_Text);
    generator.offsetZ = m_OffsetZ;
    generator.alignment = m_Alignment;
    generator.anchor = m_Anchor;
    generator.lineSpacing = m_LineSpacing;
    generator.fontSize = m_FontSize;
    generator.fontStyle = m_FontStyle;
    const Font* font = generator.GetFont();
    // Rectangle fonts measure in pixels: a tenth of one is a text-space unit.
    float characterSize = m_CharacterSize;
    // With m_CharacterSize 1, an advance of 13 pixels becomes 1.3 units, while a grid font keeps
    // 13.
    if (font != nullptr && !font->IsGridFont())
        characterSize *= 0.1f;
    generator.characterSize = characterSize;
    // Tab stops scale with the glyphs: m_TabSize 4, a font tab width of 10 and characterSize 0.1
    // put them 4 units apart.
    generator.tabSize = font != nullptr ? m_TabSize * font->GetTabWidth() * characterSize : 0.0f;
    generator.CacheFontForText();
    SetupMeshRenderer();

    // Scratch kept between rebuilds (main thread only): fresh pages for a
    // long text cost more than laying it out.
    static dynamic_array<TextVertex> vertices(kMemDynamicArray);
    static dynamic_array<uint16_t> indices(kMemDynamicArray);
    static dynamic_array<Vector3f> positions(kMemDynamicArray);
    static dynamic_array<Vector2f> uvs(kMemDynamicArray);
    // Counts the generator's UTF-16 units, already cut to its limit, not the bytes of m_Text: a
    // two-byte UTF-8 letter counts once.
    const size_t length = generator.GetText().size();
    // Room for the worst case. For "a b" that is 12 vertices and 18 indices, of which Generate
    // fills 12, as the space has no triangles.
    vertices.resize_uninitialized(4 * length);
    indices.resize_uninitialized(6 * length);
    int vertexCount = 0;
    int indexCount = 0;
    AABB bounds;
    generator.Generate(vertices.data(), indices.data(), &vertexCount, &indexCount, &bounds);

    positions.resize_uninitialized(size_t(vertexCount));
    uvs.resize_uninitialized(size_t(vertexCount));
    for (int i = 0; i < vertexCount; ++i)
    {
        positions[i] = vertices[i].position;
        uvs[i] = vertices[i].uv;
    }
    const uint32_t channels = kShaderChannelMaskVertex | kShaderChannelMaskTexCoord0;
    // No font, no text or only whitespace. ReplaceSubMeshIndices is skipped below in that case, so
    // Clear has to drop the old triangles.
    if (indexCount == 0)
    {
        mesh.Clear(true);
        mesh.ResizeVertices(uint32_t(vertexCount), channels);
    }
    else
    {
        // What a clear would give, without freeing storage that the same
        // or a similar text fills again at once.
        mesh.SetSubMeshCount(1);
        mesh.ResizeVertices(uint32_t(vertexCount), channels);
    }
    if (vertexCount > 0)
    {
        mesh.SetVertices(positions.data(), uint32_t(vertexCount));
        mesh.SetUV(0, uvs.data(), uint32_t(vertexCount));
    }
    if (indexCount > 0)
        mesh.ReplaceSubMeshIndices(indices.data(), uint32_t(indexCount), 0, kIndicesAre16Bit);
    mesh.SetBounds(bounds);
    mesh.MarkChannelsChanged(channels, true);
}

// The field must be a member of this object, because ApplyToMesh reads the members and never sees
// value. Storing therefore comes before the rebuild.
template<class T>
void TextMesh::Change(T& field, const T& value)
{
    if (field == value)
        return;
    field = value;
    ApplyToMesh();
}

void TextMesh::SetText(const std::string& text)
{
    Change(m_Text, text);
}

// Compares references, not font contents; a font that changes in place is handled by
// RefreshAllTextMeshes.
void TextMesh::SetFont(PPtr<Font> font)
{
    Change(m_Font, font);
}

void TextMesh::SetFontSize(int size)
{
    Change(m_FontSize, size);
}

void TextMesh::SetFontStyle(int style)
{
    Change(m_FontStyle, style);
}

// The cast comes first, so the comparison is between values as stored and both arguments of Change
// deduce the same T.
void TextMesh::SetAnchor(int anchor)
{
    Change(m_Anchor, int16_t(anchor));
}

void TextMesh::SetAlignment(int alignment)
{
    Change(m_Alignment, int16_t(alignment));
}

void TextMesh::SetOffsetZ(float offset)
{
    Change(m_OffsetZ, offset);
}

void TextMesh::SetCharacterSize(float size)
{
    Change(m_CharacterSize, size);
}

void TextMesh::SetLineSpacing(float spacing)
{
    Change(m_LineSpacing, spacing);
}

void TextMesh::SetTabSize(float size)
{
    Change(m_TabSize, size);
}
