/*
 * Gives each path a stream index on first sight and answers later lookups from a lower-cased key,
 * while m_Paths keeps the spelling for the way back.
 */
#include "Runtime/Serialize/PathNamePersistentManager.h"

#include "Runtime/Core/Utilities/StringOperations.h"

int PathNamePersistentManager::InsertFileIdentifier(const FileIdentifier& file, bool create)
{
    return InsertPathName(file.pathName, create);
}

int PathNamePersistentManager::InsertPathName(const std::string& path, bool create)
{
    MutexAutoLock lock(GetMainMutex());
    const std::string key = ToLower(path);
    auto found = m_PathToIndex.find(key);
    if (found != m_PathToIndex.end())
        return found->second;
    if (!create)
        return -1;
    // The new index is the old length of m_Paths. AddStreamEntry has to follow each push, so that
    // the base class's stream tables have an entry at the same index.
    const int index = int(m_Paths.size());
    m_Paths.push_back(path);
    m_PathToIndex.emplace(key, index);
    AddStreamEntry();
    return index;
}

std::string PathNamePersistentManager::GetPathName(int streamIndex)
{
    MutexAutoLock lock(GetMainMutex());
    if (streamIndex < 0 || size_t(streamIndex) >= m_Paths.size())
        return std::string();
    return m_Paths[size_t(streamIndex)];
}

FileIdentifier PathNamePersistentManager::GetFileIdentifier(int streamIndex)
{
    FileIdentifier file;
    file.pathName = GetPathName(streamIndex);
    file.type = 0;
    return file;
}
