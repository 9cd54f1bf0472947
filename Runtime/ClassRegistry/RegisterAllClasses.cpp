/*
 * Expands the class table twice under different macros, first to declare the registration
 * functions and then to call them, so a new table row needs no edit here.
 */
#include "Runtime/ClassRegistry/RegisterAllClasses.h"

#include "Runtime/BaseClasses/ClassPlaceholder.h"

// Defined by IMPLEMENT_CLASS in each real class's library.
#define ORREX_CLASS(id, name, base, kind, library) void RegisterClass_##name();
// Placeholder rows expand to nothing in this pass, since they have no function to declare.
#define ORREX_PLACEHOLDER_CLASS(id, name, base, kind)
#include "Runtime/BaseClasses/ClassTable.def"
#undef ORREX_CLASS
#undef ORREX_PLACEHOLDER_CLASS

void RegisterAllClasses()
{
    RegisterMaximumClassID(kClassIDCount);
#define ORREX_CLASS(id, name, base, kind, library) RegisterClass_##name();
#define ORREX_PLACEHOLDER_CLASS(id, name, base, kind) \
    Object::RegisterClassCallbacks(id, &RegisterPlaceholderTypeOf<id>, nullptr, nullptr);
#include "Runtime/BaseClasses/ClassTable.def"
#undef ORREX_CLASS
#undef ORREX_PLACEHOLDER_CLASS
}
