// Bindings of OrrexEngine.GameObject.
#include "Runtime/BaseClasses/ComponentAdding.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Export/BindingConversions.h"
#include "Runtime/Mono/ManagedStrings.h"
#include "Runtime/Mono/ManagedWrappers.h"

#include <string>

// The managed object under construction becomes the new game object's wrapper.
void OrrexEngine_GameObject_Internal_CreateGameObject(MonoObject* self, MonoString* name)
{
    std::string utf8 = "New Game Object";
    if (name != nullptr)
        ManagedStringToStdString(name, utf8);
    const char* const components[] = {"Transform", nullptr};
    Orrex::GameObject& gameObject = CreateGameObject(utf8.c_str(), components);
    AttachManagedWrapper(self, &gameObject);
}
