#pragma once
// The process-wide lens-flare manager: one record per registered flare
// (LensFlare components and lights), one fade per record for every camera
// with a FlareLayer. Each camera's fades move towards the visibility of its
// flares while it renders; a ray through the physics manager's ray test
// hides what is behind colliders. Made on first use and kept for the run.
// Main thread only.

#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector3.h"

#include <cstdint>
#include <map>
#include <vector>

class Camera;
class Flare;
namespace Orrex
{
class Material;
}

struct FlareRecord
{
    ColorRGBAf color;
    // A direction for directional flares.
    Vector3f position;
    int flareInstanceID;
    uint32_t layerMask;
    uint32_t ignoreMask;
    float brightness;
    uint8_t directional;
    uint8_t inUse;
};
static_assert(sizeof(FlareRecord) == 48, "a flare record is 48 bytes");

class FlareManager
{
public:
    FlareManager();

    // The first free record, or a new one; its fade is 0 for every camera.
    int AddFlare();
    // Out-of-range handles do nothing. A null flare stores 0.
    void UpdateFlare(int handle, const Flare* flare, const Vector3f& position, bool directional, float brightness,
                     const ColorRGBAf& color, uint32_t layerMask, uint32_t ignoreMask);
    // The record and its fades stay, to be reused.
    void DeleteFlare(int handle);

    // A cleared list of fades, one 0 per record.
    void AddCamera(const Camera& camera);
    // By the camera's instance ID: the camera may be gone already when its
    // game object is destroyed.
    void RemoveCamera(int cameraInstanceID);

    // The fade step for the render manager's current camera.
    void Update();
    // Update, then the flares of the current camera.
    void RenderFlares();

    const std::vector<FlareRecord>& GetRecords() const { return m_Records; }
    size_t GetCameraCount() const { return m_Fades.size(); }
    // Null for a camera without fades.
    const std::vector<float>* GetFades(const Camera& camera) const;
    // The material from "Internal-Flare.shader", made on first use; null
    // without the shader.
    Orrex::Material* GetMaterial();

private:
    void UpdateFades(const Camera& camera, std::vector<float>& fades);
    float TargetVisibility(const Camera& camera, const FlareRecord& record) const;

    std::vector<FlareRecord> m_Records;
    // By the camera's instance ID.
    std::map<int, std::vector<float>> m_Fades;
    int m_MaterialInstanceID;
};

FlareManager& GetFlareManager();
