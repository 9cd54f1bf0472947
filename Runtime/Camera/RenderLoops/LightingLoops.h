#pragma once
// The forward loop (rendering path 1) and the vertex-lit loop: each takes
// one list of render objects, picks the shader's pass set per object,
// selects its lights, expands it into pass entries, sorts them and draws
// them, setting up lights and lightmaps only when the state differs from
// the previous entry and queueing entries of equal state into one batch.
// The render manager's renderables draw between the queues. Main thread.

#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/GfxDevice/DrawBatchQueue.h"
#include "Runtime/Shaders/PropertySheetOverrides.h"
#include "Runtime/Core/Utilities/MemoryBlock.h"

struct LightingObjectData
{
    float invScale;
    float lodFade;
    int32_t lightBlockOffset;
    int32_t subShaderIndex; // -1: not drawn
};

struct LightingPassEntry
{
    int32_t objectIndex;
    uint32_t key;
};

// Pass-key bits of the forward loop.
enum
{
    kForwardKeyFirstPass = 1u << 24,
    kForwardKeyMultiPass = 1u << 25,
    kVertexKeyFirstPass = 1u << 16,
    kVertexKeyMultiPass = 1u << 17,
};

// Whether a pass of this light mode draws (the pass filter of both loops).
bool PassIsUsed(uint8_t qualityPassOptions, uint32_t requirementMask, int lightMode, bool lightmapped,
                bool rgbmLightmapPasses, bool vertexLitSubShader, bool hasPixelLights);
bool VertexPassIsUsed(uint8_t qualityPassOptions, uint32_t requirementMask, int lightMode, bool lightmapped,
                      bool rgbmLightmapPasses);

// What both loops keep between the build and the draw of one run.
class LightingLoopBase
{
public:
    const dynamic_array<LightingPassEntry>& GetPasses() const { return m_Passes; }
    const MemoryBlock& GetLightBlocks() const { return m_LightBlocks; }
    const dynamic_array<LightingObjectData>& GetObjectData() const { return m_ObjectData; }

protected:
    LightingLoopBase();
    // Empties the arrays and rewinds the blocks for a new run.
    void BeginRun(RenderLoop& context, const RenderObjects& objects);
    // After an entry: a renderer's property block leaves its material's
    // sheet once its batch has drawn.
    void RestoreCustomProperties();

    RenderLoop* m_Context;
    const RenderObjects* m_Objects;
    dynamic_array<LightingObjectData> m_ObjectData;
    MemoryBlock m_LightBlocks;
    MemoryBlock m_ScratchBlock;
    dynamic_array<LightingPassEntry> m_Passes;
    DrawBatchQueue m_Batch;
    // A renderer's property block in its material's sheet while its pass draws.
    PropertySheetOverrides m_CustomOverrides;
};

class ForwardLightingLoop : public LightingLoopBase
{
public:
    void Run(RenderLoop& context, const RenderObjects& objects, bool opaquePass, bool linearColorSpace);
};

class VertexLightingLoop : public LightingLoopBase
{
public:
    VertexLightingLoop();
    void Run(RenderLoop& context, const RenderObjects& objects, bool opaquePass, bool linearColorSpace);
};

// The device's RGBM-lightmap-pass flag, read only with more than two units.
bool UseRGBMLightmapPasses();
