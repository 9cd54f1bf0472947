#pragma once
// The scripting host's manager (class 116, manager slot 5): loads the script
// assemblies from the "Managed" folder into the "Orrex Child Domain", keeps
// the tables that map native class IDs to managed classes and the common
// classes, finds engine classes and methods by name, and calls managed
// methods with one argument. Main thread, except the wrapper-creation mirror
// (CreateWrapperForClassID), which attached threads read.

#include "Runtime/Core/Allocator/STLAllocator.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptFieldLayouts.h"
#include "Runtime/Mono/MonoTypes.h"

#include <string>
#include <vector>

typedef PPtr<MonoScript> MonoScriptPPtr;

// ScriptingManager: the runtime-independent half, the script list and the
// table of managed classes by native class ID. It has no class ID of its own.
class ScriptingManager : public GlobalGameManager
{
public:
    typedef GlobalGameManager Super;

    ScriptingManager(MemLabelId label, ObjectCreationMode mode);

    // Entry classID of the class table (2 gives the managed Component); null
    // for a class without managed counterpart or outside the table.
    MonoClass* GetManagedClassForClassID(int classID) const;
    // A new managed object of the class in the current domain, not yet
    // constructed; null for a null class.
    virtual MonoObject* CreateManagedObject(MonoClass* klass);

    typedef set_labeled<MonoScriptPPtr, kMemScriptManager> Scripts;
    // The project's script assets.
    Scripts& GetScripts() { return m_Scripts; }

protected:
    ~ScriptingManager() override;

    // For every native class, the managed class of its registered name in
    // "OrrexEngine" (or "OrrexEditor") of the script images when it derives
    // from OrrexEngine.Object, else its nearest base's.
    void RebuildClassTable();
    void ClearClassTable();

    Scripts m_Scripts;
    vector_labeled<MonoClass*, kMemMono> m_ClassIDToManagedClass;
};

// One bit per entry of the assembly names.
typedef vector_labeled<bool, kMemMono> AssemblyMask;

class MonoManager : public ScriptingManager
{
public:
    DECLARE_OBJECT_CLASS(MonoManager, ScriptingManager)
    DECLARE_OBJECT_SERIALIZE()

    enum AssemblyLoadResult
    {
        kEverythingLoaded = 0,
        kFailedLoadingScriptAssemblies = 1,
        kFailedLoadingEngineAssembly = 2,
    };

    MonoManager(MemLabelId label, ObjectCreationMode mode);

    // Reads the assembly mask (bits 0 and 1 always, others when the file
    // exists) and reloads with it.
    void PostLoad(int mode) override;

    // Loads every assembly of the mask into a new script domain (after
    // dropping every managed wrapper of the old one) and rebuilds the tables.
    AssemblyLoadResult ReloadAssembly(const AssemblyMask& mask);
    AssemblyMask GetAvailableAssemblyMask() const;

    // "Managed/<name>" made absolute.
    std::string GetAssemblyPath(int index) const;
    vector_labeled<std::string, kMemMono>& GetAssemblyNames() { return m_AssemblyNames; }
    MonoImage* GetEngineImage() const;
    // Null when the assembly of that index is not loaded.
    MonoImage* GetImage(int index) const;
    // -1 when the image is not one of the script images.
    int GetAssemblyIndex(MonoImage* image) const;
    // The domain the script assemblies were last loaded into: a child domain,
    // or the root domain (CompiledAssemblyImages.h).
    MonoDomain* GetScriptDomain() const { return m_ScriptDomain; }
    // True when the last reload left out an assembly: one the bundle's
    // assembly record (AssemblyRecord.h) refused (missing, damaged or not
    // recorded), one of the list that did not load, or an engine assembly
    // without the fields wrappers are written to. Each was logged by name;
    // the player does not start then.
    bool AssembliesFailed() const { return m_AssembliesFailed; }

    // Class name in "OrrexEngine" of the engine assembly; a missing class is
    // logged unless quiet.
    MonoClass* FindEngineClassByName(const char* name, bool quiet = false);
    // A method of that name (any parameter count) of the class in
    // "OrrexEngine"; logged when missing.
    MonoMethod* FindEngineMethod(const char* className, const char* methodName);
    MonoMethod* FindEngineMethodQuiet(const char* className, const char* methodName);
    // Tries "OrrexEngine", then "OrrexEditor", then "OrrexEditorInternal".
    MonoMethod* FindMethodInEngineNamespaces(const char* className, const char* methodName);
    // The first script image, in index order, that has the class.
    MonoClass* FindClassInImages(const char* nameSpace, const char* name);
    // The image of the listed assembly of that name, or else the assembly the
    // runtime loads by name (a file name or a display name such as
    // "Game, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null") from
    // its search path.
    MonoClass* GetClassFromName(const char* assemblyName, const char* nameSpace, const char* name);

    const CommonScriptingClasses& GetCommonClasses() const { return m_CommonClasses; }
    // The stored fields of each script class level, dropped at each reload.
    ScriptFieldLayoutCache& GetScriptFieldLayouts() { return m_ScriptFieldLayouts; }

    // Lookups over the script list in its order; each drops the references
    // whose script no longer exists, and gives null when none matches.
    // The script whose resolved class is klass.
    MonoScript* FindScriptForClass(MonoClass* klass);
    MonoScript* FindScriptByClassName(const char* className);
    // Class name, namespace and assembly name all equal.
    MonoScript* FindScript(const char* className, const char* nameSpace, const char* assemblyName);

    // Calls method on instance (or on class for a static method) with one
    // argument or none, matching the argument against the parameter's type and
    // going through SetupCoroutine's reflection calls when it does not match.
    // Every failure is logged (tagged with context's instance ID) and gives
    // null; a managed exception is logged with LogScriptingException.
    MonoObject* CallMethodWithArgument(MonoClass* klass, MonoObject* instance, MonoMethod* method, MonoObject* argument,
                                       Object* context);

protected:
    ~MonoManager() override;

private:
    void LoadAssemblies(const AssemblyMask& mask);
    bool ManagedFolderImagesAreSound(const std::string& folder, const std::vector<std::string>& refusedNames);
    void CreateScriptDomain();
    void RebuildCreationTable();
    // Points the global mirrors at the class and creation tables.
    void PublishTableMirrors();
    void ClearAllTables();
    bool HasLoadedImages() const;
    void CallSetProjectFolder();

    CommonScriptingClasses m_CommonClasses;
    ScriptFieldLayoutCache m_ScriptFieldLayouts;
    vector_labeled<MonoImage*, kMemMono> m_ScriptImages;
    vector_labeled<std::string, kMemMono> m_AssemblyNames;
    vector_labeled<MonoVTable*, kMemMono> m_ClassIDToVTable;
    MonoDomain* m_ChildDomain;
    MonoDomain* m_ScriptDomain;
    // Indexed like the names: the ones the record refused, already logged.
    AssemblyMask m_RefusedAssemblies;
    bool m_AssembliesFailed;
};

template<class TransferFunction>
void MonoManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_Scripts, "m_Scripts");
    transfer.Transfer(m_AssemblyNames, "m_AssemblyNames");
}

// The manager at slot 5; GetMonoManager requires it to exist.
MonoManager& GetMonoManager();
MonoManager* GetMonoManagerPtr();
ScriptingManager& GetScriptingManager();

// A new, not yet constructed managed object of the class registered for the
// native class ID, from the global mirror of the creation table so that any
// attached thread can use it; null for a class ID without managed class.
MonoObject* CreateWrapperForClassID(int classID);
// The managed class registered for the class ID, from the global mirror.
MonoClass* ManagedClassForClassID(int classID);
