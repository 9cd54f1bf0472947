#pragma once
// What adding, removing, finding and printing components needs of the
// scripting host: facts about script assets (MonoScript, class 115) and
// managed classes, and the state of script behaviours (MonoBehaviour, class
// 114). The scripting host (Runtime/Mono) installs its implementation when the
// managed runtime is up; tests install a double. With nothing installed no
// script exists: script behaviours cannot be added, have no script and no
// managed class, and no managed class matches anything.
//
// Main thread only.

#include "Runtime/Core/Allocator/STLAllocator.h"

#include <string>

typedef struct _MonoClass MonoClass;
class MonoScript;

namespace Orrex
{
class Component;
}

// The class status a script asset carries.
enum ScriptClassStatus
{
    kScriptClassUsable = 0,
    kScriptNotCompiled = -1,
    kScriptFileNameMismatch = 4,
    kScriptClassAbstractOrInterface = 5,
    // Any other value: the class does not derive from MonoBehaviour.
};

struct ScriptDescription
{
    int status = kScriptClassUsable;
    bool isEditorScript = false;
    // Null when the script defines no class.
    MonoClass* scriptClass = nullptr;
    bool isInterface = false;
    // A generic definition or a generic instance.
    bool isGeneric = false;
    std::string name;
    // Namespace, ".", class name; the class name alone without a namespace.
    std::string fullClassName;
};

class ComponentScripting
{
public:
    virtual ~ComponentScripting() {}

    // False for a null or unknown script.
    virtual bool DescribeScript(MonoScript* script, ScriptDescription& out) = 0;
    virtual MonoScript* FindScriptByClassName(const char* className) = 0;
    // The script asset whose class is scriptClass, or null.
    virtual MonoScript* FindScriptForClass(MonoClass* scriptClass) = 0;
    // The types the class's component-requirement attributes name, in attribute order.
    virtual void GetRequiredComponentTypes(MonoClass* scriptClass, vector_labeled<MonoClass*>& out) = 0;
    virtual void GetClassNamespaceAndName(MonoClass* managedClass, std::string& nameSpace, std::string& name) = 0;
    // klass equals parent or derives from it.
    virtual bool IsSameOrSubclass(MonoClass* klass, MonoClass* parent) = 0;
    // The managed wrapper class of an engine class, or null.
    virtual MonoClass* GetCommonClass(int classID) = 0;

    // Script behaviours.
    virtual MonoScript* GetBehaviourScript(Orrex::Component& behaviour) = 0;
    // The class of the behaviour's managed instance; null without one.
    virtual MonoClass* GetBehaviourInstanceClass(Orrex::Component& behaviour) = 0;
    // Binds a freshly produced behaviour to its script (null: none).
    virtual void SetBehaviourScript(Orrex::Component& behaviour, MonoScript* script) = 0;
    // The behaviour is inside its own destruction (OnDisable, OnDestroy).
    virtual bool IsBehaviourBeingDestroyed(Orrex::Component& behaviour) = 0;
};

// Null removes the host's implementation.
void SetComponentScripting(ComponentScripting* scripting);
ComponentScripting* GetComponentScripting();

// Helpers over the installed implementation; each answers "no script" when
// nothing is installed.
bool DescribeScript(MonoScript* script, ScriptDescription& out);
bool IsScriptBehaviour(const Orrex::Component& component);
// The script of a script behaviour, or null.
MonoScript* GetScriptOfBehaviour(Orrex::Component& component);
