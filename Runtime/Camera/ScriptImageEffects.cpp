// Scripts with OnRenderImage as image effects of the camera on their game
// object: the behaviour joins the camera's chain when it joins its managers
// and leaves it when it leaves them.
#include "Runtime/Camera/ScriptImageEffects.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Texture/RenderTexture.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/ManagedReflection.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptImageEffectHooks.h"
#include "Runtime/Mono/ScriptMethodCache.h"

namespace
{
// The cast relies on filter.component holding the MonoBehaviour that ScriptImageEffectChanged
// stored there, so this function may only be paired with filters built that way.
void OnRenderImageCallback(Object* component, RenderTexture* source, RenderTexture* destination)
{
    static_cast<MonoBehaviour*>(component)->RenderImage(source, destination);
}

// A null attribute class counts as not marked, so the method lookup is skipped and the flag stays
// false.
bool MarkedWith(MonoMethod* method, MonoClass* attribute)
{
    return attribute != nullptr && MethodHasAttribute(method, attribute);
}

void ScriptImageEffectChanged(MonoBehaviour& behaviour, bool enabled)
{
    Orrex::GameObject* gameObject = behaviour.GetGameObjectPtr();
    Camera* camera = gameObject != nullptr ? static_cast<Camera*>(gameObject->QueryComponent(ClassID::Camera)) : nullptr;
    MonoMethod* method = behaviour.GetMethodInSlot(kOnRenderImageSlot);
    MonoManager* manager = GetMonoManagerPtr();
    // Without a camera on the game object, an OnRenderImage method or a manager there is no filter
    // to build, whether the behaviour is being enabled or disabled.
    if (camera == nullptr || method == nullptr || manager == nullptr)
        return;
    const CommonScriptingClasses& common = manager->GetCommonClasses();
    // Removal builds the filter afresh from the same behaviour, callback and method attributes as
    // addition did, so no copy of the added filter has to be kept.
    ImageFilter filter;
    filter.component = &behaviour;
    filter.renderFunc = &OnRenderImageCallback;
    filter.transformsToLDR = MarkedWith(method, common.imageEffectTransformsToLDR);
    filter.afterOpaque = MarkedWith(method, common.imageEffectOpaque);
    if (enabled)
        camera->AddImageFilter(filter);
    else
        camera->RemoveImageFilter(filter);
}
} // namespace

void InstallScriptImageEffects()
{
    // The hook is a single function pointer, so installing replaces whatever was set before and
    // repeating the call changes nothing.
    GetScriptImageEffectHooks().enabledChanged = &ScriptImageEffectChanged;
}
