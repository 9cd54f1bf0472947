#pragma once
// The global managers: read from "mainData" (slot i of the ManagerTable is
// the object with local file ID i + 1, slots 0-17) and the table rebuilt from
// whatever managers are live when a level comes in. Main thread.

#include "Runtime/Core/Allocator/STLAllocator.h"

#include <string>

class GameManager;

// Slots 0, 1, 11, 6, 13 (player, input, build, render and quality settings),
// which the host needs before the graphics device exists. "" on success,
// else the error for the first slot that failed; the rest are not tried.
std::string PreloadGlobalManagers(const std::string& path);
// True for the slots above, which "mainData" must hold.
bool IsPreloadedManagerSlot(int slot);
// Every global slot: loaded from the file, or made with defaults when the
// file has no manager there. Then the table is filled from the live managers
// and the instance-ID floor raised. "" on success.
std::string PlayerLoadGlobalManagers(const std::string& path);
// Fills every slot with its one live manager; names each global slot with
// none (" Missing X") or several (" Too many instances of X").
std::string CollectGlobalManagers();
// Fills every slot from the live managers of exactly its class: several are
// logged and the first taken, none gets one made with defaults. The level's
// managers are loaded first; an ID that is no manager is logged.
void RebuildManagerTable(const vector_labeled<int, kMemSerialization>& levelManagers);
// Created, reset, woken (PostLoad 0) and named after its class.
GameManager* CreateGameManagerWithDefaults(int classID);
// The manager table's slot as a GameManager; null when it holds none.
GameManager* GetGameManagerInSlot(int slot);
