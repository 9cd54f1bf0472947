/*
 * Answers asset lookups against a bundle's stored container and keeps track of where the bundle's
 * files came from. Lookups pick a range of container entries, and the loading calls pass theirs to
 * Collect, which resolves each asset, tests it against the type query and pulls in its preload
 * slice. The stream, the cached-file record and the file entries are alternative sources, swapped
 * through setters that give up the previous one. Unload asks those sources for the file names,
 * then hands the bundle over to be destroyed.
 */
#include "Runtime/Player/AssetBundle.h"

#include "PlatformDependent/CommonWebPlugin/OrrexWebStream.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Player/LevelSwitching.h"
#include "Runtime/Settings/ResourceTypeQuery.h"
#include "Runtime/SerializeTransfer/TransferKinds.h"
#include "Runtime/Core/Utilities/StringOperations.h"

IMPLEMENT_CLASS(AssetBundle)
IMPLEMENT_OBJECT_SERIALIZE(AssetBundle)

namespace
{
const int kDontSaveHideFlags = 4;

AssetBundleEntryInfo EntryInfoOf(const AssetInfo& info)
{
    return {info.preloadIndex, info.preloadSize, info.asset.GetInstanceID()};
}
} // namespace

// The comparison ignores case and wants at least one character before the suffix: "level0.RESS"
// counts as an image name, ".res" alone does not.
bool IsResourceImageEntryName(const std::string& name)
{
    static const char* const kSuffixes[] = {".resG", ".res", ".resS"};
    for (const char* suffix : kSuffixes)
    {
        const size_t length = std::char_traits<char>::length(suffix);
        if (name.size() > length && StrICmp(name.c_str() + name.size() - length, suffix) == 0)
            return true;
    }
    return false;
}

AssetBundle::AssetBundle(MemLabelId label, ObjectCreationMode mode)
    : NamedObject(label, mode), m_SourceStream(nullptr), m_CachedFiles(nullptr), m_FileEntries(nullptr)
{
    SetHideFlags(kDontSaveHideFlags);
}

AssetBundle::~AssetBundle()
{
    SetSourceStream(nullptr);
    SetCachedFiles(nullptr);
    SetFileEntries(nullptr);
}

void AssetBundle::SetSourceStream(OrrexWebStream* stream)
{
    // The new stream is retained before the old one is released, so setting the same stream again
    // can't drop its last reference in between. LoadAssetBundleFromStream later reads the instance
    // ID stored here to find the bundle already made from a stream.
    if (stream != nullptr)
    {
        stream->Retain();
        stream->SetAssetBundleID(GetInstanceID());
    }
    if (m_SourceStream != nullptr)
        m_SourceStream->Release();
    m_SourceStream = stream;
}

void AssetBundle::SetCachedFiles(AssetBundleCachedFiles* files)
{
    // The second test covers being handed the record already held: it must not be deleted, because
    // the pointer is stored again just below. SetFileEntries follows the same rule.
    if (m_CachedFiles != nullptr && m_CachedFiles != files)
        ORREX_DELETE(m_CachedFiles, kMemFile);
    m_CachedFiles = files;
}

void AssetBundle::SetFileEntries(BundleFileEntries* entries)
{
    if (m_FileEntries != nullptr && m_FileEntries != entries)
        ORREX_DELETE(m_FileEntries, kMemFile);
    m_FileEntries = entries;
}

AssetBundle::Range AssetBundle::GetContainerRange(const std::string& name) const
{
    return m_Container.equal_range(ToLower(name));
}

int AssetBundle::GetPreloadInstanceID(int index) const
{
    if (index < 0 || size_t(index) >= m_PreloadTable.size())
        return 0;
    return m_PreloadTable[size_t(index)].GetInstanceID();
}

void AssetBundle::PreloadSlice(const AssetInfo& info)
{
    // An asset with index 3 and size 2 resolves table entries 3 and 4; size 0 loads nothing. An
    // index outside the table goes through as ID 0.
    for (int i = info.preloadIndex; i < info.preloadIndex + info.preloadSize; ++i)
        ResolveInstanceID(GetPreloadInstanceID(i));
}

void AssetBundle::Collect(Range range, ResourceTypeQuery& query, vector_labeled<Object*>* results, bool firstOnly)
{
    // Loading runs arbitrary post-load steps: walk a copy of the entries.
    vector_labeled<AssetInfo> entries;
    for (Container::const_iterator it = range.first; it != range.second; ++it)
        entries.push_back(it->second);
    for (const AssetInfo& entry : entries)
    {
        Object* asset = ResolveInstanceID(entry.asset.GetInstanceID());
        if (asset == nullptr)
            continue;
        // The asset and its component are tested independently, without an else: when firstOnly is
        // false, a game object that passes both tests adds two results. An entry that passes
        // neither does not get its slice loaded here.
        if (query.IsOfType(*asset))
        {
            PreloadSlice(entry);
            results->push_back(asset);
            if (firstOnly)
                return;
        }
        Orrex::GameObject* gameObject = DynamicObjectCast<Orrex::GameObject>(asset);
        Object* component = gameObject != nullptr ? query.FindComponent(*gameObject) : nullptr;
        if (component != nullptr)
        {
            PreloadSlice(entry);
            results->push_back(component);
            if (firstOnly)
                return;
        }
    }
}

Object* AssetBundle::Load(const std::string& name, ResourceTypeQuery& query)
{
    vector_labeled<Object*> results;
    Collect(GetContainerRange(name), query, &results, true);
    return results.empty() ? nullptr : results.front();
}

void AssetBundle::LoadAll(ResourceTypeQuery& query, vector_labeled<Object*>* results)
{
    // Results are appended to what the caller's vector already holds, and an asset stored under
    // two names is reported once for each.
    Collect(Range(m_Container.begin(), m_Container.end()), query, results, false);
}

bool AssetBundle::Contains(const std::string& name) const
{
    const Range range = GetContainerRange(name);
    return range.first != range.second;
}

Object* AssetBundle::GetMainAsset()
{
    PreloadAssetBundleEntry(*this, std::string());
    return ResolveInstanceID(m_MainAsset.asset.GetInstanceID());
}

bool AssetBundle::FindEntry(const std::string& name, AssetBundleEntryInfo* info) const
{
    // Of several entries sharing the key, the first in the range is reported. When the name is
    // missing, *info keeps its old contents.
    const Range range = GetContainerRange(name);
    if (range.first == range.second)
        return false;
    *info = EntryInfoOf(range.first->second);
    return true;
}

AssetBundleEntryInfo AssetBundle::GetMainAssetInfo() const
{
    return EntryInfoOf(m_MainAsset);
}

// Uses one source only, tried in a fixed order; a stream with an in-memory directory wins even
// when it lists nothing. File entries need no image filter here, because LoadAssetBundleFromFile
// strips the images before handing them over.
bool AssetBundle::GetSerializedFileNames(vector_labeled<std::string>& names) const
{
    names.clear();
    FileStream* files = m_SourceStream != nullptr ? m_SourceStream->GetFileStream() : nullptr;
    if (files != nullptr && IsMemoryFileStreamKind(files->GetKind()))
    {
        for (const FileStreamEntry& entry : files->GetDirectory())
            if (!IsResourceImageEntryName(entry.name))
                names.push_back(entry.name);
    }
    else if (m_CachedFiles != nullptr)
    {
        names.assign(m_CachedFiles->files.begin(), m_CachedFiles->files.end());
    }
    else if (m_FileEntries != nullptr)
    {
        for (const BundleFileEntry& entry : *m_FileEntries)
            names.push_back(entry.name);
    }
    return !names.empty();
}

void AssetBundle::Unload(bool unloadAllLoadedObjects)
{
    // The names are copied into a local list, since the bundle's own records go away with it
    // during the call below.
    vector_labeled<std::string> files;
    const bool hasFiles = GetSerializedFileNames(files);
    // Destroys this bundle: nothing of it may be touched afterwards.
    UnloadAssetBundleStreams(this, hasFiles ? &files : nullptr, unloadAllLoadedObjects);
}
