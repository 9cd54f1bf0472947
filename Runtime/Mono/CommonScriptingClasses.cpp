/*
 * Fills the record of common managed classes and methods from a table that runs parallel to it.
 * Each row says where to look and under which names, LookUp turns it into one class or method
 * pointer, and the fill copies that pointer into the slot of the same index. Position alone ties a
 * row to its field, so the table and the struct must change together and in the same order. The
 * assemblies have to be loaded before the fill, since the lookups search them.
 */
#include "Runtime/Mono/CommonScriptingClasses.h"

#include "Runtime/Mono/ManagedReflection.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"

#include <cstring>

namespace
{
// Selects the search LookUp makes for a row, and with it which of the row's names are read.
enum EntrySource
{
    kEngineClass, // namespace "OrrexEngine" of the engine assembly
    kCoreClass, // the core library
    kGameCenterClass, // the first loaded image that has it
    kEngineMethod, // class and method in "OrrexEngine"
    kEnumBaseClass,
    kSingleArrayClass,
    kNoEntry,
};

// One row of the table. Leaving a row out still compiles: the slots after the gap would each get
// the pointer meant for the next field, and the last element would be zeroed, which reads as
// kEngineClass with a null name.
struct CommonEntry
{
    EntrySource source;
    const char* nameSpace;
    const char* name;
    const char* method;
    // Marks an entry that may be absent without being logged. LookUp reads it for engine classes
    // and engine methods; for the other sources it has no effect.
    bool quiet;
};

const char* const kGameCenter = "OrrexEngine.SocialPlatforms.GameCenter";

// Shorthands for the rows of the table, undefined again after it because names as general as
// METHOD could clash with later code.
#define ENGINE(name) {kEngineClass, "OrrexEngine", name, nullptr, false}
#define ENGINE_QUIET(name) {kEngineClass, "OrrexEngine", name, nullptr, true}
#define CORE_QUIET(ns, name) {kCoreClass, ns, name, nullptr, true}
#define METHOD(klass, method) {kEngineMethod, "OrrexEngine", klass, method, false}
#define METHOD_QUIET(klass, method) {kEngineMethod, "OrrexEngine", klass, method, true}
#define GAME_CENTER(name) {kGameCenterClass, kGameCenter, name, nullptr, true}

// In record order: entry i fills the i-th pointer of CommonScriptingClasses.
const CommonEntry kEntries[kCommonScriptingClassCount] = {
    ENGINE("MonoBehaviour"), ENGINE("Component"), ENGINE("ScriptableObject"),
    ENGINE("Vector2"), ENGINE("Vector3"), ENGINE("Vector4"), ENGINE("Rect"), ENGINE("Quaternion"),
    ENGINE("Matrix4x4"), ENGINE("Bounds"), ENGINE("Resolution"), ENGINE("Particle"), ENGINE("Color"),
    ENGINE("Color32"), ENGINE("RaycastHit"), ENGINE_QUIET("AnimationState"), ENGINE("Collider"),
    ENGINE("Camera"), ENGINE("RenderTexture"), ENGINE("LayerMask"), ENGINE("SerializeField"),
    {kEnumBaseClass, nullptr, nullptr, nullptr, false},
    CORE_QUIET("System.Collections", "IEnumerator"),
    CORE_QUIET("System", "UInt16"), CORE_QUIET("System", "UInt32"), CORE_QUIET("System", "Int16"),
    CORE_QUIET("System", "Int32"), CORE_QUIET("System", "Byte"), CORE_QUIET("System", "String"),
    CORE_QUIET("System", "Single"), CORE_QUIET("System", "Double"),
    ENGINE("WaitForSeconds"), ENGINE("WaitForFixedUpdate"), ENGINE("WaitForEndOfFrame"),
    ENGINE("AssetBundleCreateRequest"), ENGINE_QUIET("WWW"),
    {kNoEntry, nullptr, nullptr, nullptr, true},
    ENGINE_QUIET("Mesh"), ENGINE("Coroutine"), ENGINE("Collision"), ENGINE("ContactPoint"),
    ENGINE("ControllerColliderHit"), ENGINE("Event"), ENGINE("Object"), ENGINE("HideInInspector"),
    ENGINE("SerializePrivateVariables"), ENGINE_QUIET("RPC"), ENGINE_QUIET("HostData"), ENGINE_QUIET("BitStream"),
    ENGINE_QUIET("NetworkPlayer"), ENGINE_QUIET("NetworkViewID"), ENGINE_QUIET("NetworkMessageInfo"),
    ENGINE("GUIStyle"), ENGINE("AnimationCurve"), ENGINE("Keyframe"), ENGINE("BoneWeight"),
    METHOD("SetupCoroutine", "InvokeMember"), METHOD("SetupCoroutine", "InvokeStatic"),
    METHOD("AttributeHelperEngine", "GetRequiredComponents"), METHOD("AttributeHelperEngine", "CheckIsEditorScript"),
    METHOD("StackTraceUtility", "ExtractStackTrace"), METHOD("StackTraceUtility", "ExtractStringFromExceptionInternal"),
    METHOD("StackTraceUtility", "PostprocessStacktrace"), METHOD("Application", "CallLogCallback"),
    METHOD_QUIET("Terrain", "CullAllTerrains"), METHOD_QUIET("Terrain", "CullAllTerrainsShadowCaster"),
    ENGINE_QUIET("DetailPrototype"), ENGINE_QUIET("TreePrototype"), ENGINE_QUIET("TreeInstance"),
    ENGINE_QUIET("SplatPrototype"),
    ENGINE("AnimationEvent"), ENGINE("AssetBundleRequest"), ENGINE("AsyncOperation"), ENGINE("CacheIndex"),
    ENGINE_QUIET("CachedFile"), ENGINE("IDList"), ENGINE("Event"), ENGINE("ImageEffectOpaque"),
    ENGINE("ImageEffectTransformsToLDR"),
    METHOD_QUIET("GUIUtility", "SetBeginGUIArguments"), METHOD_QUIET("GUIUtility", "BeginGUI"),
    METHOD_QUIET("GUIUtility", "EndGUI"), METHOD_QUIET("GUIUtility", "BeginTabControlSearch"),
    METHOD_QUIET("GUIUtility", "EndTabControlSearch"), METHOD("GUIUtility", "Internal_GetKeyboardControl"),
    METHOD("GUIUtility", "Internal_SetKeyboardControl"), METHOD_QUIET("GUI", "BeginWindows"),
    METHOD_QUIET("GUI", "EndWindows"), METHOD_QUIET("GUILayoutUtility", "ClearCachedLayouts"),
    {kSingleArrayClass, nullptr, nullptr, nullptr, false},
    GAME_CENTER("GameCenterPlatform"), GAME_CENTER("GcScoreData"), GAME_CENTER("GcAchievementData"),
    GAME_CENTER("GcAchievementDescriptionData"), GAME_CENTER("GcUserProfileData"),
    METHOD_QUIET("GUIUtility", "EndGUIFromException"),
    METHOD_QUIET("MouseEventDispatcher", "DispatchMouseEvents"),
};

#undef ENGINE
#undef ENGINE_QUIET
#undef CORE_QUIET
#undef METHOD
#undef METHOD_QUIET
#undef GAME_CENTER

// The result is untyped because it is a MonoClass* or a MonoMethod* depending on the source.
// Nothing checks it against the field it ends up in, so a METHOD row must stand opposite a
// MonoMethod* field.
void* LookUp(MonoManager& manager, const CommonEntry& entry)
{
    switch (entry.source)
    {
        // Two rows name Event, so event and eventSecond are filled by the same search.
        case kEngineClass:
            return manager.FindEngineClassByName(entry.name, entry.quiet);
        case kCoreClass:
            return FindCoreLibraryClass(entry.nameSpace, entry.name);
        case kGameCenterClass:
            return manager.FindClassInImages(entry.nameSpace, entry.name);
        case kEngineMethod:
            return entry.quiet ? manager.FindEngineMethodQuiet(entry.name, entry.method)
                               : manager.FindEngineMethod(entry.name, entry.method);
        case kEnumBaseClass:
            return mono_get_enum_class();
        case kSingleArrayClass:
            // Single is the runtime's name for float and 1 is the rank, so this is the class of
            // float[].
            return mono_array_class_get(mono_get_single_class(), 1);
        // The placeholder row at index 36 gives null for unused36 and keeps mesh at index 37, with
        // the fields after it in step.
        case kNoEntry:
            break;
    }
    return nullptr;
}
} // namespace

void FillCommonScriptingClasses(MonoManager& manager, CommonScriptingClasses& classes)
{
    // Clears the record first, so a field not yet reached reads as null during the lookups and not
    // as a pointer from an earlier fill.
    classes = CommonScriptingClasses();
    // Addressed as bytes so that one loop can fill fields of different pointer types. The size
    // check beside the struct rules out padding: with 8-byte pointers, row 4 (Vector3) lands at
    // byte 32, which is the vector3 field.
    char* record = reinterpret_cast<char*>(&classes);
    for (int i = 0; i < kCommonScriptingClassCount; ++i)
    {
        void* value = LookUp(manager, kEntries[i]);
        memcpy(record + i * sizeof(void*), &value, sizeof(void*));
    }
}
