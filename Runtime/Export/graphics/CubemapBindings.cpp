// Bindings of OrrexEngine.Cubemap that do more than forward: creation from
// script and the face arrays, sized by the mip level. The cube map's own
// pixel operations test its readability.
#include "Runtime/Export/graphics/MipLevels.h"
#include "Runtime/Export/graphics/ScriptObjectCreation.h"
#include "Runtime/Export/graphics/ValueArrays.h"
#include "Runtime/Texture/Cubemap.h"
#include "Runtime/Mono/BindingConversions.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/ManagedArrays.h"
#include "Runtime/Mono/MonoManager.h"

// A refused cube map is destroyed too, as a refused 2D texture is.
void OrrexEngine_Cubemap_Internal_Create(MonoObject* mono, int size, int format, MonoBoolean mipmap)
{
    Cubemap* cubemap = CreateObjectForScript<Cubemap>(mono, [&](Cubemap& made) {
        return made.InitStorage(size, size, format, mipmap ? Texture2D::kInitStorageMipChain : 0, Cubemap::kFaceCount);
    });
    if (cubemap == nullptr)
        RaiseOrrexException("Failed to create texture because of invalid parameters.");
}

MonoArray* OrrexEngine_Cubemap_GetPixels(MonoObject* self, int face, int miplevel)
{
    const Cubemap& cubemap = ResolveInstance<Cubemap>(self);
    const int side = ScriptMipSide(cubemap.PixelWidth(), miplevel);
    MonoArray* colors = NewValueTypeArray(GetMonoManager().GetCommonClasses().color, size_t(side) * size_t(side));
    cubemap.GetFacePixels(face, miplevel, ValueArrayElements<ColorRGBAf>(colors));
    return colors;
}

void OrrexEngine_Cubemap_SetPixels(MonoObject* self, MonoArray* colors, int face, int miplevel)
{
    ResolveInstance<Cubemap>(self).SetFacePixels(ValueArrayElements<ColorRGBAf>(colors),
                                                 int(GetMonoArrayLengthSafe(colors)), face, miplevel);
}
