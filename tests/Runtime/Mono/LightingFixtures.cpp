/*
 * Lets managed tests read, and in places set, lighting state held by native objects: fog, flare
 * records, line renderers, LOD groups, lights, portals and screen requests. The bindings resolve a
 * managed wrapper to its native object, then return a value or fill an output argument.
 * RegisterLightingFixtureBindings ties them to managed names. The flare record queries share
 * FlareRecordOf, which follows a component's handle to the manager's record. Where a record or
 * manager is missing, the queries return a marker value, while a bad line point index raises an
 * exception.
 */
#include "LightingFixtures.h"

#include "Runtime/Camera/Flare/Flare.h"
#include "Runtime/Camera/Flare/FlareManager.h"
#include "Runtime/Camera/Flare/LensFlare.h"
#include "Runtime/Camera/LODGroup.h"
#include "Runtime/Camera/LODSelectionManager.h"
#include "Runtime/Camera/LightProbes.h"
#include "Runtime/Camera/OcclusionPortal.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/LineRenderers/LineRenderer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Settings/ScreenManager.h"
#include "Runtime/Mono/BindingConversions.h"
#include "Runtime/Mono/BindingForwards.h"
#include "Runtime/Mono/BindingFrame.h"
#include "Runtime/Mono/InternalCallRegistration.h"
#include "Runtime/Mono/ManagedWrappers.h"
#include "Runtime/Shaders/GlobalFogMode.h"

#include "LightProbeFixtures.h"

namespace
{
int ActiveFogMode()
{
    return GetGlobalFogMode();
}

void SetActiveFogMode(int mode)
{
    SetGlobalFogMode(mode);
}

// Fog start, end and density as x, y, z, and the fog colour, as the device holds them.
void GetDeviceFog(Vector4f* distances, ColorRGBAf* color)
{
    // Read from the device's shader parameters and not from the fog mode or scene settings. Start,
    // end and density each sit in the x of their own vector; they are packed into one here, with w
    // left at 0.
    const BuiltinShaderParamValues& params = GetGfxDevice().GetBuiltinParamValues();
    *distances = Vector4f(params.GetVectorParam(kShaderVecFogStart).x, params.GetVectorParam(kShaderVecFogEnd).x,
                          params.GetVectorParam(kShaderVecFogDensity).x, 0.0f);
    const Vector4f& fog = params.GetVectorParam(kShaderVecFogColor);
    *color = ColorRGBAf(fog.x, fog.y, fog.z, fog.w);
}

MonoObject* NewFlare()
{
    Flare* flare = static_cast<Flare*>(Object::CreateByClassID(ClassID::Flare, 0, kMemBaseObject, kCreateObjectDefault));
    // Runs before the wrapper is made, so script never holds a flare that has not been through
    // Reset.
    flare->Reset();
    return GetOrCreateManagedWrapper(flare);
}

// The flare-manager record of a light or lens flare; null while it has none.
const FlareRecord* FlareRecordOf(MonoObject* component)
{
    // A component that converts to neither type leaves this at -1, which the range check below
    // turns into null.
    int handle = -1;
    if (const Light* light = ConvertWrapper<Light>(component))
        handle = light->GetFlareHandle();
    else if (const LensFlare* lensFlare = ConvertWrapper<LensFlare>(component))
        handle = lensFlare->GetHandle();
    const std::vector<FlareRecord>& records = GetFlareManager().GetRecords();
    // The range tests must come before the lookup. With three records, handles 0 to 2 are looked
    // up and 3 gives null; a slot that exists but is not in use counts as no record too.
    if (handle < 0 || handle >= int(records.size()) || !records[handle].inUse)
        return nullptr;
    // Points into the manager's own vector, so it may dangle once records are added or removed.
    // The callers read one field at once and do not keep it.
    return &records[handle];
}

// The record's flare instance ID; -1 while there is no record.
int FlareRecordFlare(MonoObject* component)
{
    const FlareRecord* record = FlareRecordOf(component);
    return record != nullptr ? record->flareInstanceID : -1;
}

float FlareRecordBrightness(MonoObject* component)
{
    const FlareRecord* record = FlareRecordOf(component);
    // The -1 stands for a missing record, so a test can tell it from a brightness of 0.
    return record != nullptr ? record->brightness : -1.0f;
}

int FlareRecordLayers(MonoObject* component)
{
    const FlareRecord* record = FlareRecordOf(component);
    // A missing record gives 0 here, not -1, because a mask with all 32 bits set would itself turn
    // into -1 as an int. A record with an empty mask also gives 0; FlareRecordFlare helps to tell
    // them apart.
    return record != nullptr ? int(record->layerMask) : 0;
}

void GetFlareRecordColor(MonoObject* component, ColorRGBAf* color)
{
    // Without a record all four channels are -1, which cannot be mistaken for black or for a fully
    // transparent colour.
    const FlareRecord* record = FlareRecordOf(component);
    *color = record != nullptr ? record->color : ColorRGBAf(-1.0f, -1.0f, -1.0f, -1.0f);
}

int LineVertexCount(MonoObject* line)
{
    return ResolveInstance<LineRenderer>(line).GetVertexCount();
}

void GetLinePosition(MonoObject* line, int index, Vector3f* position)
{
    const LineRenderer& renderer = ResolveInstance<LineRenderer>(line);
    // Point indices run from 0 to the count minus 1: with three points, 2 is read and 3 raises
    // before GetPosition is reached.
    if (index < 0 || index >= renderer.GetVertexCount())
        RaiseOrrexException("no point %d", index);
    *position = renderer.GetPosition(index);
}

// The two colours as stored, end = false for the start.
void GetLineColor(MonoObject* line, MonoBoolean end, ColorRGBA32* color)
{
    const LineParameters& parameters = ResolveInstance<LineRenderer>(line).GetParameters();
    *color = end != 0 ? parameters.m_EndColor : parameters.m_StartColor;
}

// The renderer's bounds or transform were marked changed since they were last computed.
MonoBoolean BoundsChanged(MonoObject* renderer)
{
    return ResolveInstance<Renderer>(renderer).IsTransformOrBoundsDirty();
}

MonoBoolean InScene(MonoObject* renderer)
{
    // A scene handle of -1 marks a renderer that is not in a scene; 0 counts as a real handle.
    return ResolveInstance<Renderer>(renderer).GetSceneHandle() != -1;
}

MonoBoolean DeviceLightValid(MonoObject* light)
{
    return ResolveInstance<Light>(light).IsDeviceLightValid();
}

float LODBias()
{
    // Uses the pointer getter so that a missing manager can be reported as -1.
    const LODSelectionManager* manager = GetLODSelectionManagerPtr();
    return manager != nullptr ? manager->GetLODBias() : -1.0f;
}

MonoBoolean ResolutionRequested()
{
    // A missing screen manager reads as no request; the order of the test keeps the null pointer
    // from being used.
    const ScreenManager* screen = GetScreenManagerPtr();
    return screen != nullptr && screen->HasResolutionRequest();
}
// Four probes at the corners of a tetrahedron, coefficient k of probe p
// being p * 100 + k, with the hull's outer cells.
MonoObject* NewScriptLightProbes()
{
    // The leading :: selects the helper at global scope. Script sees this binding under that same
    // name, NewLightProbes, and not under the native function's name.
    return ManagedWrapperOf(&::NewLightProbes(MakeTetrahedronFixture(SweepKind::kCubic), "Script probes"));
}

// Levels without renderers at the heights replace the group's; a
// registered group is refreshed.
void SetLODLevels(MonoObject* group, MonoArray* screenRelativeHeights)
{
    LODGroup& target = ResolveInstance<LODGroup>(group);
    const float* heights = ArrayElements<float>(screenRelativeHeights);
    // Emptied first so the new levels replace the old ones; an empty height array leaves the group
    // without levels.
    target.GetLODs().clear();
    for (int i = 0; i < ArrayLength(screenRelativeHeights); ++i)
    {
        LOD level;
        // Only the height is set; the other fields keep what LOD's default construction gives
        // them.
        level.screenRelativeHeight = heights[i];
        target.GetLODs().push_back(level);
    }
    // Comes after the loop so that the refresh works from the complete list of levels.
    target.Refresh();
}

// The switch distance of the first level in the group's record of the LOD
// manager; -1 while the group has no record.
float LODRecordDistance(MonoObject* group)
{
    const LODGroup& target = ResolveInstance<LODGroup>(group);
    const int index = target.GetLODGroupIndex();
    // Index 0 counts as unregistered, so usable indices start at 1. With a record count of 3,
    // indices 1 and 2 are read, while 0 and 3 give -1.
    if (index <= 0 || index >= GetLODSelectionManager().GetRecordCount())
        return -1.0f;
    return GetLODSelectionManager().GetRecord(index).switchDistances[0];
}

int PortalIndex(MonoObject* portal)
{
    return ResolveInstance<OcclusionPortal>(portal).GetPortalIndex();
}
} // namespace

// Each entry pairs a managed name with a native function whose signature BindingEntry takes from
// the pointer, so a changed parameter list here needs the same change in the managed declaration.
void RegisterLightingFixtureBindings()
{
    RegisterInternalCall("OrrexTesting.LightingFixtures::ActiveFogMode", BindingEntry<&ActiveFogMode>());
    RegisterInternalCall("OrrexTesting.LightingFixtures::SetActiveFogMode", BindingEntry<&SetActiveFogMode>());
    RegisterInternalCall("OrrexTesting.LightingFixtures::GetDeviceFog", BindingEntry<&GetDeviceFog>());
    RegisterInternalCall("OrrexTesting.LightingFixtures::NewFlare", BindingEntry<&NewFlare>());
    RegisterInternalCall("OrrexTesting.LightingFixtures::FlareRecordFlare", BindingEntry<&FlareRecordFlare>());
    RegisterInternalCall("OrrexTesting.LightingFixtures::FlareRecordBrightness", BindingEntry<&FlareRecordBrightness>());
    RegisterInternalCall("OrrexTesting.LightingFixtures::FlareRecordLayers", BindingEntry<&FlareRecordLayers>());
    RegisterInternalCall("OrrexTesting.LightingFixtures::GetFlareRecordColor", BindingEntry<&GetFlareRecordColor>());
    RegisterInternalCall("OrrexTesting.LightingFixtures::LineVertexCount", BindingEntry<&LineVertexCount>());
    RegisterInternalCall("OrrexTesting.LightingFixtures::GetLinePosition", BindingEntry<&GetLinePosition>());
    RegisterInternalCall("OrrexTesting.LightingFixtures::GetLineColor", BindingEntry<&GetLineColor>());
    RegisterInternalCall("OrrexTesting.LightingFixtures::BoundsChanged", BindingEntry<&BoundsChanged>());
    RegisterInternalCall("OrrexTesting.LightingFixtures::InScene", BindingEntry<&InScene>());
    RegisterInternalCall("OrrexTesting.LightingFixtures::DeviceLightValid", BindingEntry<&DeviceLightValid>());
    RegisterInternalCall("OrrexTesting.LightingFixtures::LODBias", BindingEntry<&LODBias>());
    RegisterInternalCall("OrrexTesting.LightingFixtures::NewLightProbes", BindingEntry<&NewScriptLightProbes>());
    RegisterInternalCall("OrrexTesting.LightingFixtures::SetLODLevels", BindingEntry<&SetLODLevels>());
    RegisterInternalCall("OrrexTesting.LightingFixtures::LODRecordDistance", BindingEntry<&LODRecordDistance>());
    RegisterInternalCall("OrrexTesting.LightingFixtures::PortalIndex", BindingEntry<&PortalIndex>());
    RegisterInternalCall("OrrexTesting.LightingFixtures::ResolutionRequested", BindingEntry<&ResolutionRequested>());
}
