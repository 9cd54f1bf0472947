/*
 * Finds, opens and closes serialized files and reads objects out of them by instance ID. The
 * remapper turns an instance ID into a stream index and a local ID; the index selects a
 * StreamEntry and two maps that translate between the file IDs used inside that file and stream
 * indices. A read pushes its stream as the active name space, so that references resolve through
 * that stream's maps, and pops it afterwards. OpenStreamLazily and its helpers do not take m_Mutex
 * themselves: the methods here that call them hold it.
 */
#include "Runtime/Serialize/PersistentManager.h"

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/PostLoadModes.h"
#include "Runtime/Serialize/Remapper.h"
#include "Runtime/Serialize/ResourceImageLoading.h"
#include "Runtime/SerializeTransfer/TransferFlags.h"
#include "Runtime/SerializeTransfer/TransferNameConversions.h"
#include "Runtime/Core/Utilities/Directories.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/PathNames.h"
#include "Runtime/Core/Utilities/StringOperations.h"

const char* const kBuiltinResourcesPath = "library/orrex default resources";

namespace
{
PersistentManager* g_PersistentManager = nullptr;

// Explicitly opened streams read with the serialized-file option alone.
const uint32_t kExplicitStreamOptions = kSerializedFileOption;

bool IsBuiltinResourcesPath(const std::string& path)
{
    return StrICmp(path.c_str(), kBuiltinResourcesPath) == 0;
}

void RegisterTypeNameConversionsOnce()
{
    // Shared by all managers of the process, so constructing a second one does not register the
    // conversions again.
    static bool registered = false;
    if (!registered)
        RegisterPersistentManagerTypeNameConversions();
    registered = true;
}
} // namespace

PersistentManager* GetPersistentManager()
{
    return g_PersistentManager;
}

// Neither of "Level1" and "level1" sorts before the other, so a container ordered by this treats
// them as one key.
bool PersistentManager::CaseInsensitiveLess::operator()(const std::string& a, const std::string& b) const
{
    return StrICmp(a.c_str(), b.c_str()) < 0;
}

// The integration list allocates from m_IntegrationPool, so the pool must be constructed before
// the list and outlive it. Members are built in the order the class declares them, not in the
// order written here.
PersistentManager::PersistentManager(int cacheBlockCount)
    : m_CacheBlockCount(cacheBlockCount)
    , m_AllowIntegration(0)
    , m_IntegrationReadyWake(nullptr)
    , m_IntegrationPollSeconds(0.1)
    , m_IntegrationPool("Remapper pool", Remapper::kPoolChunkSize, kMemSerialization)
    , m_IntegrationList(IntegrationList::allocator_type(m_IntegrationPool))
{
    m_Remapper.reset(new Remapper());
    RegisterTypeNameConversionsOnce();
    // The newest manager becomes the global one, the object store and the ID converter. The
    // destructor clears each of the three only if it still points to the manager being destroyed.
    g_PersistentManager = this;
    SetPersistentObjectStore(this);
    SetPersistentIDConverter(this);
}

PersistentManager::~PersistentManager()
{
    {
        // The inner scope releases this lock before m_IntegrationMutex is taken below, so the
        // destructor does not hold both.
        MutexAutoLock lock(m_Mutex);
        for (size_t i = 0; i < m_Streams.size(); ++i)
            DestroyStreamFile(int(i));
        if (g_PersistentManager == this)
            g_PersistentManager = nullptr;
        if (GetPersistentObjectStore() == this)
            SetPersistentObjectStore(nullptr);
        if (GetPersistentIDConverter() == this)
            SetPersistentIDConverter(nullptr);
    }
    // Objects read on the loading thread but never integrated are in no map:
    // nothing else will free them.
    MutexAutoLock lock(m_IntegrationMutex);
    for (IntegrationEntry& entry : m_IntegrationList)
        if (entry.object != nullptr)
            DeleteObject(entry.object);
    m_IntegrationList.clear();
    m_IntegrationIndex.clear();
    // Images go last: the files that were opened with pointers to them were deleted at the top.
    for (StreamEntry& stream : m_Streams)
        for (ResourceImage* image : stream.images)
            DestroyResourceImage(image);
    for (ResourceImage* image : m_RetiredImages)
        DestroyResourceImage(image);
}

// The three arrays are parallel and indexed by stream, so they must grow together. Growth can move
// their elements: a StreamEntry reference or a map reference taken before this call must not be
// used after it.
void PersistentManager::AddStreamEntry()
{
    MutexAutoLock lock(m_Mutex);
    StreamEntry entry = {nullptr, 0, {nullptr, nullptr, nullptr}, false, false};
    m_Streams.push_back(entry);
    m_GlobalToLocal.emplace_back();
    m_LocalToGlobal.emplace_back();
}

void PersistentManager::RemapPathName(const std::string& from, const std::string& to)
{
    MutexAutoLock lock(m_Mutex);
    // An empty target undoes an earlier remap; a path that was never remapped is left alone.
    if (to.empty())
    {
        auto found = m_PathRemap.find(from);
        if (found != m_PathRemap.end())
            m_PathRemap.erase(found);
        return;
    }
    m_PathRemap.insert(from, to);
}

// A remap target is used as it stands, without PathToAbsolutePath, so it must already be a path
// the file functions can open. Remaps do not chain: with a to b and b to c, a resolves to b.
std::string PersistentManager::ResolvePath(const std::string& path) const
{
    auto found = m_PathRemap.find(path);
    if (found != m_PathRemap.end())
        return found->second;
    return PathToAbsolutePath(path);
}

int PersistentManager::FindStreamIndex(const std::string& path)
{
    // Passing false keeps a mere question about a path from adding a stream; callers take a
    // negative index as unknown.
    return InsertPathName(path, false);
}

// Null means either that the ID is mapped to no stream or that the stream's file cannot be opened.
// Use the two outputs only after a non-null result.
SerializedFile* PersistentManager::OpenStreamOfInstanceID(int instanceID, int* streamIndex, int* localID)
{
    if (!m_Remapper->Lookup(instanceID, streamIndex, localID))
        return nullptr;
    return OpenStreamLazily(*streamIndex);
}

// --- Conversions ---

int PersistentManager::GetInstanceIDFromPathAndFileID(const std::string& path, int localID)
{
    MutexAutoLock lock(m_Mutex);
    // The file is neither opened nor searched here, so an ID can be handed out for an object that
    // turns out not to exist; that shows only when it is loaded.
    return m_Remapper->GetOrCreateInstanceID(InsertPathName(path, true), localID);
}

std::string PersistentManager::GetPathNameForInstanceID(int instanceID)
{
    MutexAutoLock lock(m_Mutex);
    int stream;
    int localID;
    if (!m_Remapper->Lookup(instanceID, &stream, &localID))
        return std::string();
    return GetPathName(stream);
}

int PersistentManager::GetClassIDForPathAndFileID(const std::string& path, int localID)
{
    MutexAutoLock lock(m_Mutex);
    SerializedFile* file = OpenStreamLazily(InsertPathName(path, true));
    if (file == nullptr || !file->IsAvailable(localID))
        return -1;
    return file->GetClassID(localID);
}

// Resolves a reference as written in the active file. File ID 0 is that file itself, and others
// count its externals from 1. With stream 5 active and stream 2 as its first external, (0, 40) is
// object 40 of stream 5 and (1, 40) is object 40 of stream 2. A path ID of 0, an unknown file ID
// or no active name space gives 0.
int PersistentManager::FileAndPathIDToInstanceID(int fileID, int pathID)
{
    if (m_ActiveNameSpace.empty() || pathID == 0)
        return 0;
    const int active = m_ActiveNameSpace.back();
    int stream = active;
    if (fileID != 0)
    {
        const FileIDMap& localToGlobal = m_LocalToGlobal[size_t(active)];
        FileIDMap::const_iterator found = localToGlobal.find(fileID);
        if (found == localToGlobal.end())
            return 0;
        stream = found->second;
    }
    return m_Remapper->GetOrCreateInstanceID(stream, pathID);
}

// The reverse of FileAndPathIDToInstanceID. Both outputs stay 0, the null reference, when the ID
// is 0 or unmapped, when no name space is active, or when a new external is needed and the active
// stream has no open file.
void PersistentManager::InstanceIDToFileAndPathID(int instanceID, int* fileID, int* pathID)
{
    *fileID = 0;
    *pathID = 0;
    int stream;
    int localID;
    if (instanceID == 0 || m_ActiveNameSpace.empty() || !m_Remapper->Lookup(instanceID, &stream, &localID))
        return;
    const int active = m_ActiveNameSpace.back();
    FileIDMap& globalToLocal = m_GlobalToLocal[size_t(active)];
    FileIDMap::const_iterator found = globalToLocal.find(stream);
    if (found != globalToLocal.end())
    {
        *fileID = found->second;
    }
    else
    {
        SerializedFile* file = m_Streams[size_t(active)].file;
        if (file == nullptr)
            return;
        // The active file has not referred to this stream before, so it gains an external. The
        // count after adding is the new file ID: with two externals already there, the new one is
        // 3. Both maps are updated, so that the reference can be read back.
        file->AddExternal(GetFileIdentifier(stream));
        const int newFileID = int(file->GetExternalCount());
        globalToLocal[stream] = newFileID;
        m_LocalToGlobal[size_t(active)][newFileID] = stream;
        *fileID = newFileID;
    }
    *pathID = localID;
}

void PersistentManager::EnsureInstanceIDFloor()
{
    const int kFloor = 10000;
    // Raises the mark but never lowers it: 300 becomes 10000, while 12000 stays.
    if (m_Remapper->GetHighestMappedInstanceID() < kFloor)
        m_Remapper->SetHighestMappedInstanceID(kFloor);
    Object::EnsureRuntimeInstanceIDFloor(-kFloor);
}

// --- Streams ---

namespace
{
bool IsSharedAssetsFileName(const std::string& name)
{
    const std::string lower = ToLower(name);
    // The prefix has 12 characters and the suffix 7, so a length above 19 demands something
    // between them: "sharedassets0.assets" (20) matches and "sharedassets.assets" (19) does not.
    return lower.compare(0, 12, "sharedassets") == 0 && lower.size() > 19 &&
           lower.compare(lower.size() - 7, 7, ".assets") == 0;
}

// The resource folders' assets, which Resources.Load reads.
bool IsResourcesFileName(const std::string& name)
{
    return ToLower(name) == "resources.assets";
}

// A shared-assets file holds assets, prefabs among them. One that holds game
// managers beside game objects is a level (or mainData) in its place, whose
// scene objects would come in as assets, which unloading unused assets
// deletes while the scene still culls and updates them.
bool HoldsOnlyAssets(const std::string& path, const SerializedFile& file)
{
    const bool resources = IsResourcesFileName(GetLastPathComponent(path));
    // The built-in resources hold neither game objects nor managers.
    const bool builtin = IsBuiltinResourcesPath(path);
    // A file with any other name may rightly be a level, so it passes without a look at its
    // objects.
    if (!resources && !builtin && !IsSharedAssetsFileName(GetLastPathComponent(path)))
        return true;
    const ObjectInfo* manager = nullptr;
    const ObjectInfo* gameObject = nullptr;
    for (const ObjectInfo& info : file.GetObjects())
    {
        if (manager == nullptr && Object::IsDerivedFromClassID(info.classID, ClassID::GameManager))
            manager = &info;
        if (gameObject == nullptr && info.classID == ClassID::GameObject)
            gameObject = &info;
    }
    // In the built-in resources a game object alone is enough for refusal. It takes the manager's
    // place so that the message below has an object to name.
    if (builtin && manager == nullptr)
        manager = gameObject;
    // Shared assets and resources files are refused only when they hold both kinds; a manager
    // without game objects passes.
    if (manager == nullptr || (gameObject == nullptr && !builtin))
        return true;
    ErrorString(FormatString("The %s file '%s' is a level (local ID %d is a %s); it is not loaded.",
                             builtin ? "built-in resources" : resources ? "resources" : "shared assets",
                             builtin ? file.GetDataSource()->GetPathName().c_str() : path.c_str(), manager->localID,
                             Object::GetClassNameByID(manager->classID)));
    return false;
}
} // namespace

void PersistentManager::NameFilesOfRepairedObjects(const std::string& loadedPath)
{
    // An empty argument keeps the previous level path, which then stands in for repaired objects
    // that belong to no file.
    if (!loadedPath.empty())
        m_LastLevelPath = loadedPath;
    vector_labeled<int> repaired;
    Object::TakeRepairedAsLoaded(repaired);
    std::set<std::string> paths;
    for (int instanceID : repaired)
    {
        // Objects made at run time (clones among them) belong to no file.
        std::string path = GetPathNameForInstanceID(instanceID);
        if (path.empty())
            path = m_LastLevelPath;
        if (!path.empty())
            paths.insert(path);
    }
    for (const std::string& path : paths)
    {
        // Set for each damaged path, whether or not it was named before; only the message is
        // limited to once.
        m_FoundDamagedFile = true;
        // Once a file: later repairs of its objects say nothing new.
        if (!m_NamedDamagedPaths.insert(path).second)
            continue;
        ErrorString(FormatString("The file '%s' is damaged: links of its objects disagree, and were mended as they "
                                 "loaded.",
                                 path.c_str()));
    }
}

// Returns the stream's file, opening it on first use. Refusals (a folder, or a level in place of
// an asset file) are remembered in the entry and not tried again. A missing file or one that fails
// to initialize is not remembered, so each later call tries afresh and a file that appears in the
// meantime is found.
SerializedFile* PersistentManager::OpenStreamLazily(int streamIndex)
{
    if (streamIndex < 0 || size_t(streamIndex) >= m_Streams.size())
        return nullptr;
    if (m_Streams[size_t(streamIndex)].file != nullptr)
        return m_Streams[size_t(streamIndex)].file;

    const std::string path = GetPathName(streamIndex);
    if (path.empty())
        return nullptr;
    const std::string resolved = ResolvePath(path);
    StreamEntry& stream = m_Streams[size_t(streamIndex)];
    if (stream.refused)
        return nullptr;
    if (RefuseFolder(path))
    {
        stream.refused = true;
        return nullptr;
    }
    if (!FileExists(resolved))
        return nullptr;

    const uint32_t options = IsBuiltinResourcesPath(path) ? kBuiltinResourcesFile : 0;
    // Must come before the file is initialized, which is handed the images.
    LocateResourceImages(stream, resolved);

    SerializedFile* file = ORREX_NEW(SerializedFile, kMemSerialization)();
    if (!file->InitializeReadFromFile(resolved, stream.images, kPersistentFileBlockSize, size_t(m_CacheBlockCount),
                                      options, 0))
    {
        // It exists and is a file: its bytes are not a serialized file's.
        m_FoundDamagedFile = true;
        ORREX_DELETE(file, kMemSerialization);
        return nullptr;
    }
    if (!HoldsOnlyAssets(path, *file))
    {
        stream.refused = true;
        m_FoundDamagedFile = true;
        ORREX_DELETE(file, kMemSerialization);
        return nullptr;
    }
    // SetUpNameSpace finds the file through m_Streams, so it has to be stored first. That call can
    // add streams and move the array, so the stream reference must not be used after it.
    stream.file = file;
    SetUpNameSpace(streamIndex);
    return file;
}

void PersistentManager::NoteDamagedFile()
{
    m_FoundDamagedFile = true;
}

void PersistentManager::NoteMissingObject(const SerializedFile& file, int localID)
{
    // An entry marked destroyed was forgotten on purpose; the built-in
    // resources answer by their table, which names what is missing.
    if (file.GetClassID(localID) != -1 || (file.GetOptions() & kBuiltinResourcesFile) != 0)
        return;
    m_FoundDamagedFile = true;
    const std::string path = file.GetDataSource() != nullptr ? file.GetDataSource()->GetPathName() : std::string();
    // One message a file: the first missing local ID is named, and later ones only set the damage
    // flag.
    MutexAutoLock lock(m_NamedPathsMutex);
    if (m_NamedMissingObjects.insert(path).second)
        ErrorString(FormatString("The file '%s' holds no object of local ID %d, which a reference names: it is "
                                 "damaged, or another file is in its place; the reference is null.",
                                 path.c_str(), localID));
}

// True means the path is a folder and must not be opened. The message is keyed by the resolved
// path, so two paths that resolve to the same folder share one.
bool PersistentManager::RefuseFolder(const std::string& path)
{
    const std::string resolved = ResolvePath(path);
    if (!DirectoryExists(resolved))
        return false;
    m_FoundDamagedFile = true;
    // Once a path: a level asked for again says nothing new.
    MutexAutoLock lock(m_NamedPathsMutex);
    if (m_NamedFolders.insert(resolved).second)
        ErrorString(FormatString("The file '%s' is a folder, not a file; it is not loaded.", resolved.c_str()));
    return true;
}

void PersistentManager::LocateResourceImages(StreamEntry& stream, const std::string& resolvedPath)
{
    if (stream.imagesLocated)
        return;
    // Set before the search, so a stream is searched once even if nothing turns up. The images
    // outlast the file: DestroyStreamFile leaves them, and a reopened file gets the same ones.
    stream.imagesLocated = true;
    for (int group = 0; group < kResourceImageGroupCount; ++group)
        stream.images[group] = LoadResourceImage(resolvedPath, ResourceImageGroup(group));
}

// The stream takes ownership of the caller's images. Replaced ones are retired until the manager
// is destroyed instead of being freed here, because LoadStreamFromMemory calls this while the
// stream's old file may still be open and using them. Setting imagesLocated keeps a later lazy
// open from searching and overwriting the adopted images.
void PersistentManager::AdoptResourceImages(StreamEntry& stream, ResourceImage* images[kResourceImageGroupCount])
{
    if (images == nullptr)
        return;
    for (int group = 0; group < kResourceImageGroupCount; ++group)
    {
        if (stream.images[group] != nullptr)
            m_RetiredImages.push_back(stream.images[group]);
        stream.images[group] = images[group];
    }
    stream.imagesLocated = true;
}

void PersistentManager::SetUpNameSpace(int streamIndex)
{
    SerializedFile* file = m_Streams[size_t(streamIndex)].file;
    const int highest = file->GetHighestLocalID();
    // Only ever raised: if the stream is reopened with a file whose highest local ID is 80 after
    // one with 120, the entry keeps 120.
    if (highest > m_Streams[size_t(streamIndex)].highestLocalID)
        m_Streams[size_t(streamIndex)].highestLocalID = highest;

    // Inserting an external may add streams (and their maps): index afresh
    // each time.
    const size_t externalCount = file->GetExternalCount();
    for (size_t i = 0; i < externalCount; ++i)
    {
        const int global = InsertFileIdentifier(file->GetExternal(i), true);
        // File IDs count from 1 because 0 is the file itself. If two externals name the same
        // stream, both file IDs lead to it and the reverse map keeps the later one.
        m_GlobalToLocal[size_t(streamIndex)][global] = int(i + 1);
        m_LocalToGlobal[size_t(streamIndex)][int(i + 1)] = global;
    }
    // Written after the externals, so a file that lists itself among them still has file ID 0 for
    // its own stream.
    m_GlobalToLocal[size_t(streamIndex)][streamIndex] = 0;
    m_LocalToGlobal[size_t(streamIndex)][0] = streamIndex;
}

// Closes the file but keeps the stream: its index, images and highest local ID stay, so mapped
// instance IDs still lead here and OpenStreamLazily can open it again.
void PersistentManager::DestroyStreamFile(int streamIndex)
{
    StreamEntry& stream = m_Streams[size_t(streamIndex)];
    ORREX_DELETE(stream.file, kMemSerialization);
    stream.file = nullptr;
    m_GlobalToLocal[size_t(streamIndex)].clear();
    m_LocalToGlobal[size_t(streamIndex)].clear();
}

// Takes ownership of an initialized file. The result is always true, which lets callers join it to
// their own null check.
bool PersistentManager::InstallExplicitStream(int streamIndex, const std::string& path, SerializedFile* file)
{
    // The old file goes first: nothing may keep reading through it, and its
    // name-space maps describe its own references, not the new file's.
    DestroyStreamFile(streamIndex);
    m_Streams[size_t(streamIndex)].file = file;
    SetUpNameSpace(streamIndex);
    // Taken inside m_Mutex, the same order as in UnloadStream. IsExplicitlyLoaded takes this mutex
    // alone, so it does not wait for a load that holds m_Mutex.
    MutexAutoLock lock(m_ExplicitlyLoadedMutex);
    m_ExplicitlyLoaded.insert(ToLower(path));
    return true;
}

SerializedFile* PersistentManager::OpenKeptLoadedFile(const std::string& realPath, uint32_t options,
                                                      uint32_t baseOffset, ResourceImage* images[kResourceImageGroupCount])
{
    if (!FileExists(realPath))
        return nullptr;
    SerializedFile* file = ORREX_NEW(SerializedFile, kMemSerialization)();
    if (!file->InitializeReadFromFile(realPath, images, kPersistentFileBlockSize, size_t(m_CacheBlockCount), options,
                                      baseOffset))
    {
        ORREX_DELETE(file, kMemSerialization);
        return nullptr;
    }
    // Keeps UnloadNonDirtyStreams from closing it. A lazy reopen would go by the stream's own path
    // and know nothing of realPath, the options or the base offset.
    file->SetKeptLoaded(true);
    return file;
}

bool PersistentManager::LoadStreamFromFile(const std::string& path, const std::string& realPath)
{
    MutexAutoLock lock(m_Mutex);
    const int streamIndex = InsertPathName(path, true);
    // The message does not stop the load. The new file is opened first and replaces the old one
    // only if that succeeds; otherwise the old one stays in use.
    if (m_Streams[size_t(streamIndex)].file != nullptr)
        ErrorString("Tryng to load a stream which is already loaded.");
    SerializedFile* file = OpenKeptLoadedFile(realPath, kExplicitStreamOptions, 0, nullptr);
    return file != nullptr && InstallExplicitStream(streamIndex, path, file);
}

bool PersistentManager::LoadExternalStream(const std::string& path, const std::string& realPath, uint32_t options,
                                           uint32_t baseOffset, ResourceImage* images[kResourceImageGroupCount])
{
    MutexAutoLock lock(m_Mutex);
    const int streamIndex = InsertPathName(path, true);
    // An open stream counts as success and is not reloaded. The caller has given its images away
    // either way, so they are destroyed here, where no stream adopts them.
    if (m_Streams[size_t(streamIndex)].file != nullptr)
    {
        for (int group = 0; images != nullptr && group < kResourceImageGroupCount; ++group)
            DestroyResourceImage(images[group]);
        return true;
    }
    StreamEntry& stream = m_Streams[size_t(streamIndex)];
    AdoptResourceImages(stream, images);
    // Without images from the caller the file gets none, even if the entry holds some from an
    // earlier open. If opening fails, adopted images stay with the entry.
    SerializedFile* file = OpenKeptLoadedFile(realPath, options, baseOffset, images != nullptr ? stream.images : nullptr);
    return file != nullptr && InstallExplicitStream(streamIndex, path, file);
}

bool PersistentManager::LoadStreamFromMemory(const std::string& path, uint8_t* const* blocks, size_t length,
                                             uint32_t baseOffset, ResourceImage* images[kResourceImageGroupCount])
{
    MutexAutoLock lock(m_Mutex);
    const int streamIndex = InsertPathName(path, true);
    const uint32_t options = kExplicitStreamOptions | (IsBuiltinResourcesPath(path) ? kBuiltinResourcesFile : 0);
    StreamEntry& stream = m_Streams[size_t(streamIndex)];
    AdoptResourceImages(stream, images);
    SerializedFile* file = ORREX_NEW(SerializedFile, kMemSerialization)();
    // A former file of this stream stays installed when this fails, since InstallExplicitStream is
    // what removes it.
    if (!file->InitializeReadFromMemory(blocks, length, baseOffset, options, images != nullptr ? stream.images : nullptr))
    {
        ORREX_DELETE(file, kMemSerialization);
        return false;
    }
    return InstallExplicitStream(streamIndex, path, file);
}

SerializedFile* PersistentManager::GetSerializedFile(const std::string& path)
{
    MutexAutoLock lock(m_Mutex);
    return OpenStreamLazily(InsertPathName(path, true));
}

bool PersistentManager::IsStreamLoaded(const std::string& path)
{
    MutexAutoLock lock(m_Mutex);
    // Only looks: unlike GetSerializedFile, it neither adds the path as a stream nor opens its
    // file.
    const int streamIndex = FindStreamIndex(path);
    return streamIndex >= 0 && m_Streams[size_t(streamIndex)].file != nullptr;
}

bool PersistentManager::HasFileForStream(const std::string& path)
{
    MutexAutoLock lock(m_Mutex);
    // Asks the disk, not the stream table: a stream loaded from memory under a path with no file
    // gives false.
    return FileExists(ResolvePath(path));
}

bool PersistentManager::IsExplicitlyLoaded(const std::string& path)
{
    MutexAutoLock lock(m_ExplicitlyLoadedMutex);
    return m_ExplicitlyLoaded.count(ToLower(path)) != 0;
}

bool PersistentManager::IsObjectAvailable(int instanceID)
{
    MutexAutoLock lock(m_Mutex);
    // An object that is being loaded counts as available without its file being consulted.
    // Otherwise the check below may open the file.
    if (IsBeingLoaded(instanceID))
        return true;
    int stream;
    int localID;
    SerializedFile* file = OpenStreamOfInstanceID(instanceID, &stream, &localID);
    if (file == nullptr || !file->IsAvailable(localID))
        return false;
    const ClassTypeRecord* record = Object::GetClassTypeRecord(file->GetClassID(localID));
    // A stored object whose class is unknown or abstract cannot be created, so it does not count
    // as available.
    return record != nullptr && !record->isAbstract;
}

// Closes the file even if it is kept loaded or came from memory. Instance IDs stay mapped to the
// stream; ForgetStreamObjects is what drops those.
void PersistentManager::UnloadStream(const std::string& path)
{
    MutexAutoLock lock(m_Mutex);
    const int streamIndex = FindStreamIndex(path);
    if (streamIndex < 0 || m_Streams[size_t(streamIndex)].file == nullptr)
        return;
    DestroyStreamFile(streamIndex);
    MutexAutoLock explicitLock(m_ExplicitlyLoadedMutex);
    m_ExplicitlyLoaded.erase(ToLower(path));
}

void PersistentManager::UnloadNonDirtyStreams()
{
    MutexAutoLock lock(m_Mutex);
    int unloaded = 0;
    int kept = 0;
    for (size_t i = 0; i < m_Streams.size(); ++i)
    {
        SerializedFile* file = m_Streams[i].file;
        if (file == nullptr)
            continue;
        // Neither kind could be brought back by a lazy open, which reads from the stream's own
        // path with its own options.
        if (file->IsLoadedFromMemory() || file->IsKeptLoaded())
        {
            ++kept;
            continue;
        }
        DestroyStreamFile(int(i));
        ++unloaded;
    }
    ConsolePrintf("Unloading %d Unused Serialized files (Serialized files now loaded: %d / Dirty serialized files: %d)\n",
                  unloaded, kept, 0);
}

bool PersistentManager::ForgetStreamObjects(const std::string& path)
{
    MutexAutoLock lock(m_Mutex);
    const int streamIndex = FindStreamIndex(path);
    if (streamIndex < 0)
        return false;
    vector_labeled<int, kMemSerialization> removed;
    m_Remapper->RemoveStream(streamIndex, removed);
    // True says that the path is a known stream, even if no object of it was mapped. The list of
    // removed IDs is not passed on.
    return true;
}

void PersistentManager::CollectLoadedInstanceIDs(const std::string& path, set_labeled<int>& instanceIDs)
{
    MutexAutoLock lock(m_Mutex);
    const int streamIndex = FindStreamIndex(path);
    if (streamIndex >= 0)
        m_Remapper->CollectStream(streamIndex, instanceIDs);
}

// --- Objects, main thread ---

Object* PersistentManager::LoadObject(int instanceID)
{
    MutexAutoLock lock(m_Mutex);
    // The object has already been read and waits in the queue, so it is integrated instead of
    // being read a second time.
    if (IsQueuedForIntegration(instanceID))
        return IntegrateOne(instanceID);

    // Read only once: a second object under a live ID would never be found.
    if (Object* live = Object::FindByInstanceIDLocked(instanceID))
        return live;

    int stream;
    int localID;
    SerializedFile* file = OpenStreamOfInstanceID(instanceID, &stream, &localID);
    if (file == nullptr)
        return nullptr;

    NoteMissingObject(*file, localID);
    Object* object = nullptr;
    // References inside the object carry file IDs that mean something only for this stream. Name
    // spaces form a stack, so a read within a read returns to the outer stream when it pops.
    // PostLoad runs after the pop and sees the outer name space again.
    PushActiveNameSpace(stream);
    if (!file->ReadObject(localID, instanceID, kCreateObjectDefault, true, nullptr, &object))
        m_FoundDamagedFile = true;
    PopActiveNameSpace();
    if (object != nullptr)
        object->PostLoad(kMainThreadLoadPostLoadMode);
    return object;
}

bool PersistentManager::ReloadObjectFromFile(Object* object)
{
    MutexAutoLock lock(m_Mutex);
    int stream;
    int localID;
    if (object == nullptr || !m_Remapper->Lookup(object->GetInstanceID(), &stream, &localID))
    {
        ErrorString("Trying to reload asset from disk that is not stored on disk");
        return false;
    }
    SerializedFile* file = OpenStreamLazily(stream);
    if (file == nullptr || !file->IsAvailable(localID))
    {
        ErrorString("Trying to reload asset but can't find object on disk");
        return false;
    }
    PushActiveNameSpace(stream);
    // LoadObject passes in a null pointer to receive a new object; here the existing object and
    // its own instance ID go in, so that references to it keep their target.
    if (!file->ReadObject(localID, object->GetInstanceID(), kCreateObjectDefault, true, nullptr, &object))
        m_FoundDamagedFile = true;
    PopActiveNameSpace();
    object->PostLoad(kMainThreadLoadPostLoadMode);
    return true;
}

void PersistentManager::DetachObjectFromFile(int instanceID, int mode)
{
    Object* live = Object::FindByInstanceIDLocked(instanceID);
    // A live object that is not persistent has no tie to a file. An ID without a live object goes
    // on, since it can still be mapped.
    if (live != nullptr && !live->IsPersistent())
        return;

    MutexAutoLock lock(m_Mutex);
    // These two modes also mark the entry in the file as destroyed. This has to precede Remove,
    // because finding the file needs the mapping that Remove deletes.
    if (mode == 1 || mode == 2)
    {
        int stream;
        int localID;
        if (SerializedFile* file = OpenStreamOfInstanceID(instanceID, &stream, &localID))
            file->MarkDestroyed(localID);
    }
    m_Remapper->Remove(instanceID);
    if (live != nullptr)
        live->SetPersistentFlag(false);
}

// Takes the manager's lock before the instance ID map's, and the destructor releases them in
// reverse. The manager is remembered, so the one unlocked is the one locked even if the global
// changes meanwhile; without a manager only the map is locked.
PersistentAndInstanceIDLock::PersistentAndInstanceIDLock() : m_Manager(GetPersistentManager())
{
    if (m_Manager != nullptr)
        m_Manager->Lock();
    Object::LockInstanceIDMap();
}

PersistentAndInstanceIDLock::~PersistentAndInstanceIDLock()
{
    Object::UnlockInstanceIDMap();
    if (m_Manager != nullptr)
        m_Manager->Unlock();
}
