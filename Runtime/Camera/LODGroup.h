#pragma once
// LODGroup (class 205): levels of detail of one object, each a set of
// renderers with a screen-relative height threshold, finest first. While
// registered, the group holds a record in the LOD selection manager and has
// claimed its renderers, whose scene nodes carry the record index and the
// levels that list them. Main thread only.

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Core/Utilities/dynamic_array.h"

#include <cstdint>
#include <vector>

class Renderer;

struct LODRenderer
{
    PPtr<Renderer> renderer;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(renderer, "renderer");
    }
    static const char* GetTypeString() { return "LODRenderer"; }
};

struct LOD
{
    float screenRelativeHeight = 0.0f;
    std::vector<LODRenderer> renderers;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(screenRelativeHeight, "screenRelativeHeight");
        transfer.Transfer(renderers, "renderers");
    }
    static const char* GetTypeString() { return "LOD"; }
};

class LODGroup : public Orrex::Component
{
public:
    DECLARE_OBJECT_CLASS(LODGroup, Orrex::Component)
    DECLARE_OBJECT_SERIALIZE()

    enum
    {
        kMaximumLODLevels = 8
    };

    LODGroup(MemLabelId label, ObjectCreationMode mode);

    // Creates the selection manager and registers for transform changes.
    static void InitializeClass();
    static void CleanupClass();

    void Reset() override;
    // Three empty levels at 0.6, 0.3 and 0.1.
    void ResetHook() override;
    // At most the first 8 levels.
    void CheckConsistency() override;
    // Registers when the game object is active.
    void PostLoad(int mode) override;
    void Deactivate(int mode) override;

    // With a record when enabled, index 0 when not; claims the renderers.
    void Register();
    // Releases the renderers and the record; index -1 afterwards.
    void Unregister();
    // Unregisters and registers again when registered.
    void Refresh();

    // The record index and the levels (bit i, i < 32) listing the renderer.
    void GetLODInfoForRenderer(const Renderer& renderer, int32_t& index, uint32_t& mask) const;
    // A destroyed renderer: the last entry takes its place.
    void RemoveFromCachedRenderers(Renderer* renderer);

    // -1 unregistered, 0 registered disabled, else the record index.
    int GetLODGroupIndex() const { return m_LODGroupIndex; }
    // The selection manager tells the group its new record index.
    void SetLODGroupIndex(int index);
    // [Units: local units]
    float GetSize() const { return m_Size; }
    void SetSize(float size);
    const Vector3f& GetLocalReferencePoint() const { return m_LocalReferencePoint; }
    void SetLocalReferencePoint(const Vector3f& point);
    bool GetEnabled() const { return m_Enabled; }
    void SetEnabled(bool enabled) { m_Enabled = enabled; }
    float GetScreenRelativeTransitionHeight() const { return m_ScreenRelativeTransitionHeight; }
    void SetScreenRelativeTransitionHeight(float height) { m_ScreenRelativeTransitionHeight = height; }
    std::vector<LOD>& GetLODs() { return m_LODs; }
    const std::vector<LOD>& GetLODs() const { return m_LODs; }
    int GetLODCount() const { return int(m_LODs.size()); }
    // Levels a record holds: the stored ones, at most 8.
    int GetUsableLODCount() const;
    const dynamic_array<Renderer*>& GetCachedRenderers() const { return m_CachedRenderers; }

    // The reference point in world space and the world size (the largest
    // absolute component of the lossy scale times the size).
    Vector3f GetWorldReferencePoint() const;
    float GetWorldSpaceSize() const;

protected:
    ~LODGroup() override;

private:
    static void TransformChangedCallback(Object* receiver, int messageID, const struct MessagePayload& payload);
    void OnTransformChanged(int changeMask);

    Vector3f m_LocalReferencePoint;
    float m_Size;
    std::vector<LOD> m_LODs;
    int32_t m_LODGroupIndex;
    bool m_Enabled;
    float m_ScreenRelativeTransitionHeight;
    dynamic_array<Renderer*> m_CachedRenderers;
};

template<class TransferFunction>
void LODGroup::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_LocalReferencePoint, "m_LocalReferencePoint");
    transfer.Transfer(m_Size, "m_Size");
    transfer.Transfer(m_ScreenRelativeTransitionHeight, "m_ScreenRelativeTransitionHeight");
    transfer.Transfer(m_LODs, "m_LODs");
    transfer.Transfer(m_Enabled, "m_Enabled", 1);
    transfer.Align();
}
