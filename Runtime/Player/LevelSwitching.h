#pragma once
// Moving the world from one level to the next: the level state (loaded index
// and the objects kept across loads), the three completions of a level load
// (replacing, additive, the first level from "mainData") and unloading the
// files of an asset bundle. Main thread.

#include "Runtime/Core/Allocator/STLAllocator.h"

#include <string>

class Object;

typedef vector_labeled<int, kMemSerialization> LevelObjectList;

// Index -1 and an empty keep set, as at process start, then the index.
void ResetLevelState(int levelIndex);
int GetLoadedLevelIndex();
// The build settings' name of the loaded level.
std::string GetLoadedLevelName();
// Keeps the object's ID (0 for none) in the set that survives level loads.
// Destroyed objects' IDs stay harmlessly.
void KeepObjectAcrossLevelLoads(Object* object);
// The same, only while playing and for a real object.
void KeepAcrossLevelLoadsWhilePlaying(Object* object);
const set_labeled<int>& GetKeptAcrossLevelLoads();

// Replacing load: destroys the world but what the kept objects reach, takes
// the new level's managers, then sends "OnLevelWasLoaded" with the index.
void PlayerLoadLevel(int levelIndex, const std::string& levelPath, const LevelObjectList& levelManagers);
// Additive load: the world stays; the new objects' lightmap indexes move past
// the lightmaps already there.
void FinishAdditiveLevelLoad(const std::string& levelPath, const LevelObjectList& loadedObjects);
void ShiftLightmapIndexes(const LevelObjectList& loadedObjects);
// First level: the level managers of "mainData".
void FinishMainDataLoad(const LevelObjectList& levelManagers);

// Destroys every game object that is not from a file and not marked to stay,
// and the level managers.
void DestroyWorld();
void FinishLevelLoad(const std::string& levelPath, const LevelObjectList& levelManagers);
// Wakes what the loading thread read and closes the file unless it was
// opened explicitly.
void CompleteLoadedFile(const std::string& path);

// Deletes every live object of the file, then forgets the file's IDs.
void UnloadAssetBundleFile(const std::string& path);
// The bundle's files (null when it has none left: logged) unloaded or just
// forgotten (their loaded objects stay as run-time objects), then the bundle
// object detached and destroyed and the files closed. Holds the loading lock.
void UnloadAssetBundleStreams(Object* bundle, const vector_labeled<std::string>* files, bool unloadAllLoadedObjects);

// Points the level-load operations at the completions above.
void InstallLevelLoadCompletions();
