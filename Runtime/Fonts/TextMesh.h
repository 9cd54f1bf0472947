#pragma once
// TextMesh (class 102): a string laid out into a private mesh that the game
// object's MeshRenderer draws with whatever material it holds. The mesh is
// rebuilt eagerly: at load, by a setter that changes a value, and when a
// font changes (RefreshAllTextMeshes); never per frame. Main thread only.

#include "Runtime/Core/Allocator/STLAllocator.h"
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/PPtr.h"

#include <cstdint>
#include <string>

class Font;
class Mesh;

class TextMesh : public Orrex::Component
{
public:
    DECLARE_OBJECT_CLASS(TextMesh, Orrex::Component)
    DECLARE_OBJECT_SERIALIZE()

    TextMesh(MemLabelId label, ObjectCreationMode mode);

    // Registers the "OnDidAddComponent" handler: a MeshRenderer added later
    // gets the mesh.
    static void InitializeClass();

    void Reset() override;
    void PostLoad(int mode) override;

    const std::string& GetText() const { return m_Text; }
    // The font, else the built-in "Arial.ttf".
    Font* GetFont() const;
    PPtr<Font> GetFontReference() const { return m_Font; }
    // Created on first call (hide flags 13).
    Mesh* GetMesh();
    void ApplyToMesh();
    // Hands the mesh to the game object's MeshRenderer, when it has one.
    void SetupMeshRenderer();

    // Each rebuilds only on a change of the stored value.
    void SetText(const std::string& text);
    void SetFont(PPtr<Font> font);
    void SetFontSize(int size);
    void SetFontStyle(int style);
    void SetAnchor(int anchor);       // stored as SInt16
    void SetAlignment(int alignment); // stored as SInt16
    void SetOffsetZ(float offset);
    void SetCharacterSize(float size);
    void SetLineSpacing(float spacing);
    void SetTabSize(float size);

    int GetFontSize() const { return m_FontSize; }
    int GetFontStyle() const { return m_FontStyle; }
    int GetAnchor() const { return m_Anchor; }
    int GetAlignment() const { return m_Alignment; }
    float GetOffsetZ() const { return m_OffsetZ; }
    float GetCharacterSize() const { return m_CharacterSize; }
    float GetLineSpacing() const { return m_LineSpacing; }
    float GetTabSize() const { return m_TabSize; }

protected:
    ~TextMesh() override;

private:
    // Stores value and rebuilds when it differs.
    template<class T>
    void Change(T& field, const T& value);

    std::string m_Text;
    float m_OffsetZ;
    float m_CharacterSize;
    float m_LineSpacing;
    int16_t m_Anchor;
    int16_t m_Alignment;
    float m_TabSize;
    int m_FontSize;
    int m_FontStyle;
    PPtr<Font> m_Font;
    PPtr<Mesh> m_Mesh; // the private mesh, once made
};

template<class TransferFunction>
void TextMesh::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    transfer.Transfer(m_Text, "m_Text");
    transfer.Align();
    transfer.Transfer(m_OffsetZ, "m_OffsetZ");
    transfer.Transfer(m_CharacterSize, "m_CharacterSize");
    transfer.Transfer(m_LineSpacing, "m_LineSpacing");
    transfer.Transfer(m_Anchor, "m_Anchor");
    transfer.Transfer(m_Alignment, "m_Alignment");
    transfer.Transfer(m_TabSize, "m_TabSize");
    transfer.Transfer(m_FontSize, "m_FontSize");
    transfer.Transfer(m_FontStyle, "m_FontStyle");
    transfer.Transfer(m_Font, "m_Font");
}
