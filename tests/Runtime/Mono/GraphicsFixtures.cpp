/*
 * Gives managed tests a view of what the recording graphics device received, plus some rendering
 * state held in native objects. The functions in the anonymous namespace do the work, and
 * RegisterGraphicsFixtureBindings ties them to managed names. Device queries go through Recorder,
 * which raises an exception when the current device is of another type. Results with several rows
 * come back as one string with a line per row. Recorded calls, kept chunks, queued draws and
 * capability flags stay in place between calls, so earlier drawing shows up in later queries until
 * one of the clearing bindings runs.
 */
#include "GraphicsFixtures.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Camera/Scene.h"
#include "Runtime/Camera/SpriteVertex.h"
#include "Runtime/Export/graphics/ScreenReadPermission.h"
#include "Runtime/Export/graphics/ScriptPropertyBlock.h"
#include "Runtime/Export/graphics/ScriptSetPass.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Texture/TextureSettings.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Mono/BindingConversions.h"
#include "Runtime/Mono/BindingFrame.h"
#include "Runtime/Mono/InternalCallRegistration.h"
#include "Runtime/Mono/ManagedStrings.h"
#include "Runtime/Mono/ManagedWrappers.h"
#include "Runtime/ShaderAssets/Shader.h"
#include "Runtime/Shaders/ShaderKeywords.h"

#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>

namespace
{
RecordingGfxDevice& Recorder()
{
    // The pointer form of the cast yields null both for a device of another type and for a null
    // device pointer, so one check covers the two.
    RecordingGfxDevice* device = dynamic_cast<RecordingGfxDevice*>(GetGfxDevicePtr());
    if (device == nullptr)
        RaiseOrrexException("GraphicsFixtures need the recording device: run the tests with --bundle");
    // The dereference relies on the raise above leaving the function.
    return *device;
}

int DeviceCallCount(MonoString* name)
{
    return Recorder().CountCalls(ManagedStringToUtf8(name).c_str());
}

// The arguments of the operation's last recorded call; "" when there was none.
MonoString* LastDeviceCall(MonoString* name)
{
    // Converted once, ahead of the loop, because the recorded names are native strings.
    const std::string wanted = ManagedStringToUtf8(name);
    const std::vector<RecordedGfxCall>& calls = Recorder().GetCalls();
    // Walks from the newest call backwards, so the first match is the latest. After A(1), B(2),
    // A(3), asking for A gives the arguments of the third call.
    for (auto call = calls.rbegin(); call != calls.rend(); ++call)
        if (call->name == wanted)
            return NewManagedString(call->arguments.c_str());
    return NewManagedString("");
}

void ClearDeviceCalls()
{
    Recorder().ClearCalls();
}

// What the OpenGL ES 2.0 device reports for render textures and cube maps;
// the recording device's surfaces are records.
void EnableRenderTextures()
{
    // Called for its check alone: with another device it raises here, before a capability flag has
    // changed.
    Recorder();
    // These flags are global and nothing here puts them back, so they outlast the call.
    gGraphicsCaps.hasRenderToTexture = true;
    gGraphicsCaps.hasRenderToCubemap = true;
    gGraphicsCaps.hasCubeMapTextures = true;
    // Only this format is switched on; the entries of other formats keep their values.
    gGraphicsCaps.supportsRenderTextureFormat[kRTFormatARGB32] = true;
}

// Image effects also want render textures of any size.
void EnableImageEffects()
{
    EnableRenderTextures();
    // The NPOT mode is overwritten, while the size limit is only ever raised: 1024 becomes 2048,
    // but 4096 stays.
    gGraphicsCaps.npot = kNPOTRestricted;
    if (gGraphicsCaps.maxRenderTextureSize < 2048)
        gGraphicsCaps.maxRenderTextureSize = 2048;
}

int MinAnisotropy()
{
    return GetUserMinAniso();
}

int MaxAnisotropy()
{
    return GetUserMaxAniso();
}

void SetScreenRead(MonoBoolean allowed)
{
    SetScreenReadAllowed(allowed != 0);
}

void SetDeviceMatrices(Matrix4x4f* world, Matrix4x4f* view)
{
    // Setting the view resets the world matrix, as on the GL devices.
    GfxDevice& device = Recorder();
    // Swapping these two calls would leave the device with a reset world matrix instead of the one
    // passed in.
    device.SetViewMatrix(*view);
    device.SetWorldMatrix(*world);
}

void GetDeviceMatrices(Matrix4x4f* world, Matrix4x4f* view)
{
    const GfxDevice& device = Recorder();
    *world = device.GetWorldMatrix();
    *view = device.GetViewMatrix();
}

void GetDeviceProjection(Matrix4x4f* projection)
{
    *projection = Recorder().GetProjectionMatrix();
}

int64_t ShaderKeywordMask()
{
    // Handed over as a signed integer, so a mask with bit 63 set reads as negative in script;
    // compare bits, not magnitude.
    return int64_t(GetShaderKeywordSet());
}

MonoObject* ScriptSetPassShader()
{
    return ManagedWrapperOf(GetScriptSetPassShader());
}

// Overwrites the record with a null shader reference, so ScriptSetPassShader stops reporting the
// shader of an earlier pass.
void ForgetScriptSetPass()
{
    RecordScriptSetPass(PPtr<Shader>(), nullptr);
}

int LivePropertyBlocks()
{
    return CountLiveScriptPropertyBlocks();
}

// Scripts only set the subset a material draws; -1 past the materials.
int SubsetIndex(MonoObject* renderer, int index)
{
    Renderer& target = ResolveInstance<Renderer>(renderer);
    // Checked before GetSubsetIndex sees the index: with two materials, 0 and 1 go through, while
    // -1 and 2 give -1.
    if (index < 0 || index >= target.GetMaterialCount())
        return -1;
    return target.GetSubsetIndex(index);
}
// Keeping the dynamic buffer's chunks starts from none.
void KeepChunks(MonoBoolean keep)
{
    // Dropped whichever way the flag goes, so switching keeping off also empties what
    // LastChunkSpriteVertices reads.
    Recorder().ClearChunks();
    Recorder().SetKeepChunks(keep != 0);
}

// The last kept chunk read as sprite vertices (the GUI's), one line each:
// "x y z r g b a u v"; "" without a chunk.
MonoString* LastChunkSpriteVertices()
{
    const std::vector<RecordingGfxDevice::RecordedChunk>& chunks = Recorder().GetChunks();
    std::ostringstream text;
    if (!chunks.empty())
    {
        const std::vector<uint8_t>& bytes = chunks.back().vertices;
        // Advances by whole vertices and stops once fewer bytes than one vertex remain. If a
        // vertex took 24 bytes, 50 bytes would give two lines, at offsets 0 and 24, and the last 2
        // bytes would be ignored.
        for (size_t offset = 0; offset + sizeof(SpriteVertex) <= bytes.size(); offset += sizeof(SpriteVertex))
        {
            SpriteVertex vertex;
            // Copied out because a byte buffer holds no SpriteVertex objects; reading it through a
            // cast pointer would break the language's aliasing rules.
            std::memcpy(&vertex, bytes.data() + offset, sizeof(vertex));
            // The int casts make the channels print as numbers; a byte-sized channel would go into
            // the stream as a character.
            text << (offset > 0 ? "\n" : "") << vertex.position.x << " " << vertex.position.y << " "
                 << vertex.position.z << " " << int(vertex.color.r) << " " << int(vertex.color.g) << " "
                 << int(vertex.color.b) << " " << int(vertex.color.a) << " " << vertex.uv.x << " " << vertex.uv.y;
        }
    }
    return NewManagedString(text.str().c_str());
}

// Chooses the list for both QueuedDraws and ClearQueuedDraws, so they treat a null camera alike.
// The result is null only when no camera is given and there is no scene, and both callers test for
// that.
IntermediateRenderers* QueuedList(MonoObject* camera)
{
    if (camera != nullptr)
        return &ResolveInstance<Camera>(camera).GetIntermediateRenderers();
    Orrex::Scene* scene = Orrex::GetScenePtr();
    return scene != nullptr ? &scene->GetIntermediateRenderers() : nullptr;
}

// One line per queued draw of the camera's list (the scene's for null):
// "mesh M material T layer L submesh S cast C receive R at X Y Z values V...",
// IDs as instance IDs, the values those of the renderer's property block.
MonoString* QueuedDraws(MonoObject* camera)
{
    std::ostringstream text;
    IntermediateRenderers* list = QueuedList(camera);
    // The null test sits in the loop condition, so without a scene the loop never starts and the
    // text stays empty.
    for (size_t i = 0; list != nullptr && i < list->size(); ++i)
    {
        IntermediateRenderer& renderer = *(*list)[i];
        // The translation is in column 3, so rows 0 to 2 of that column give the printed position.
        const Matrix4x4f& matrix = renderer.GetTransformInfo().worldMatrix;
        // A renderer without a mesh prints 0 as its mesh ID. Only the material at index 0 is
        // reported.
        text << (i > 0 ? "\n" : "") << "mesh " << (renderer.GetMesh() != nullptr ? renderer.GetMesh()->GetInstanceID() : 0)
             << " material " << renderer.GetMaterial(0).GetInstanceID() << " layer " << renderer.GetLayer()
             << " submesh " << renderer.GetSubMeshIndex() << " cast " << renderer.GetCastShadows() << " receive "
             << renderer.GetReceiveShadows() << " at " << matrix.Get(0, 3) << " " << matrix.Get(1, 3) << " "
             << matrix.Get(2, 3) << " values";
        // Without a property block the line ends at "values". Otherwise each property prints rows
        // * cols * count numbers: a 4 by 4 matrix property with count 2 adds 32.
        if (const MaterialPropertyBlock* block = renderer.GetCustomProperties())
            for (const MaterialPropertyBlock::Property& property : block->GetProperties())
                for (int v = 0; v < property.rows * property.cols * property.count; ++v)
                    text << " " << block->GetValues(property)[v];
    }
    return NewManagedString(text.str().c_str());
}

// The camera's image effects in running order, one line each: "opaque" or
// "final", the component's instance ID and its LDR flag (0 or 1).
MonoString* ImageEffects(MonoObject* camera)
{
    std::ostringstream text;
    const ImageFilters* filters = ResolveInstance<Camera>(camera).GetImageFilters();
    if (filters != nullptr)
    {
        // Index 0 and index 1 must mean the same stage in this array and the next, since one loop
        // variable reads both.
        const char* stages[2] = {"opaque", "final"};
        const std::vector<ImageFilter>* lists[2] = {&filters->GetAfterOpaque(), &filters->GetAfterEverything()};
        // Spans both stages, because a position within one list cannot tell whether a line has
        // been written. With no opaque effects and two final ones, only the second gets a newline
        // in front.
        bool first = true;
        for (int stage = 0; stage < 2; ++stage)
            for (const ImageFilter& filter : *lists[stage])
            {
                text << (first ? "" : "\n") << stages[stage] << " " << filter.component->GetInstanceID() << " "
                     << filter.transformsToLDR;
                first = false;
            }
    }
    return NewManagedString(text.str().c_str());
}

void ClearQueuedDraws(MonoObject* camera)
{
    // Does nothing when there is no camera and no scene.
    if (IntermediateRenderers* list = QueuedList(camera))
        ClearIntermediateRenderers(*list);
}
} // namespace

// The strings are the only link to the managed declarations, so a method renamed on one side alone
// still compiles here but is left unbound.
void RegisterGraphicsFixtureBindings()
{
    RegisterInternalCall("OrrexTesting.GraphicsFixtures::DeviceCallCount", BindingEntry<&DeviceCallCount>());
    RegisterInternalCall("OrrexTesting.GraphicsFixtures::LastDeviceCall", BindingEntry<&LastDeviceCall>());
    RegisterInternalCall("OrrexTesting.GraphicsFixtures::ClearDeviceCalls", BindingEntry<&ClearDeviceCalls>());
    RegisterInternalCall("OrrexTesting.GraphicsFixtures::EnableRenderTextures", BindingEntry<&EnableRenderTextures>());
    RegisterInternalCall("OrrexTesting.GraphicsFixtures::EnableImageEffects", BindingEntry<&EnableImageEffects>());
    RegisterInternalCall("OrrexTesting.GraphicsFixtures::MinAnisotropy", BindingEntry<&MinAnisotropy>());
    RegisterInternalCall("OrrexTesting.GraphicsFixtures::MaxAnisotropy", BindingEntry<&MaxAnisotropy>());
    // The native function has a shorter name than its binding because SetScreenReadAllowed is the
    // engine function it forwards to.
    RegisterInternalCall("OrrexTesting.GraphicsFixtures::SetScreenReadAllowed", BindingEntry<&SetScreenRead>());
    RegisterInternalCall("OrrexTesting.GraphicsFixtures::SetDeviceMatrices", BindingEntry<&SetDeviceMatrices>());
    RegisterInternalCall("OrrexTesting.GraphicsFixtures::GetDeviceMatrices", BindingEntry<&GetDeviceMatrices>());
    RegisterInternalCall("OrrexTesting.GraphicsFixtures::GetDeviceProjection", BindingEntry<&GetDeviceProjection>());
    RegisterInternalCall("OrrexTesting.GraphicsFixtures::ShaderKeywordMask", BindingEntry<&ShaderKeywordMask>());
    RegisterInternalCall("OrrexTesting.GraphicsFixtures::ScriptSetPassShader", BindingEntry<&ScriptSetPassShader>());
    RegisterInternalCall("OrrexTesting.GraphicsFixtures::ForgetScriptSetPass", BindingEntry<&ForgetScriptSetPass>());
    RegisterInternalCall("OrrexTesting.GraphicsFixtures::LivePropertyBlocks", BindingEntry<&LivePropertyBlocks>());
    RegisterInternalCall("OrrexTesting.GraphicsFixtures::SubsetIndex", BindingEntry<&SubsetIndex>());
    RegisterInternalCall("OrrexTesting.GraphicsFixtures::KeepChunks", BindingEntry<&KeepChunks>());
    RegisterInternalCall("OrrexTesting.GraphicsFixtures::LastChunkSpriteVertices", BindingEntry<&LastChunkSpriteVertices>());
    RegisterInternalCall("OrrexTesting.GraphicsFixtures::ImageEffects", BindingEntry<&ImageEffects>());
    RegisterInternalCall("OrrexTesting.GraphicsFixtures::QueuedDraws", BindingEntry<&QueuedDraws>());
    RegisterInternalCall("OrrexTesting.GraphicsFixtures::ClearQueuedDraws", BindingEntry<&ClearQueuedDraws>());
}
