#pragma once
// BuildSettings (class 141, manager slot 11): the build the player runs — its
// levels in build order, a few build-time switches, the engine version that
// built the content and the serialization hash of each engine class. Resolves
// a level, by index or by name, to the level file and shared-assets file a
// level load reads. Main thread only.

#include "Runtime/Core/Allocator/STLAllocator.h"
#include "Runtime/BaseClasses/GameManager.h"

#include <cstdint>
#include <string>
#include <utility>

class BuildSettings : public GlobalGameManager
{
public:
    DECLARE_OBJECT_CLASS(BuildSettings, GlobalGameManager)

    typedef std::pair<int, uint32_t> ClassHash;

    BuildSettings(MemLabelId label, ObjectCreationMode mode);

    DECLARE_OBJECT_SERIALIZE()

    // Derives the level file names and the numeric version.
    void PostLoad(int mode) override;

    // At least 1 once loaded: a build without levels still has level 0.
    int GetLevelCount() const { return int(levels.size()); }
    // "" for an index outside the level list.
    std::string GetLevelFileName(int index) const;
    // The last path component of the level's path without its extension;
    // "" outside the list.
    std::string GetLevelName(int index) const;
    // The first level whose name matches ignoring ASCII case, else -1.
    int GetLevelIndexByName(const std::string& name) const;
    // 0 for a class without a hash.
    uint32_t GetRuntimeClassHash(int classID) const;
    // A streamed level of the name ("BuildPlayer-<name>") has been loaded
    // explicitly, for instance from a web data file.
    bool StreamedLevelExists(const std::string& name) const;
    // Index -1 looks the level up by name, streamed levels first. False
    // (logged) when the level's file is not in the build.
    bool GetLevelAndAssetPaths(const std::string& name, int index, std::string* levelPath,
                               std::string* sharedAssetsPath, int* levelIndex) const;

    bool HasRenderTexture() const { return hasRenderTexture; }
    bool HasShadows() const { return hasShadows; }
    bool EnableDynamicBatching() const { return enableDynamicBatching; }
    bool IsDebugBuild() const { return isDebugBuild; }
    const std::string& GetVersion() const { return m_Version; }
    uint32_t GetNumericVersion() const { return numericVersion; }

    // Serialized fields, in file order.
    vector_labeled<std::string> levels;
    bool hasRenderTexture;
    bool hasShadows;
    bool enableDynamicBatching;
    bool isDebugBuild;
    std::string m_Version;
    // Sorted by class ID once loaded.
    vector_labeled<ClassHash> runtimeClassHashes;

protected:
    ~BuildSettings() override;

private:
    vector_labeled<std::string> levelFileNames;
    uint32_t numericVersion;
};

template<class TransferFunction>
void BuildSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(levels, "levels");
    transfer.Transfer(hasRenderTexture, "hasRenderTexture");
    transfer.Transfer(hasShadows, "hasShadows");
    transfer.Transfer(enableDynamicBatching, "enableDynamicBatching");
    transfer.Transfer(isDebugBuild, "isDebugBuild");
    transfer.Align();
    transfer.Transfer(m_Version, "m_Version");
    transfer.Transfer(runtimeClassHashes, "runtimeClassHashes");
}

// The manager in slot 11; GetBuildSettingsPtr is null before start-up has loaded it.
BuildSettings& GetBuildSettings();
BuildSettings* GetBuildSettingsPtr();
