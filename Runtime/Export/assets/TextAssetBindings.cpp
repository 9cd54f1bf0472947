// Bindings of OrrexEngine.TextAsset: its stored bytes as text (up to the
// first zero byte) and as bytes (every one).
#include "Runtime/Mono/BindingConversions.h"
#include "Runtime/Mono/BindingForwards.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/ManagedStrings.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/TextAssets/TextAsset.h"

#include <cstring>

MonoString* OrrexEngine_TextAsset_get_text(MonoObject* self)
{
    return ManagedStringFromCString(ResolveInstance<TextAsset>(self).GetScript().c_str());
}

MonoArray* OrrexEngine_TextAsset_get_bytes(MonoObject* self)
{
    const std::string& script = ResolveInstance<TextAsset>(self).GetScript();
    MonoArray* bytes = mono_array_new(mono_domain_get(), GetMonoManager().GetCommonClasses().byteClass, script.size());
    if (!script.empty())
        memcpy(ArrayElements<char>(bytes), script.data(), script.size());
    return bytes;
}
