#pragma once
// Engine start-up in its two stages, the global managers from "mainData",
// the manager table, the level state and the completion of the first level.
// Main thread.

#include "Runtime/Misc/PreloadLevelOperation.h"

#include <string>

class GameManager;

// Temp allocator and main thread, the class registry, message IDs, manager
// class IDs, default tags and layers, the screen manager. Always true.
bool InitializeEngine();
// Once: the engine version line, the job scheduler, the classes'
// post-initialisation callbacks and the message handler. Always true.
bool InitializeEngineGraphics();

// The managers needed before graphics (slots 0, 1, 11, 6, 13) from the file;
// "" or the first failure ("Could not preload global game manager #%i").
std::string PreloadGlobalManagers(const std::string& path);
// Slots 0-17 from the file, defaults for what the file lacks; "" or the
// failure text.
std::string PlayerLoadGlobalManagers(const std::string& path);
// Fills the table from the live managers; the missing and duplicated global
// managers as one text ("" when none).
std::string CollectGlobalManagers();
// Every slot from the live managers of its exact class: the first of
// several (logged), a new default one for none. Never fails.
void RebuildManagerTable(const InstanceIDList& levelManagers);
GameManager* CreateGameManagerWithDefaults(int classID);

// The level index becomes index and the objects kept across loads are
// forgotten.
void ResetLevelState(int index);
int GetLoadedLevelIndex();

// The first level's completion: level managers from "mainData" replace
// those of the table, every object read is woken.
void FinishMainDataLoad(const InstanceIDList& levelManagers);
