#pragma once
// AssetBundle (class 142): the table of contents of an asset bundle, stored
// as one object in the bundle's first serialized file. Scripts load its
// assets by name or by type, or take its main asset, through it; only Unload
// ends it (destroying one directly is refused). Names in the container are
// lower case and every lookup lower-cases its argument. Its references are
// not followed when unused assets are marked, though every bundle is kept.
// Main thread.

#include "Runtime/Core/Allocator/STLAllocator.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Player/PreloadLevelOperation.h"
#include "PlatformDependent/CommonWebPlugin/BundleFileHeader.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>

class OrrexWebStream;
class ResourceTypeQuery;

struct AssetInfo
{
    // The asset's slice of the preload table.
    int preloadIndex = 0;
    int preloadSize = 0;
    PPtr<Object> asset;

    static const char* GetTypeString() { return "AssetInfo"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(preloadIndex, "preloadIndex");
        transfer.Transfer(preloadSize, "preloadSize");
        transfer.Transfer(asset, "asset");
    }
};

// A script class the bundle's objects use, with its serialization hash when
// the bundle was built.
struct AssetBundleScriptInfo
{
    std::string className;
    std::string nameSpace;
    std::string assemblyName;
    uint32_t hash = 0;

    static const char* GetTypeString() { return "AssetBundleScriptInfo"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(className, "className");
        transfer.Transfer(nameSpace, "nameSpace");
        transfer.Transfer(assemblyName, "assemblyName");
        transfer.Transfer(hash, "hash");
    }
};

// A bundle opened from the download cache: its cached version and its
// serialized files.
struct AssetBundleCachedFiles
{
    int version = 0;
    vector_labeled<std::string, kMemFile> files;
};

class AssetBundle : public NamedObject, public AssetBundleEntries
{
public:
    DECLARE_OBJECT_CLASS(AssetBundle, NamedObject)
    DECLARE_OBJECT_SERIALIZE()

    typedef std::multimap<std::string, AssetInfo, std::less<std::string>,
                          STLAllocator<std::pair<const std::string, AssetInfo>, kMemFile>>
        Container;
    typedef std::pair<Container::const_iterator, Container::const_iterator> Range;
    typedef std::pair<int, uint32_t> ClassHash;

    // Hide flags 4: a bundle is never saved.
    AssetBundle(MemLabelId label, ObjectCreationMode mode);

    bool SkipsReferenceMarking() const override { return true; }

    // Entries whose key equals the name lower-cased (ASCII).
    Range GetContainerRange(const std::string& name) const;
    // Loads each object of the asset's slice of the preload table.
    void PreloadSlice(const AssetInfo& info);
    // For each entry in key order whose asset can be had: the asset when it is
    // of the type; then, for a game object, its first component of the type;
    // each after the entry's slice is loaded. firstOnly stops at the first.
    void Collect(Range range, ResourceTypeQuery& query, vector_labeled<Object*>* results, bool firstOnly);
    // Null when no entry of the name gives something of the type.
    Object* Load(const std::string& name, ResourceTypeQuery& query);
    void LoadAll(ResourceTypeQuery& query, vector_labeled<Object*>* results);
    bool Contains(const std::string& name) const;
    // The main asset, its slice loaded first unless it is live already.
    Object* GetMainAsset();
    // Forgets (or, with unloadAllLoadedObjects, deletes) what was loaded from
    // the bundle's files, destroys the bundle and closes the files.
    void Unload(bool unloadAllLoadedObjects);

    // The serialized files the bundle was opened from (resource images left
    // out); false when it has none left.
    bool GetSerializedFileNames(vector_labeled<std::string>& names) const;

    // AssetBundleEntries, for the loading operations.
    bool FindEntry(const std::string& name, AssetBundleEntryInfo* info) const override;
    AssetBundleEntryInfo GetMainAssetInfo() const override;
    int GetPreloadTableSize() const override { return int(m_PreloadTable.size()); }
    // 0 outside the table.
    int GetPreloadInstanceID(int index) const override;

    // Run-time state, never stored. The bundle holds one reference on its
    // stream and tells it its instance ID.
    void SetSourceStream(OrrexWebStream* stream);
    OrrexWebStream* GetSourceStream() const { return m_SourceStream; }
    // Owned from here on; null frees the old one.
    void SetCachedFiles(AssetBundleCachedFiles* files);
    const AssetBundleCachedFiles* GetCachedFiles() const { return m_CachedFiles; }
    void SetFileEntries(BundleFileEntries* entries);
    const BundleFileEntries* GetFileEntries() const { return m_FileEntries; }

    // Stored fields.
    vector_labeled<AssetBundleScriptInfo, kMemFile> m_ScriptCompatibility;
    vector_labeled<ClassHash, kMemFile> m_ClassCompatibility;
    vector_labeled<PPtr<Object>, kMemFile> m_PreloadTable;
    AssetInfo m_MainAsset;
    Container m_Container;

protected:
    // Releases the stream and frees the cached-file record and file entries.
    ~AssetBundle() override;

private:
    OrrexWebStream* m_SourceStream;
    AssetBundleCachedFiles* m_CachedFiles;
    BundleFileEntries* m_FileEntries;
};

template<class TransferFunction>
void AssetBundle::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_PreloadTable, "m_PreloadTable");
    transfer.Transfer(m_Container, "m_Container");
    transfer.Transfer(m_MainAsset, "m_MainAsset");
    transfer.Transfer(m_ScriptCompatibility, "m_ScriptCompatibility");
    transfer.Transfer(m_ClassCompatibility, "m_ClassCompatibility");
}

// Directory entries "<file>.resG", "<file>.res" and "<file>.resS" are the
// resource images of <file>, not serialized files.
bool IsResourceImageEntryName(const std::string& name);
