#pragma once
// The persistent manager: the one place that knows which serialized files
// ("streams") exist, which of them are open, and which instance ID stands for
// which object in which file. It opens streams by path (lazily, explicitly or
// from memory), converts between instance IDs and (path, local ID), loads
// single objects on the main thread, reads objects on the loading thread and
// integrates them on the main thread, reloads and detaches objects, and
// unloads streams. One instance exists for the run (GetPersistentManager);
// it is the object model's PersistentObjectStore and the transfers'
// PersistentIDConverter while it lives.
//
// Locks, always taken in this order: the main mutex (streams, name spaces,
// remapper, every object read; recursive), the integration mutex (the list
// of objects read on the loading thread and the IDs being read), the
// instance-ID map's lock. Code that holds the instance-ID lock never calls
// into the manager; code that needs both takes them together through
// PersistentAndInstanceIDLock. The explicitly-loaded set has a mutex of its
// own. The loading thread holds the main mutex for a whole batch; the main
// thread integrates under the integration mutex alone and never waits for it.

#include "Runtime/Core/Allocator/STLAllocator.h"
#include "Runtime/BaseClasses/PersistentObjectStore.h"
#include "Runtime/Serialize/LoadProgress.h"
#include "Runtime/SerializeTransfer/PoolNodeAllocator.h"
#include "Runtime/SerializeTransfer/PersistentIDConversion.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/SerializeTransfer/SortedVectorMap.h"
#include "Runtime/Core/Threads/AtomicOps.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Threads/WakeEvent.h"

#include <atomic>
#include <cstdint>
#include <list>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>

struct TypeTree;
class PostLoadQueue;
class Remapper;

// The built-in resources file as the engine names it.
extern const char* const kBuiltinResourcesPath;

// Cache blocks of files read from disk.
const size_t kPersistentFileBlockSize = 7168;

class PersistentManager : public PersistentObjectStore, public PersistentIDConverter
{
public:
    // Installs itself as the single instance, the object store and the
    // pointer converter. cacheBlockCount: blocks each file reader may cache.
    explicit PersistentManager(int cacheBlockCount);
    // Destroys every stream's file and every object read but not integrated.
    ~PersistentManager() override;
    PersistentManager(const PersistentManager&) = delete;
    PersistentManager& operator=(const PersistentManager&) = delete;

    // --- Stream indices (the path-name manager implements these) ---

    virtual int InsertFileIdentifier(const FileIdentifier& file, bool create) = 0;
    // -1 without create when the path has no stream.
    virtual int InsertPathName(const std::string& path, bool create) = 0;
    virtual std::string GetPathName(int streamIndex) = 0;
    virtual FileIdentifier GetFileIdentifier(int streamIndex) = 0;

    // For callers that group several operations.
    void Lock() { m_Mutex.Lock(); }
    void Unlock() { m_Mutex.Unlock(); }

    // Opens `to` whenever `from` is asked for. An existing mapping is kept;
    // an empty `to` removes the mapping of `from`. Case-insensitive.
    void RemapPathName(const std::string& from, const std::string& to);

    // --- Conversions ---

    int GetInstanceIDFromPathAndFileID(const std::string& path, int localID);
    // Empty when the ID belongs to no file.
    std::string GetPathNameForInstanceID(int instanceID);
    // -1 when the file cannot be opened or the object is not available.
    int GetClassIDForPathAndFileID(const std::string& path, int localID);
    // Relative to the file on top of the active name space; they run inside
    // an object read or write and take no lock. With no file active both
    // give null.
    int FileAndPathIDToInstanceID(int fileID, int pathID) override;
    // Adds an external reference to the active file when it does not name
    // the target's file yet.
    void InstanceIDToFileAndPathID(int instanceID, int* fileID, int* pathID) override;
    // The name space a read or write is relative to. Hold the main mutex.
    void PushActiveNameSpace(int streamIndex) { m_ActiveNameSpace.push_back(streamIndex); }
    void PopActiveNameSpace() { m_ActiveNameSpace.pop_back(); }

    // Raises the file-backed ID counter to at least 10000 and lowers the
    // run-time one to at most -10000. Once, after the global managers loaded.
    void EnsureInstanceIDFloor();

    // --- Streams ---

    bool IsObjectAvailable(int instanceID) override;
    bool IsStreamLoaded(const std::string& path);
    // Takes only the explicitly-loaded mutex: any thread. Case-insensitive.
    bool IsExplicitlyLoaded(const std::string& path);
    // Opens realPath as the stream of path, kept loaded. A stream that is
    // already open is replaced (logged). False when the file cannot be read.
    bool LoadStreamFromFile(const std::string& path, const std::string& realPath);
    // Like LoadStreamFromFile with options and a base offset, but only when
    // the stream is not open yet; then true without reading.
    // images: the stream's companions (entries may be null), taken over
    // whatever the outcome and kept for the run like a file's.
    bool LoadExternalStream(const std::string& path, const std::string& realPath, uint32_t options,
                            uint32_t baseOffset, ResourceImage* images[kResourceImageGroupCount] = nullptr);
    // blocks[i] holds bytes [i * SerializedFile::kMemoryBlockSize, ...); they
    // must outlive the stream. Replaces a stream that is already open.
    // images as for LoadExternalStream.
    bool LoadStreamFromMemory(const std::string& path, uint8_t* const* blocks, size_t length, uint32_t baseOffset,
                              ResourceImage* images[kResourceImageGroupCount] = nullptr);
    // The path, remapped, names a file that exists: the stream would open
    // from disk when asked for.
    bool HasFileForStream(const std::string& path);
    // The stream's file, opened when needed; null when it cannot be.
    SerializedFile* GetSerializedFile(const std::string& path);
    // Closes the stream's file; its instance IDs stay mapped.
    void UnloadStream(const std::string& path);
    // Closes every open stream that was opened lazily and logs the count.
    void UnloadNonDirtyStreams();
    // Forgets every instance ID of the stream. False for an unknown path.
    bool ForgetStreamObjects(const std::string& path);
    // The IDs of the stream whose objects are live.
    void CollectLoadedInstanceIDs(const std::string& path, set_labeled<int>& instanceIDs);

    // --- Objects, main thread ---

    // The object read from its file and woken (PostLoad 1), or one the
    // loading thread read, integrated now; null when neither can be had.
    Object* LoadObject(int instanceID) override;
    // Reads the object's fields again from its file. False (logged) when it
    // has none.
    bool ReloadObjectFromFile(Object* object);
    // The ID stops standing for its file entry and the object (when live)
    // stops being persistent. Modes 1 (destruction) and 2 also mark the entry
    // destroyed in its file, so it is never read again while the file is open.
    void DetachObjectFromFile(int instanceID, int mode) override;

    // --- Threaded loading (PersistentManagerThreadedLoading.cpp) ---

    // Loading thread. The object read but not yet integrated; null when it
    // cannot be read.
    Object* LoadObjectThreaded(int instanceID) override;
    // Loading thread. Reads every ID not live, queued or being read already;
    // every ID steps the progress.
    void LoadObjectsThreaded(const int* instanceIDs, int count, LoadProgress* progress);
    // Loading thread. Reads the given local IDs of the file, or with count -1
    // every available object (localIDs is filled, progress total raised).
    // instanceIDs receives each object's ID. With preallocate the IDs are
    // fixed in advance (2 * local ID past the highest mapped one), never
    // mapped, and the objects are not persistent. 1 when the file cannot be
    // opened, or its local IDs give no valid preallocated IDs (negative, or
    // past the largest instance ID; logged as corruption, every ID 0), else 0.
    int LoadFileCompletelyThreaded(const std::string& path, vector_labeled<int>& localIDs,
                                   vector_labeled<int>& instanceIDs, int count, bool preallocate,
                                   LoadProgress* progress);
    // Loading thread. Allows time-budgeted integration and returns once the
    // main thread has integrated everything read so far. It looks again
    // when the main thread empties the list, at the latest after the poll
    // interval (0.1 s).
    void WaitForIntegration();
    void SetIntegrationPollSeconds(double seconds) { m_IntegrationPollSeconds = seconds; }
    // Signalled whenever HasIntegrationReady may have become true: once
    // WaitForIntegration has allowed integration, and while it is allowed
    // each time the loading thread completes an object, so that a main
    // thread waiting for work integrates at once instead of polling. Null
    // for none; the wake must outlive its setting.
    void SetIntegrationReadyWake(WakeEvent* wake) { AtomicStore(&m_IntegrationReadyWake, wake); }
    WakeEvent* GetIntegrationReadyWake() const { return AtomicLoad(&m_IntegrationReadyWake); }
    // Main thread, once a frame. While the loading thread waits for it,
    // integrates read objects in reading order until budgetSeconds have passed
    // (at least one). Never waits for a lock.
    void IntegrateThreadedObjects(float budgetSeconds);
    // Main thread. Integrates every completely read object and wakes them in
    // post-load order.
    void IntegrateAllThreadedObjects();
    // The same without waking them: they enter the instance-ID map and the
    // queue, whose PostLoadAllSorted the caller runs (outside every lock).
    void MoveThreadedObjectsToQueue(PostLoadQueue& queue);
    // Main thread, main mutex held. Integrates the object of the ID if it is
    // waiting; null otherwise.
    Object* IntegrateOne(int instanceID);
    bool HasPendingIntegration();
    // IntegrateThreadedObjects would take an object now: the loading thread
    // waits for integration and the first waiting object is read whole.
    bool HasIntegrationReady();
    // Waiting in the integration list.
    bool IsQueuedForIntegration(int instanceID);
    // Waiting for integration or being read in the current batch.
    bool IsBeingLoaded(int instanceID);
    Object* FindIntegratingObject(int instanceID);

    // For inspection; hold the main mutex.
    const Remapper& GetRemapper() const { return *m_Remapper; }
    Remapper& GetRemapper() { return *m_Remapper; }
    int GetCacheBlockCount() const { return m_CacheBlockCount; }
    // A file of the bundle was refused during the run (corrupted, a level in
    // a shared-assets or resources file's place, a folder in a file's
    // place), had an object's bytes read past or lacked an object a
    // reference named, or held objects whose links were mended as they
    // loaded. The run plays on; the
    // player ends it with status 1. Any thread.
    bool FoundADamagedFile() const { return m_FoundDamagedFile.load(); }
    // Counts a file refused by its reader's caller (a level file that holds
    // no level manager, built-in resources whose objects disagree with their
    // table), which named it. Any thread.
    void NoteDamagedFile();
    // True when path (resolved as the manager does) is a folder: the first
    // time logs "The file '...' is a folder, not a file; it is not loaded."
    // and counts it as a damaged file. Any thread.
    bool RefuseFolder(const std::string& path);
    // Names the files of the objects mended as they loaded (Object::
    // NoteRepairedAsLoaded) and counts them as damaged; an object the
    // manager no longer maps (a level's, whose file is forgotten once it is
    // read, and mended as its scene wakes) is loadedPath's, or without one
    // the last level's. Main thread, with neither the manager's nor the
    // instance-ID lock held.
    void NameFilesOfRepairedObjects(const std::string& loadedPath = std::string());

protected:
    // Appends an empty stream entry and its two empty name-space maps.
    void AddStreamEntry();
    Mutex& GetMainMutex() { return m_Mutex; }

private:
    struct StreamEntry
    {
        SerializedFile* file;
        int highestLocalID;
        // Companion files, loaded once and kept for the run: arrays read from
        // them point into their bytes.
        ResourceImage* images[kResourceImageGroupCount];
        bool imagesLocated;
        // Opened and refused (a level in a shared-assets file's place, a
        // folder in a file's place): not tried again.
        bool refused;
    };
    // Global stream index -> local file ID within a file, and back.
    typedef SortedVectorMap<int, int> FileIDMap;

    struct IntegrationEntry
    {
        int instanceID;
        const TypeTree* typeTree;
        Object* object;
        uint8_t typeTreeChanged;
        uint8_t completed;
    };
    typedef std::list<IntegrationEntry, PoolNodeAllocator<IntegrationEntry>> IntegrationList;
    typedef std::unordered_map<int, IntegrationList::iterator, std::hash<int>, std::equal_to<int>,
                               STLAllocator<std::pair<const int, IntegrationList::iterator>, kMemSerialization>>
        IntegrationIndex;
    typedef std::unordered_set<int, std::hash<int>, std::equal_to<int>, STLAllocator<int, kMemSerialization>> IDSet;

    struct CaseInsensitiveLess
    {
        bool operator()(const std::string& a, const std::string& b) const;
    };

    // Stream opening (main mutex held).
    SerializedFile* OpenStreamLazily(int streamIndex);
    // The open file of the ID's stream; null when the ID has none or it cannot be opened.
    SerializedFile* OpenStreamOfInstanceID(int instanceID, int* streamIndex, int* localID);
    // A file read from disk for an explicit load; null when it cannot be read.
    SerializedFile* OpenKeptLoadedFile(const std::string& realPath, uint32_t options, uint32_t baseOffset,
                                       ResourceImage* images[kResourceImageGroupCount]);
    void LocateResourceImages(StreamEntry& stream, const std::string& resolvedPath);
    // Takes images as the stream's companions; ones it replaces stay alive.
    void AdoptResourceImages(StreamEntry& stream, ResourceImage* images[kResourceImageGroupCount]);
    std::string ResolvePath(const std::string& path) const;
    // A load of a local ID the file has no entry for: a reference made for
    // another file. Names the file once and counts it as damaged. Hold the
    // main mutex.
    void NoteMissingObject(const SerializedFile& file, int localID);
    void SetUpNameSpace(int streamIndex);
    bool InstallExplicitStream(int streamIndex, const std::string& path, SerializedFile* file);
    void CloseStream(int streamIndex);
    void DestroyStreamFile(int streamIndex);
    int FindStreamIndex(const std::string& path);

    // Threaded reading (main mutex held, stream pushed).
    void ReadObjectThreaded(SerializedFile& file, int localID, int instanceID, bool isPersistent);
    void ClearIDsQueuedOrLive(int* instanceIDs, int count);
    // Room in the integration index and the loading set for count more IDs.
    void ReserveForBatch(size_t count);
    void ClearLoadingIDs();
    // Integration mutex held; the entry's object enters the instance-ID map.
    Object* TakeEntry(IntegrationList::iterator entry);

    vector_labeled<StreamEntry, kMemSerialization> m_Streams;
    // Companions replaced by newer ones: objects may still point into them.
    vector_labeled<ResourceImage*, kMemSerialization> m_RetiredImages;
    vector_labeled<FileIDMap, kMemSerialization> m_GlobalToLocal;
    vector_labeled<FileIDMap, kMemSerialization> m_LocalToGlobal;
    std::unique_ptr<Remapper> m_Remapper;
    SortedVectorMap<std::string, std::string, CaseInsensitiveLess> m_PathRemap;
    int m_CacheBlockCount;
    std::atomic<bool> m_FoundDamagedFile{false};
    std::string m_LastLevelPath;
    std::set<std::string> m_NamedDamagedPaths;
    std::set<std::string> m_NamedFolders;
    std::set<std::string> m_NamedMissingObjects;
    Mutex m_NamedPathsMutex;
    vector_labeled<int, kMemSerialization> m_ActiveNameSpace;
    set_labeled<std::string, kMemSerialization> m_ExplicitlyLoaded;
    Mutex m_Mutex;
    Mutex m_IntegrationMutex;
    Mutex m_ExplicitlyLoadedMutex;
    uint8_t m_AllowIntegration;
    // Signalled by the main thread when it empties the integration list.
    WakeEvent m_IntegrationEmptied;
    WakeEvent* m_IntegrationReadyWake;
    double m_IntegrationPollSeconds;

    NodePool m_IntegrationPool;
    IntegrationList m_IntegrationList;
    IntegrationIndex m_IntegrationIndex;
    IDSet m_LoadingIDs;
};

// Null before the manager is made and after it is gone.
PersistentManager* GetPersistentManager();

// The persistent manager's main mutex (when a manager exists), then the
// instance-ID lock: for work that deletes objects under the instance-ID lock
// and also detaches, reloads or unloads through the manager.
class PersistentAndInstanceIDLock
{
public:
    PersistentAndInstanceIDLock();
    ~PersistentAndInstanceIDLock();
    PersistentAndInstanceIDLock(const PersistentAndInstanceIDLock&) = delete;
    PersistentAndInstanceIDLock& operator=(const PersistentAndInstanceIDLock&) = delete;

private:
    PersistentManager* m_Manager;
};
