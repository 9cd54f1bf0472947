#pragma once
// HaloManager (class 127, level manager slot 20): one record per halo of
// the scene (Halo components and lights), drawn for every camera as one
// triangle strip of raised discs at render queue 3000. Main thread only.

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/SpriteVertex.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"

#include <cstdint>
#include <vector>

namespace Orrex
{
class Material;
}

struct HaloRecord
{
    Vector3f position;
    ColorRGBA32 color;
    float size;
    int32_t handle;
    uint32_t layerMask;
};
static_assert(sizeof(HaloRecord) == 28, "a halo record is 28 bytes");

class HaloManager : public LevelGameManager, public Renderable
{
public:
    DECLARE_OBJECT_CLASS(HaloManager, LevelGameManager)
    DECLARE_OBJECT_SERIALIZE()

    HaloManager(MemLabelId label, ObjectCreationMode mode);

    static const int kMaxHalos = 3120;
    static const int kVerticesPerHalo = 21;
    static const int kRenderQueue = 3000;

    // Joins the render manager's renderables.
    void PostLoad(int mode) override;

    // The last record's handle + 1, or 1 without records.
    int AddHalo();
    // The first record with the handle; nothing when there is none.
    void UpdateHalo(int handle, const Vector3f& position, ColorRGBA32 color, float size, uint32_t layerMask);
    void DeleteHalo(int handle);
    const std::vector<HaloRecord>& GetRecords() const { return m_Records; }

    void RenderRenderable(const Camera& camera) override;
    // The strip for a camera's world-to-camera matrix and culling mask:
    // 21 vertices for each of the first 3120 halos it sees; returns how
    // many halos were written.
    int WriteHalos(const Matrix4x4f& worldToCamera, uint32_t cullingMask, SpriteVertex* out) const;

    // Made once per run from "Internal-Halo.shader" at the first draw with
    // halos; null without it.
    static Orrex::Material* GetHaloMaterial();

protected:
    ~HaloManager() override;

private:
    std::vector<HaloRecord> m_Records;
};

template<class TransferFunction>
void HaloManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

// The current scene's halo manager; null without one.
HaloManager* GetHaloManagerPtr();
