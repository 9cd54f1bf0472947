#pragma once
// The player's persistent manager: streams are known by path name. Paths
// that differ only in letter case are one stream, which keeps the spelling
// it was first given.

#include "Runtime/Serialize/PersistentManager.h"

#include <map>

class PathNamePersistentManager : public PersistentManager
{
public:
    explicit PathNamePersistentManager(int cacheBlockCount) : PersistentManager(cacheBlockCount) {}

    int InsertFileIdentifier(const FileIdentifier& file, bool create) override;
    int InsertPathName(const std::string& path, bool create) override;
    // Empty for an index no path has.
    std::string GetPathName(int streamIndex) override;
    FileIdentifier GetFileIdentifier(int streamIndex) override;

private:
    map_labeled<std::string, int, kMemSerialization> m_PathToIndex; // lower-cased path -> stream index
    vector_labeled<std::string, kMemSerialization> m_Paths;
};
