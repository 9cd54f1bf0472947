// Bindings of OrrexEngine.LightmapSettings and OrrexEngine.LightProbes that
// do more than forward: the lightmap list as LightmapData objects, the probe
// arrays and the checked coefficient arrays.
#include "Runtime/Camera/LightProbes.h"
#include "Runtime/Camera/LightmapSettings.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Export/graphics/ValueArrays.h"
#include "Runtime/Texture/Texture2D.h"
#include "Runtime/Mono/BindingConversions.h"
#include "Runtime/Mono/BindingForwards.h"
#include "Runtime/Mono/BindingRaise.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/ManagedWrappers.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"

#include <cstring>
#include <vector>

namespace
{
// The 9*3 of the error messages below. It converts between probes and floats: 4 probes take 108
// floats.
const int kCoefficientsPerProbe = 27;

// The main (far) lightmap is the first field, the indirect (near) one the second.
MonoClassField* LightmapField(MonoClass* klass, bool indirect)
{
    return mono_class_get_field_from_name(klass, indirect ? "m_IndirectLightmap" : "m_Lightmap");
}

// A missing field, a null reference and a destroyed texture all end as ID 0.
int TextureIDOfField(MonoObject* data, MonoClassField* field)
{
    // Starts as null because a missing field skips the read and leaves it as it is.
    MonoObject* texture = nullptr;
    if (field != nullptr)
        mono_field_get_value(data, field, &texture);
    Texture2D* resolved = ConvertWrapper<Texture2D>(texture);
    return resolved != nullptr ? resolved->GetInstanceID() : 0;
}

// The copy is skipped for a count of 0, when the source pointer may be null, which memcpy does not
// allow even for zero bytes.
MonoArray* NewVector3Array(const Vector3f* values, size_t count)
{
    MonoArray* array = NewValueTypeArray(GetMonoManager().GetCommonClasses().vector3, count);
    if (count != 0)
        std::memcpy(ValueArrayElements<Vector3f>(array), values, count * sizeof(Vector3f));
    return array;
}
} // namespace

// Gives null if the LightmapData class is not found, but an empty array if there are no settings.
MonoArray* OrrexEngine_LightmapSettings_get_lightmaps()
{
    MonoClass* klass = GetMonoManager().FindEngineClassByName("LightmapData");
    if (klass == nullptr)
        return nullptr;
    LightmapSettings* settings = GetLightmapSettingsPtr();
    // The count of 0 for missing settings also keeps the loop below from dereferencing the null
    // pointer.
    const size_t count = settings != nullptr ? settings->GetLightmaps().size() : 0;
    MonoArray* result = mono_array_new(mono_domain_get(), klass, count);
    // Looked up once, since all the new elements share this class. Either field may be null, and
    // that half of each element is then left unset.
    MonoClassField* main = LightmapField(klass, false);
    MonoClassField* indirect = LightmapField(klass, true);
    for (size_t i = 0; i < count; ++i)
    {
        const LightmapData& pair = settings->GetLightmaps()[i];
        MonoObject* data = mono_object_new(mono_domain_get(), klass);
        // mono_object_new just allocates; this call runs the default constructor.
        mono_runtime_object_init(data);
        // For a reference field Mono takes the object pointer itself as the value, whereas
        // mono_field_get_value above needs the address of a variable.
        if (main != nullptr)
            mono_field_set_value(data, main, ManagedWrapperOf(static_cast<Texture2D*>(pair.m_Lightmap)));
        if (indirect != nullptr)
            mono_field_set_value(data, indirect, ManagedWrapperOf(static_cast<Texture2D*>(pair.m_IndirectLightmap)));
        // Stores through Mono's reference setter, which tells the garbage collector about the
        // write; a plain assignment would not.
        mono_array_setref(result, i, data);
    }
    return result;
}

// Textures resolve without raising: a missing one is stored as 0. A null
// element stores the pair (0, 0); a null array an empty list.
void OrrexEngine_LightmapSettings_set_lightmaps(MonoArray* value)
{
    LightmapSettings* settings = GetLightmapSettingsPtr();
    if (settings == nullptr)
        return;
    const int count = ArrayLength(value);
    MonoObject** elements = ArrayElements<MonoObject*>(value);
    // Sized up front, so element i of the script's array stays entry i even when a null element
    // before it is skipped.
    std::vector<LightmapData> pairs(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
    {
        MonoObject* data = elements[i];
        if (data == nullptr)
            continue;
        // The class comes from the element itself, so the fields are looked up anew for each one.
        MonoClass* klass = mono_object_get_class(data);
        pairs[size_t(i)].m_Lightmap = PPtr<Texture2D>(TextureIDOfField(data, LightmapField(klass, false)));
        pairs[size_t(i)].m_IndirectLightmap = PPtr<Texture2D>(TextureIDOfField(data, LightmapField(klass, true)));
    }
    // The new list replaces the old one in a single call, after every element has been read.
    settings->SetLightmaps(pairs);
}

MonoArray* OrrexEngine_LightProbes_get_positions(MonoObject* self)
{
    const LightProbes& probes = ResolveInstance<LightProbes>(self);
    return NewVector3Array(probes.GetPositions().data(), probes.GetPositions().size());
}

MonoArray* OrrexEngine_LightProbes_get_coefficients(MonoObject* self)
{
    const LightProbes& probes = ResolveInstance<LightProbes>(self);
    // The native list counts probes, not floats: 2 probes give 54 floats, or 216 bytes. The raw
    // copy below relies on each native entry being exactly 27 packed floats.
    const size_t floats = probes.GetCoefficients().size() * kCoefficientsPerProbe;
    MonoArray* array = NewValueTypeArray(GetMonoManager().GetCommonClasses().single, floats);
    if (floats != 0)
        std::memcpy(ValueArrayElements<float>(array), probes.GetCoefficients().data(), floats * sizeof(float));
    return array;
}

void OrrexEngine_LightProbes_set_coefficients(MonoObject* self, MonoArray* value)
{
    const int count = ArrayLength(value);
    LightProbes& probes = ResolveInstance<LightProbes>(self);
    // The length must match exactly, so a script can change the values but not the number of
    // probes; 3 probes need 81 floats.
    if (count != probes.GetProbeCount() * kCoefficientsPerProbe)
        RaiseArgumentException("Coefficients array must have probeCount*9*3 elements");
    probes.SetCoefficients(ArrayElements<float>(value), count);
}

// The output's size is checked first, even for probes that are gone.
void OrrexEngine_LightProbes_INTERNAL_CALL_GetInterpolatedLightProbe(MonoObject* self, Vector3f* position,
                                                                     MonoObject* renderer, MonoArray* coefficients)
{
    // The result is written straight into the caller's array, so its length has to be right
    // beforehand.
    if (ArrayLength(coefficients) != kCoefficientsPerProbe)
        RaiseArgumentException("Coefficients array must have 9*3 elements");
    const LightProbes& probes = ResolveInstance<LightProbes>(self);
    // Both are locals dropped on return: every call starts from cell -1 and carries nothing over
    // to the next.
    int cell = -1;
    Vector4f weights;
    probes.GetInterpolatedLightProbe(*position, ConvertWrapper<Renderer>(renderer), ArrayElements<float>(coefficients),
                                     cell, weights);
}
