// Bindings of OrrexEngine.Font that do more than forward: the font names,
// which cross as a new string array each way.
#include "Runtime/Fonts/Font.h"
#include "Runtime/Mono/BindingConversions.h"
#include "Runtime/Mono/ManagedArrays.h"
#include "Runtime/Mono/ManagedStrings.h"

#include <string>
#include <vector>

MonoArray* OrrexEngine_Font_get_fontNames(MonoObject* self)
{
    const Font& font = ResolveInstance<Font>(self);
    vector_labeled<std::string> names;
    for (const std::string& name : font.GetFontNames())
        names.push_back(name);
    return NewManagedStringArray(names);
}

void OrrexEngine_Font_set_fontNames(MonoObject* self, MonoArray* names)
{
    const size_t count = GetMonoArrayLengthSafe(names);
    MonoString** elements = static_cast<MonoString**>(GetMonoArrayElements(names, sizeof(MonoString*)));
    std::vector<std::string> converted(count);
    for (size_t i = 0; i < count; ++i)
        ManagedStringToStdString(elements[i], converted[i]);
    ResolveInstance<Font>(self).SetFontNames(converted);
}
