// Bindings of OrrexEngine.LayerMask: layer names both ways.
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/Mono/ManagedStrings.h"

#include <string>

// Negative layers convert to large unsigned ones and are refused the same way.
MonoString* OrrexEngine_LayerMask_LayerToName(int layer)
{
    return NewManagedString(LayerToString(static_cast<unsigned>(layer)).c_str());
}

int OrrexEngine_LayerMask_NameToLayer(MonoString* layerName)
{
    return StringToLayer(ManagedStringToUtf8(layerName));
}
