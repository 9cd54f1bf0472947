#include "Runtime/Mono/MonoManager.h"

#include "Platform/posix/SystemInfo.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/ComponentAdding.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/GameCode/DestroyDelayed.h"
#include "Runtime/Settings/BuiltinResources.h"
#include "Runtime/EngineHooks/FrameSubsystems.h"
#include "Runtime/Settings/UserAuthorizationManager.h"
#include "Runtime/Mono/AssemblyImageCheck.h"
#include "Runtime/Mono/AssemblyRecord.h"
#include "Runtime/Mono/AssemblyReferenceCheck.h"
#include "Runtime/Mono/AssemblyReloadCount.h"
#include "Runtime/Mono/CompiledAssemblyImages.h"
#include "Runtime/Mono/DomainReloadListeners.h"
#include "Runtime/Mono/ManagedCalls.h"
#include "Runtime/Mono/ManagedExceptionLog.h"
#include "Runtime/Mono/ManagedObjectLayout.h"
#include "Runtime/Mono/ManagedStrings.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoRuntime.h"
#include "Runtime/Mono/ScriptGUIHooks.h"
#include "Runtime/SerializeTransfer/TransferKinds.h"
#include "Runtime/Core/Utilities/Directories.h"
#include "Runtime/Core/Utilities/FileContents.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/PathNames.h"
#include "Runtime/Core/Utilities/StringOperations.h"

#include <algorithm>
#include <atomic>

IMPLEMENT_CLASS(MonoManager)
IMPLEMENT_OBJECT_SERIALIZE(MonoManager)

namespace
{
const char* const kChildDomainName = "Orrex Child Domain";

// Set once the root domain holds the script assemblies; it is never unloaded.
bool g_RootDomainHoldsScripts = false;

// Mirrors of the first elements of the class table and the creation table, for
// lookups that do not go through the manager. Written only during a reload.
MonoClass** g_ClassIDToManagedClass = nullptr;
MonoVTable** g_ClassIDToVTable = nullptr;
int g_ClassTableSize = 0;

const char* const kEngineNamespaces[] = {"OrrexEngine", "OrrexEditor", "OrrexEditorInternal"};

// A camera's terrain cull through the managed terrain code.
void CullAllTerrainsThroughScripts(uint32_t cullingMask)
{
    MonoManager* manager = GetMonoManagerPtr();
    MonoMethod* method = manager != nullptr ? manager->GetCommonClasses().cullAllTerrains : nullptr;
    if (method == nullptr)
        return;
    int32_t mask = (int32_t)cullingMask;
    void* arguments[1] = {&mask};
    CallStaticMonoMethod(method, arguments);
}

// The cameras' terrain entry is this host's call while the engine assembly
// has "Terrain"."CullAllTerrains"; an entry someone else filled is kept.
void InstallTerrainCulling(const CommonScriptingClasses& classes)
{
    FrameSubsystems& frame = GetFrameSubsystems();
    if (classes.cullAllTerrains != nullptr)
    {
        if (frame.cullTerrains == nullptr)
            frame.cullTerrains = &CullAllTerrainsThroughScripts;
    }
    else if (frame.cullTerrains == &CullAllTerrainsThroughScripts)
        frame.cullTerrains = nullptr;
}

__attribute__((noinline)) void CallMouseEventDispatcher()
{
    MonoManager* manager = GetMonoManagerPtr();
    if (manager != nullptr)
        CallStaticMonoMethod(manager->GetCommonClasses().dispatchMouseEvents, nullptr);
}

// The frame's mouse messages through the managed dispatcher, only while a
// script behaviour can receive one. The skip is a leaf with the call as a
// tail call, so that it costs what an empty step costs (MouseEventsBench).
void DispatchMouseEventsThroughScripts()
{
    if (__builtin_expect(GetMouseMessageBehaviourCount() != 0, 0))
        CallMouseEventDispatcher();
}

// The frame's mouse step is this host's while the engine assembly has
// "MouseEventDispatcher"."DispatchMouseEvents"; an entry someone else filled
// is kept.
void InstallMouseEventDispatch(const CommonScriptingClasses& classes)
{
    FrameSubsystems& frame = GetFrameSubsystems();
    if (classes.dispatchMouseEvents != nullptr)
    {
        if (frame.dispatchMouseEvents == nullptr)
            frame.dispatchMouseEvents = &DispatchMouseEventsThroughScripts;
    }
    else if (frame.dispatchMouseEvents == &DispatchMouseEventsThroughScripts)
        frame.dispatchMouseEvents = nullptr;
}

// The permission prompt's behaviour: the built-in script of that name.
void AddUserAuthorizationDialog(Orrex::GameObject& dialog)
{
    MonoScript* script = GetBuiltinResource<MonoScript>("UserAuthorizationDialog");
    if (script == nullptr)
        return;
    std::string error;
    if (AddComponent(dialog, ClassID::MonoBehaviour, script, &error) == nullptr)
        ErrorString(error.c_str());
}

// Disabled at once, so that the frame's remaining GUI events go to the other
// scripts; destroyed after the updates, when its Start or OnGUI that replied
// has returned.
void RetireUserAuthorizationDialog(Orrex::GameObject& dialog)
{
    if (Orrex::Component* behaviour = dialog.QueryComponent(ClassID::MonoBehaviour))
        static_cast<Behaviour*>(behaviour)->SetEnabled(false);
    DestroyObjectDelayed(&dialog, 0.0f);
}

void InstallUserAuthorizationDialog()
{
    UserAuthorizationDialogHooks& hooks = GetUserAuthorizationDialogHooks();
    hooks.addBehaviour = &AddUserAuthorizationDialog;
    hooks.retire = &RetireUserAuthorizationDialog;
}

// Every manager's reloads, so that a new manager does not start again at 0.
std::atomic<unsigned> g_AssemblyReloadCount{0};
} // namespace

unsigned GetAssemblyReloadCount()
{
    return g_AssemblyReloadCount.load(std::memory_order_relaxed);
}

// --- ScriptingManager ---

ScriptingManager::ScriptingManager(MemLabelId label, ObjectCreationMode mode) : GlobalGameManager(label, mode)
{
}

ScriptingManager::~ScriptingManager()
{
}

MonoClass* ScriptingManager::GetManagedClassForClassID(int classID) const
{
    if (classID < 0 || classID >= int(m_ClassIDToManagedClass.size()))
        return nullptr;
    return m_ClassIDToManagedClass[classID];
}

MonoObject* ScriptingManager::CreateManagedObject(MonoClass* klass)
{
    if (klass == nullptr)
        return nullptr;
    return mono_object_new(mono_domain_get(), klass);
}

void ScriptingManager::RebuildClassTable()
{
    vector_labeled<int> classIDs;
    Object::FindAllDerivedClasses(ClassID::Object, classIDs, false);
    int size = 0;
    for (int classID : classIDs)
        size = classID + 1 > size ? classID + 1 : size;
    m_ClassIDToManagedClass.assign(size, nullptr);

    MonoManager& manager = static_cast<MonoManager&>(*this);
    MonoClass* objectClass = manager.FindClassInImages("OrrexEngine", "Object");
    if (objectClass == nullptr)
        return;
    for (int classID : classIDs)
    {
        for (int nativeClass = classID;; nativeClass = Object::GetBaseClassID(nativeClass))
        {
            const char* name = Object::GetClassNameByID(nativeClass);
            MonoClass* managed = manager.FindClassInImages("OrrexEngine", name);
            if (managed == nullptr)
                managed = manager.FindClassInImages("OrrexEditor", name);
            if (managed != nullptr && mono_class_is_subclass_of(managed, objectClass, false))
            {
                m_ClassIDToManagedClass[classID] = managed;
                break;
            }
            if (nativeClass == ClassID::Object)
                break;
        }
    }
}

void ScriptingManager::ClearClassTable()
{
    m_ClassIDToManagedClass.clear();
}

// --- MonoManager ---

MonoManager::MonoManager(MemLabelId label, ObjectCreationMode mode)
    : ScriptingManager(label, mode)
    , m_CommonClasses()
    , m_ChildDomain(nullptr), m_ScriptDomain(nullptr), m_AssembliesFailed(false)
{
}

MonoManager::~MonoManager()
{
    // Only the manager whose tables the mirrors show takes them down: a
    // second one (the data tool builds the manager of a description while
    // its own runs) leaves the running one's in place.
    const bool published = g_ClassIDToVTable != nullptr && g_ClassIDToVTable == m_ClassIDToVTable.data();
    ClearClassTable();
    m_ClassIDToVTable.clear();
    if (published)
        PublishTableMirrors();
}

void MonoManager::PostLoad(int mode)
{
    Super::PostLoad(mode);
    ReloadAssembly(GetAvailableAssemblyMask());
}

AssemblyMask MonoManager::GetAvailableAssemblyMask() const
{
    AssemblyMask mask(m_AssemblyNames.size(), false);
    for (size_t i = 0; i < mask.size(); ++i)
        mask[i] = i < 2 || FileExists(GetAssemblyPath(int(i)));
    return mask;
}

std::string MonoManager::GetAssemblyPath(int index) const
{
    return PathToAbsolutePath(AppendPathComponent("Managed", m_AssemblyNames[index]));
}

MonoImage* MonoManager::GetImage(int index) const
{
    if (index < 0 || index >= int(m_ScriptImages.size()))
        return nullptr;
    return m_ScriptImages[index];
}

MonoImage* MonoManager::GetEngineImage() const
{
    return GetImage(0);
}

int MonoManager::GetAssemblyIndex(MonoImage* image) const
{
    for (size_t i = 0; i < m_ScriptImages.size(); ++i)
    {
        if (image != nullptr && m_ScriptImages[i] == image)
            return int(i);
    }
    return -1;
}

bool MonoManager::HasLoadedImages() const
{
    for (MonoImage* image : m_ScriptImages)
    {
        if (image != nullptr)
            return true;
    }
    return false;
}

MonoManager::AssemblyLoadResult MonoManager::ReloadAssembly(const AssemblyMask& mask)
{
    g_AssemblyReloadCount.fetch_add(1, std::memory_order_relaxed);
    ConsolePrintf("Begin MonoManager ReloadAssembly\n");
    const double start = GetTimeSinceStartup();

    if (HasLoadedImages())
        ErrorString("Reload Assembly may not be called multiple times in the player");

    ReleaseBeforeDomainReload();

    // Every wrapper lives in the domain that is about to go: script
    // behaviours let go of their instances, every other object of its wrapper.
    Object::LockInstanceIDMap();
    vector_labeled<Object*> objects;
    Object::FindAllDerivedObjectPointers(ClassID::MonoBehaviour, &objects, false);
    for (Object* object : objects)
        static_cast<MonoBehaviour*>(object)->ReleaseMonoInstance();
    objects.clear();
    Object::FindAllDerivedObjectPointers(ClassID::Object, &objects, false);
    for (Object* object : objects)
    {
        if (object->GetCachedManagedTwin() != nullptr || object->GetManagedHandle() != 0)
            object->SetManagedTwin(nullptr);
    }
    Object::UnlockInstanceIDMap();
    if (GetScriptGUIHooks().assembliesUnloading != nullptr)
        GetScriptGUIHooks().assembliesUnloading();

    m_CommonClasses = CommonScriptingClasses();
    m_ScriptFieldLayouts.Clear();
    InstallPlatformAssemblyCallback();
    CreateScriptDomain();
    LoadAssemblies(mask);

    bool failed = false;
    for (size_t i = 0; i < mask.size() && i < m_AssemblyNames.size(); ++i)
    {
        if (mask[i] && GetImage(int(i)) == nullptr)
        {
            // A refused assembly was named with the reason already.
            if (!m_RefusedAssemblies[i])
            {
                std::string message = "Loading script assembly \"" + GetAssemblyPath(int(i)) + "\" failed!";
                LogMessageString(message, 0, __FILE__, __LINE__, kAssemblyLoadErrorMode, GetInstanceID());
            }
            failed = true;
        }
    }
    if (failed)
        m_AssembliesFailed = true;

    mono_gc_collect(mono_gc_max_generation());

    // Wrappers are written at the offsets of the engine's Object fields: an
    // engine assembly without them (a foreign or swapped one) makes no
    // wrapper at all. A host that loads only assemblies of its own, the
    // engine's not among them, has no such class and makes no wrapper either.
    std::string layoutError;
    if (GetEngineImage() != nullptr)
    {
        MonoClass* objectClass = mono_class_from_name(GetEngineImage(), "OrrexEngine", "Object");
        layoutError = LookUpManagedObjectLayout(objectClass);
        const bool namesTheEngine =
            std::find(m_AssemblyNames.begin(), m_AssemblyNames.end(), "OrrexEngine.dll") != m_AssemblyNames.end();
        if (objectClass == nullptr && !namesTheEngine)
            layoutError.clear();
        if (!layoutError.empty())
        {
            ErrorString("The engine assembly 'Data/Managed/" + m_AssemblyNames[0] +
                        "' does not have the object layout the engine needs: " + layoutError);
            m_AssembliesFailed = true;
        }
    }
    if (GetEngineImage() == nullptr || !layoutError.empty())
    {
        for (MonoImage*& image : m_ScriptImages)
            image = nullptr;
        ClearAllTables();
        RemakeAfterDomainReload();
        return kFailedLoadingEngineAssembly;
    }

    RebuildClassTable();
    RebuildCreationTable();
    FillCommonScriptingClasses(*this, m_CommonClasses);
    InstallTerrainCulling(m_CommonClasses);
    InstallMouseEventDispatch(m_CommonClasses);
    InstallUserAuthorizationDialog();
    CallSetProjectFolder();
    if (GetScriptGUIHooks().assembliesReloaded != nullptr)
        GetScriptGUIHooks().assembliesReloaded();

    if (Object::FindAllDerivedObjects(ClassID::MonoBehaviour, nullptr, false) != 0)
        ErrorString("Object::FindAllDerivedObjects (ClassID(MonoBehaviour), NULL) != 0");
    if (Object::FindAllDerivedObjects(ClassID::MonoScript, nullptr, false) != 0)
        ErrorString("Object::FindAllDerivedObjects (ClassID(MonoScript), NULL) != 0");

    RemakeAfterDomainReload();

    ConsolePrintf("- Completed reload, in %6.3f seconds\n", GetTimeSinceStartup() - start);
    return failed ? kFailedLoadingScriptAssemblies : kEverythingLoaded;
}

// Each reload loads into a fresh child domain; the previous one, whose
// wrappers were all dropped, is unloaded with its assemblies. The runtime
// runs compiled images only in the root domain, so a host that loads its
// scripts once loads them there (ScriptsLoadIntoRootDomain); the root domain
// cannot be unloaded, so a later reload still gets a fresh child domain.
void MonoManager::CreateScriptDomain()
{
    MonoDomain* root = mono_get_root_domain();
    if (m_ChildDomain != nullptr)
    {
        mono_domain_set(root, false);
        mono_domain_unload(m_ChildDomain);
        m_ChildDomain = nullptr;
    }
    if (ScriptsLoadIntoRootDomain() && !g_RootDomainHoldsScripts)
    {
        g_RootDomainHoldsScripts = true;
        m_ScriptDomain = root;
    }
    else
    {
        m_ChildDomain = mono_domain_create_appdomain(const_cast<char*>(kChildDomainName), nullptr);
        m_ScriptDomain = m_ChildDomain ? m_ChildDomain : root;
    }
    mono_domain_set(m_ScriptDomain, false);
}

// Every assembly of the folder, listed or not, since the runtime loads
// referenced ones from there by itself: one damaged image and none is
// handed to the runtime. Those the record refused were named already. Then
// how they refer to one another and to the class libraries, which the
// runtime resolves only as it compiles, in the middle of a game.
bool MonoManager::ManagedFolderImagesAreSound(const std::string& folder, const std::vector<std::string>& refusedNames)
{
    set_labeled<std::string> contents;
    GetDirectoryContents(folder, &contents);
    bool sound = true;
    std::vector<std::string> names;
    std::vector<std::string> images;
    for (const std::string& path : contents)
    {
        const std::string name = GetLastPathComponent(path);
        if (!IsRecordedAssemblyName(name))
            continue;
        std::string bytes;
        const bool refused = std::find(refusedNames.begin(), refusedNames.end(), name) != refusedNames.end();
        if (!refused && !ReadStringFromFile(&bytes, path))
            continue;
        names.push_back(name);
        images.push_back(std::move(bytes));
        if (refused)
            continue;
        const std::string damage = FindAssemblyImageDamage(images.back().data(), images.back().size());
        if (damage.empty())
            continue;
        ErrorString("Managed assembly 'Data/Managed/" + name + "' is damaged (" + damage +
                    "); no managed assembly is loaded");
        sound = false;
    }
    if (sound)
    {
        std::vector<AssemblyImageBytes> bytes;
        for (size_t i = 0; i < names.size(); ++i)
        {
            const bool refused = std::find(refusedNames.begin(), refusedNames.end(), names[i]) != refusedNames.end();
            bytes.push_back({names[i], refused ? nullptr : images[i].data(), images[i].size()});
        }
        // A listed or recorded assembly missing from the folder is named by
        // the record or by the load that fails: references to it are not followed.
        std::vector<std::string> absent(refusedNames);
        absent.insert(absent.end(), m_AssemblyNames.begin(), m_AssemblyNames.end());
        for (const std::string& name : absent)
        {
            if (std::find(names.begin(), names.end(), name) == names.end())
            {
                names.push_back(name);
                bytes.push_back({name, nullptr, 0});
            }
        }
        const ManagedSearchPaths searchPaths = GetManagedSearchPaths();
        const std::vector<std::string> folders(searchPaths.begin(), searchPaths.end());
        for (const AssemblyReferenceDamage& damage : FindAssemblyReferenceDamage(bytes, folders))
        {
            ErrorString("Managed assembly 'Data/Managed/" + damage.assembly + "' or one it refers to is damaged (" +
                        damage.what + "); no managed assembly is loaded");
            sound = false;
        }
    }
    // The line above stands for every assembly left out.
    if (!sound)
        m_RefusedAssemblies.assign(m_AssemblyNames.size(), true);
    return sound;
}

void MonoManager::LoadAssemblies(const AssemblyMask& mask)
{
    // Indexed like the names; an entry stays null unless its assembly loads.
    m_ScriptImages.assign(m_AssemblyNames.size(), nullptr);
    m_RefusedAssemblies.assign(m_AssemblyNames.size(), false);
    m_AssembliesFailed = false;

    AssemblyRecord record;
    bool recorded = false;
    std::string recordText;
    const std::string recordPath = PathToAbsolutePath(kAssemblyRecordFileName);
    const std::string managedFolder = PathToAbsolutePath("Managed");
    if (DirectoryExists(recordPath))
    {
        ErrorString(std::string("The assembly record 'Data/") + kAssemblyRecordFileName +
                    "' is a folder, not a file; no managed assembly is loaded");
        m_AssembliesFailed = true;
        return;
    }
    std::vector<std::string> refusedNames;
    if (FileExists(recordPath))
    {
        recorded = ReadStringFromFile(&recordText, recordPath) && ParseAssemblyRecord(recordText, &record);
        if (!recorded)
        {
            ErrorString(std::string("The assembly record 'Data/") + kAssemblyRecordFileName +
                        "' is damaged; no managed assembly is loaded");
            m_AssembliesFailed = true;
            return;
        }
        // The runtime also loads referenced assemblies from the folder by
        // itself, so the record covers the whole folder, not only the list.
        for (const AssemblyFolderProblem& problem : CheckAssemblyFolder(record, managedFolder))
        {
            ErrorString("Managed assembly 'Data/Managed/" + problem.name + "' " + problem.what);
            m_AssembliesFailed = true;
            refusedNames.push_back(problem.name);
            for (size_t i = 0; i < m_AssemblyNames.size(); ++i)
            {
                if (m_AssemblyNames[i] == problem.name)
                    m_RefusedAssemblies[i] = true;
            }
        }
    }

    if (!ManagedFolderImagesAreSound(managedFolder, refusedNames))
    {
        m_AssembliesFailed = true;
        return;
    }

    for (size_t i = 0; i < m_AssemblyNames.size(); ++i)
    {
        if (i >= mask.size() || !mask[i] || m_RefusedAssemblies[i])
            continue;

        const std::string path = GetAssemblyPath(int(i));
        std::string bytes;
        if (!ReadPaddedAssemblyBytes(path, &bytes))
            continue;
        // The folder's check above read the bytes before; these are the ones
        // handed to the runtime, so they are the ones compared.
        const std::string fileBytes = bytes.substr(0, bytes.size() - kAssemblyBytesPadding);
        if (recorded && !AssemblyMatchesRecord(record, m_AssemblyNames[i], fileBytes))
        {
            // A listed assembly the record leaves out was named by the
            // folder's check, unless its name is not an assembly's.
            ErrorString("Managed assembly 'Data/Managed/" + m_AssemblyNames[i] + "' " +
                        (IsRecordedAssemblyName(m_AssemblyNames[i]) ? DescribeAssemblyDifference(fileBytes)
                                                                    : kAssemblyNotInRecord));
            m_RefusedAssemblies[i] = true;
            m_AssembliesFailed = true;
            continue;
        }

        MonoImageOpenStatus status = MONO_IMAGE_OK;
        MonoImage* image = mono_image_open_from_data_with_name(const_cast<char*>(bytes.data()),
                                                               uint32_t(bytes.size() - kAssemblyBytesPadding), true,
                                                               &status, false, path.c_str());
        if (image == nullptr)
        {
            ConsolePrintf("Failed loading assembly %s\n", m_AssemblyNames[i].c_str());
            continue;
        }
        ConsolePrintf("Loading %s into %s\n", path.c_str(), mono_domain_get_friendly_name(m_ScriptDomain));
        MonoAssembly* assembly = mono_assembly_load_from_full(image, path.c_str(), &status, false);
        if (assembly != nullptr)
            m_ScriptImages[i] = mono_assembly_get_image(assembly);
        else
            ConsolePrintf("Failed loading assembly '%s'\n", m_AssemblyNames[i].c_str());
        // The assembly holds its own reference to the image.
        mono_image_close(image);
    }
}

void MonoManager::RebuildCreationTable()
{
    MonoDomain* domain = mono_domain_get();
    m_ClassIDToVTable.assign(m_ClassIDToManagedClass.size(), nullptr);
    for (size_t i = 0; i < m_ClassIDToManagedClass.size(); ++i)
    {
        if (m_ClassIDToManagedClass[i] != nullptr)
            m_ClassIDToVTable[i] = mono_class_vtable(domain, m_ClassIDToManagedClass[i]);
    }
    PublishTableMirrors();
}

// Both tables have the same size, or are both empty, whenever this runs.
void MonoManager::PublishTableMirrors()
{
    g_ClassIDToManagedClass = m_ClassIDToManagedClass.empty() ? nullptr : m_ClassIDToManagedClass.data();
    g_ClassIDToVTable = m_ClassIDToVTable.empty() ? nullptr : m_ClassIDToVTable.data();
    g_ClassTableSize = int(m_ClassIDToManagedClass.size());
}

void MonoManager::ClearAllTables()
{
    ClearClassTable();
    m_ClassIDToVTable.clear();
    PublishTableMirrors();
    m_CommonClasses = CommonScriptingClasses();
    ClearManagedObjectLayout();
}

void MonoManager::CallSetProjectFolder()
{
    MonoMethod* setProjectFolder = FindEngineMethod("StackTraceUtility", "SetProjectFolder");
    if (setProjectFolder == nullptr)
        return;
    std::string folder = GetProjectFolder();
    if (!folder.empty())
        folder += '/';
    void* arguments[1] = {NewManagedString(folder.c_str())};
    CallStaticMonoMethod(setProjectFolder, arguments);
}

MonoClass* MonoManager::FindClassInImages(const char* nameSpace, const char* name)
{
    for (MonoImage* image : m_ScriptImages)
    {
        if (image == nullptr)
            continue;
        if (MonoClass* klass = mono_class_from_name(image, nameSpace, name))
            return klass;
    }
    return nullptr;
}

MonoClass* MonoManager::FindEngineClassByName(const char* name, bool quiet)
{
    MonoImage* engine = GetEngineImage();
    MonoClass* klass = engine ? mono_class_from_name(engine, "OrrexEngine", name) : nullptr;
    if (klass == nullptr && !quiet)
        ErrorString(FormatString("Mono Class %s couldn't be found! This might lead to random crashes later on!", name));
    return klass;
}

MonoMethod* MonoManager::FindEngineMethodQuiet(const char* className, const char* methodName)
{
    MonoClass* klass = FindClassInImages("OrrexEngine", className);
    return klass ? mono_class_get_method_from_name(klass, methodName, -1) : nullptr;
}

MonoMethod* MonoManager::FindEngineMethod(const char* className, const char* methodName)
{
    MonoMethod* method = FindEngineMethodQuiet(className, methodName);
    if (method == nullptr)
        ErrorString(FormatString("Mono Class %s and method %s couldn't be found! This might lead to random crashes later on!",
                                 className, methodName));
    return method;
}

MonoMethod* MonoManager::FindMethodInEngineNamespaces(const char* className, const char* methodName)
{
    for (const char* nameSpace : kEngineNamespaces)
    {
        MonoClass* klass = FindClassInImages(nameSpace, className);
        if (klass == nullptr)
            continue;
        if (MonoMethod* method = mono_class_get_method_from_name(klass, methodName, -1))
            return method;
    }
    return nullptr;
}

MonoClass* MonoManager::GetClassFromName(const char* assemblyName, const char* nameSpace, const char* name)
{
    for (size_t i = 0; i < m_AssemblyNames.size(); ++i)
    {
        if (m_AssemblyNames[i] != assemblyName)
            continue;
        MonoImage* image = GetImage(int(i));
        return image ? mono_class_from_name(image, nameSpace, name) : nullptr;
    }
    // A file name loses its extension; a display name (run-time scripts) is
    // parsed by the runtime as it is, its dots being part of the version.
    const std::string assembly = assemblyName;
    const std::string extension = GetPathNameExtension(assembly);
    const bool fileName = StrICmp(extension, "dll") == 0 || StrICmp(extension, "exe") == 0;
    const std::string reference = fileName ? DeletePathNameExtension(assembly) : assembly;
    MonoAssemblyName* parsed = mono_assembly_name_new(reference.c_str());
    if (parsed == nullptr)
        return nullptr;
    MonoImageOpenStatus status = MONO_IMAGE_OK;
    MonoAssembly* loaded = mono_assembly_load(parsed, nullptr, &status);
    mono_assembly_name_free(parsed);
    if (loaded == nullptr)
        return nullptr;
    return mono_class_from_name(mono_assembly_get_image(loaded), nameSpace, name);
}

MonoManager& GetMonoManager()
{
    return static_cast<MonoManager&>(*GetManagerFromTable(kMonoManagerIndex));
}

MonoManager* GetMonoManagerPtr()
{
    Object* manager = GetManagerPtrFromTable(kMonoManagerIndex);
    if (manager == nullptr || manager->GetClassID() != ClassID::MonoManager)
        return nullptr;
    return static_cast<MonoManager*>(manager);
}

ScriptingManager& GetScriptingManager()
{
    return GetMonoManager();
}

MonoObject* CreateWrapperForClassID(int classID)
{
    if (classID < 0 || classID >= g_ClassTableSize || g_ClassIDToVTable[classID] == nullptr)
        return nullptr;
    return mono_object_new_specific(g_ClassIDToVTable[classID]);
}

MonoClass* ManagedClassForClassID(int classID)
{
    if (classID < 0 || classID >= g_ClassTableSize)
        return nullptr;
    return g_ClassIDToManagedClass[classID];
}
