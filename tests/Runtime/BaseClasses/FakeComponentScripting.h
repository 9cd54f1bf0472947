/*
 * Answers the host's questions from tables that a test fills beforehand with AddClass,
 * AddEngineClass and AddScript. Classes are linked by parent pointers, scripts are found by asset
 * pointer, and behaviours are tracked by instance ID, so no managed runtime is needed. What the
 * tested code does to behaviours is recorded in turn, and tests read it back through boundScripts
 * and GetBehaviourScript.
 */
#pragma once
// Test double of the scripting host's side of components: managed classes are
// plain records, script assets are placeholder MonoScript objects described
// by a table, and script behaviours remember the script they were given.
// Installs itself for its lifetime.

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/ComponentScripting.h"
#include "Runtime/BaseClasses/Object.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

class FakeComponentScripting : public ComponentScripting
{
public:
    struct FakeClass
    {
        std::string nameSpace;
        std::string name;
        FakeClass* parent = nullptr;
        // Reported in this order, which tests rely on for the order of adding.
        std::vector<FakeClass*> requiredTypes;
    };

    FakeComponentScripting() { SetComponentScripting(this); }
    ~FakeComponentScripting() override
    {
        // The host is uninstalled before its assets are destroyed, so that nothing can call into
        // it while the table still holds pointers to dead objects.
        SetComponentScripting(nullptr);
        for (auto& entry : m_Scripts)
            Object::Destroy(reinterpret_cast<Object*>(entry.first));
    }

    // A MonoClass pointer from this host is a FakeClass address in disguise. It may be compared or
    // passed back through AsFake, but never dereferenced as a real MonoClass.
    static MonoClass* AsMono(FakeClass* klass) { return reinterpret_cast<MonoClass*>(klass); }
    static FakeClass* AsFake(MonoClass* klass) { return reinterpret_cast<FakeClass*>(klass); }

    // The returned reference stays valid while more classes are added, because the vector holds
    // pointers and moves just those when it grows.
    FakeClass& AddClass(const std::string& nameSpace, const std::string& name, FakeClass* parent = nullptr)
    {
        m_Classes.push_back(std::make_unique<FakeClass>());
        FakeClass& klass = *m_Classes.back();
        klass.nameSpace = nameSpace;
        klass.name = name;
        klass.parent = parent;
        return klass;
    }
    // The wrapper class of an engine class ("OrrexEngine.<name>").
    FakeClass& AddEngineClass(int classID, const char* name, FakeClass* parent = nullptr)
    {
        FakeClass& klass = AddClass("OrrexEngine", name, parent);
        // Adding the same class ID again redirects the lookup to the newer wrapper; the older one
        // stays alive.
        m_CommonClasses[classID] = &klass;
        return klass;
    }
    // A script asset with the description; scriptClass is filled from klass.
    MonoScript* AddScript(ScriptDescription description, FakeClass* klass)
    {
        // A real engine object serves as the asset, and the destructor of this class destroys it.
        Object* asset = Object::CreateByClassID(ClassID::MonoScript, 0, kMemBaseObject, kCreateObjectDefault);
        MonoScript* script = reinterpret_cast<MonoScript*>(asset);
        description.scriptClass = AsMono(klass);
        m_Scripts[script] = description;
        return script;
    }

    bool DescribeScript(MonoScript* script, ScriptDescription& out) override
    {
        auto found = m_Scripts.find(script);
        if (found == m_Scripts.end())
            return false;
        out = found->second;
        return true;
    }
    // Compares the bare name and ignores the namespace. If two scripts share a name, the result
    // depends on the map's pointer order, so tests should keep names unique.
    MonoScript* FindScriptByClassName(const char* className) override
    {
        for (auto& entry : m_Scripts)
            if (entry.second.scriptClass != nullptr && AsFake(entry.second.scriptClass)->name == className)
                return entry.first;
        return nullptr;
    }
    MonoScript* FindScriptForClass(MonoClass* scriptClass) override
    {
        for (auto& entry : m_Scripts)
            if (entry.second.scriptClass == scriptClass)
                return entry.first;
        return nullptr;
    }
    // Appends to the list without clearing it; a null class adds nothing.
    void GetRequiredComponentTypes(MonoClass* scriptClass, vector_labeled<MonoClass*>& out) override
    {
        if (scriptClass != nullptr)
            for (FakeClass* type : AsFake(scriptClass)->requiredTypes)
                out.push_back(AsMono(type));
    }
    void GetClassNamespaceAndName(MonoClass* managedClass, std::string& nameSpace, std::string& name) override
    {
        nameSpace = AsFake(managedClass)->nameSpace;
        name = AsFake(managedClass)->name;
    }
    // Walks up from klass itself, so a class counts as its own subclass. A null klass gives false.
    bool IsSameOrSubclass(MonoClass* klass, MonoClass* parent) override
    {
        for (FakeClass* k = AsFake(klass); k != nullptr; k = k->parent)
            if (k == AsFake(parent))
                return true;
        return false;
    }
    MonoClass* GetCommonClass(int classID) override
    {
        auto found = m_CommonClasses.find(classID);
        return found != m_CommonClasses.end() ? AsMono(found->second) : nullptr;
    }
    MonoScript* GetBehaviourScript(Orrex::Component& behaviour) override
    {
        auto found = m_BehaviourScripts.find(behaviour.GetInstanceID());
        return found != m_BehaviourScripts.end() ? found->second : nullptr;
    }
    // A behaviour without a bound script gives null too: DescribeScript doesn't find the null
    // script in the table.
    MonoClass* GetBehaviourInstanceClass(Orrex::Component& behaviour) override
    {
        if (m_WithoutInstance.count(behaviour.GetInstanceID()) != 0)
            return nullptr;
        ScriptDescription description;
        return DescribeScript(GetBehaviourScript(behaviour), description) ? description.scriptClass : nullptr;
    }
    // Rebinding replaces the map entry, while boundScripts keeps each call in order, repeats
    // included.
    void SetBehaviourScript(Orrex::Component& behaviour, MonoScript* script) override
    {
        m_BehaviourScripts[behaviour.GetInstanceID()] = script;
        boundScripts.push_back(script);
    }
    bool IsBehaviourBeingDestroyed(Orrex::Component& behaviour) override
    {
        return beingDestroyed.count(behaviour.GetInstanceID()) != 0;
    }

    // Makes GetBehaviourInstanceClass return null for this behaviour even though its script stays
    // bound.
    void SetWithoutManagedInstance(Orrex::Component& behaviour) { m_WithoutInstance.insert(behaviour.GetInstanceID()); }

    std::vector<MonoScript*> boundScripts;
    // Filled by the test with instance IDs of behaviours that should report being destroyed.
    std::set<int> beingDestroyed;

private:
    std::vector<std::unique_ptr<FakeClass>> m_Classes;
    std::map<int, FakeClass*> m_CommonClasses;
    std::map<MonoScript*, ScriptDescription> m_Scripts;
    std::map<int, MonoScript*> m_BehaviourScripts;
    std::set<int> m_WithoutInstance;
};
