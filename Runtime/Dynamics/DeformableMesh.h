#pragma once
// Orrex::Cloth (class 183, abstract): what the interactive and the skinned
// cloth share. It holds the shared settings, turns its mesh into the buffers
// the kit cloth writes its results into (welded simulation arrays, separate
// render arrays where welded vertices differ in UVs or colours, room for torn
// vertices), cooks the cloth mesh, fills the common part of the kit cloth's
// description, pushes changed settings into the live kit cloth, applies the
// external and random accelerations, keeps the kit cloth asleep while
// something pauses it, and brings the render arrays up to date after a step.
// Main thread; the kit writes the buffers inside the step that owns them.

#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/ClothRenderer/RenderedCloth.h"
#include "Runtime/SerializeTransfer/SerializeTraits.h"
#include "Runtime/Core/Utilities/dynamic_array.h"

#include <cstdint>

class Rand;
class PhysicsKitCloth;
class PhysicsKitClothMesh;
class PhysicsKitScene;
struct PhysicsKitClothDesc;

// The cloth random acceleration's generator: seeded 1 at start-up and at
// every level load.
Rand& GetClothRandom();

namespace Orrex
{
class Cloth : public Behaviour, public RenderedCloth
{
public:
    DECLARE_OBJECT_CLASS(Cloth, Behaviour)
    DECLARE_OBJECT_SERIALIZE()

    Cloth(MemLabelId label, ObjectCreationMode mode);

    void Reset() override;
    void PostLoad(int mode) override;
    void Deactivate(int mode) override;
    // Disabling pauses the cloth; it never destroys the kit cloth.
    void SetEnabled(bool enabled) override;
    void FixedUpdate() override;

    // Before a renderer draws the cloth: what tearing added since the last
    // call reaches the render arrays.
    void UpdateRenderData() override;
    virtual void Pause();
    virtual void Resume();
    // Builds the kit cloth (each kind its own).
    virtual void Create() = 0;
    // Releases the kit cloth and its cooked mesh; counters back to 0.
    virtual void Cleanup();

    // The pause counter: hidden true adds a reason to keep the cloth asleep,
    // false takes one away. Renderers and SetEnabled call it.
    void SetRendererVisible(bool hidden) override;
    int GetPauseCount() const { return m_PauseCount; }

    // Setters clamp to their ranges (logged), store, mark the settings
    // changed when the value changed, and reach a live kit cloth at once.
    void SetBendingStiffness(float value);
    float GetBendingStiffness() const { return m_BendingStiffness; }
    void SetStretchingStiffness(float value);
    float GetStretchingStiffness() const { return m_StretchingStiffness; }
    void SetDamping(float value);
    float GetDamping() const { return m_Damping; }
    void SetThickness(float value);
    float GetThickness() const { return m_Thickness; }
    void SetUseGravity(bool value);
    bool GetUseGravity() const { return m_UseGravity; }
    void SetSelfCollision(bool value);
    bool GetSelfCollision() const { return m_SelfCollision; }
    // Used from the next fixed step. [Units: m/s^2]
    void SetExternalAcceleration(const Vector3f& value);
    const Vector3f& GetExternalAcceleration() const { return m_ExternalAcceleration; }
    void SetRandomAcceleration(const Vector3f& value);
    const Vector3f& GetRandomAcceleration() const { return m_RandomAcceleration; }

    // The simulation positions, in welded order, torn vertices and the room
    // kept for tearing included; the normals of the vertices counted when the
    // cloth was built.
    const dynamic_array<Vector3f>& GetVertices() const { return m_SimPositions; }
    const Vector3f* GetNormals() const { return m_SimNormals.data(); }
    uint32_t GetNormalCount() const { return m_SimNormalCount; }

    // What a renderer draws.
    const Vector3f* GetDrawPositions() const override { return m_DrawPositions->data(); }
    const Vector3f* GetDrawNormals() const override { return m_DrawNormals->data(); }
    const uint16_t* GetDrawIndices() const override { return m_DrawIndices->data(); }
    uint32_t GetRenderVertexCount() const override { return m_RenderVertexCount; }
    uint32_t GetRenderIndexCount() const override { return m_RenderIndexCount; }
    const dynamic_array<Vector2f>& GetRenderUV0() const override { return m_RenderUV0; }
    const dynamic_array<Vector2f>& GetRenderUV1() const override { return m_RenderUV1; }
    const dynamic_array<ColorRGBA32>& GetRenderColors() const { return m_RenderColors; }
    dynamic_array<ColorRGBA32>& GetRenderColors() override { return m_RenderColors; }
    const dynamic_array<Vector4f>& GetRenderTangents() const override { return m_RenderTangents; }
    // The kit's new-result mark: raised by every step that wrote results,
    // cleared by the reader.
    bool HasNewResults() const override { return m_NewResults != 0; }
    void ClearNewResults() override { m_NewResults = 0; }
    // For each render vertex its simulation vertex; empty when rendering
    // uses the simulation arrays.
    const dynamic_array<uint16_t>& GetWeldRemap() const { return m_WeldRemap; }
    const dynamic_array<uint16_t>& GetParentIndices() const { return m_ParentIndices; }
    uint32_t GetProcessedVertexCount() const { return m_ProcessedVertexCount; }
    uint32_t GetKitVertexCount() const { return m_KitVertexCount; }
    uint32_t GetKitIndexCount() const { return m_KitIndexCount; }

    PhysicsKitCloth* GetKitCloth() const { return m_KitCloth; }
    PhysicsKitScene* GetKitScene() const { return m_KitScene; }
    PPtr<Mesh> GetMesh() const { return m_Mesh; }

protected:
    ~Cloth() override;

    // The buffers from m_Mesh; tearCapacity 1 or 2. False when the mesh
    // gives no data.
    bool SetupMeshData(bool transformToWorld, bool simulationOnly, int tearCapacity);
    // Null, logged, when cooking fails or a tearable mesh has too many
    // vertices for 16-bit indices after splitting.
    PhysicsKitClothMesh* CookClothMesh(bool tearable);
    void FillClothDescriptor(PhysicsKitClothDesc& desc, bool tearable);
    // Out-of-range values logged as errors from file: 0..1; 0 and above;
    // above 0 (0 or below becomes 0.00001, the least the kit accepts).
    static float ClampUnit(float value, const char* file);
    static float ClampNonNegative(float value, const char* file);
    static float ClampPositive(float value, const char* file);
    // Sets or clears kit flags on a live kit cloth.
    void SetKitFlag(uint32_t flag, bool on);
    bool IsPausedByCount() const { return m_SleptByPause != 0; }

    PPtr<Mesh> m_Mesh;
    float m_BendingStiffness;
    float m_StretchingStiffness;
    float m_Damping;
    float m_Thickness;
    bool m_UseGravity;
    bool m_SelfCollision;
    Vector3f m_ExternalAcceleration;
    Vector3f m_RandomAcceleration;

    PhysicsKitCloth* m_KitCloth;
    PhysicsKitScene* m_KitScene;
    int m_PauseCount;
    uint8_t m_SleptByPause;
    uint8_t m_SettingsChanged;

    uint32_t m_ProcessedVertexCount, m_KitVertexCount, m_RenderVertexCount;
    uint32_t m_ProcessedIndexCount, m_KitIndexCount, m_RenderIndexCount;
    dynamic_array<Vector3f> m_SimPositions, m_RenderPositions;
    dynamic_array<Vector3f>* m_DrawPositions;
    // Sized to the room; the first m_SimNormalCount count.
    dynamic_array<Vector3f> m_SimNormals, m_RenderNormals;
    uint32_t m_SimNormalCount;
    dynamic_array<Vector3f>* m_DrawNormals;
    dynamic_array<uint16_t> m_SimIndices, m_RenderIndices;
    dynamic_array<uint16_t>* m_DrawIndices;
    dynamic_array<Vector4f> m_RenderTangents;
    dynamic_array<Vector2f> m_RenderUV0, m_RenderUV1;
    dynamic_array<ColorRGBA32> m_RenderColors;
    uint32_t m_KitParentIndexCount;
    dynamic_array<uint16_t> m_ParentIndices;
    dynamic_array<uint16_t> m_WeldRemap;
    uint32_t m_NewResults;
};
} // namespace Orrex

template<class TransferFunction>
void Orrex::Cloth::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_BendingStiffness, "m_BendingStiffness");
    transfer.Transfer(m_StretchingStiffness, "m_StretchingStiffness");
    transfer.Transfer(m_Damping, "m_Damping");
    transfer.Transfer(m_Thickness, "m_Thickness");
    transfer.Transfer(m_UseGravity, "m_UseGravity");
    transfer.Transfer(m_SelfCollision, "m_SelfCollision");
    transfer.Align();
    transfer.Transfer(m_ExternalAcceleration, "m_ExternalAcceleration");
    transfer.Transfer(m_RandomAcceleration, "m_RandomAcceleration");
}
