#pragma once
// What Resources.Load, LoadAll and UnloadAsset do with the resource manager,
// for any way of naming the wanted type (ResourceTypeQuery.h). Main thread.

#include "Runtime/Core/Allocator/STLAllocator.h"
#include "Runtime/Settings/ResourceTypeQuery.h"

#include <string>

// The first entry of the path (any case) that gives a result, after loading
// what its asset depends on; null when none does. Logs nothing.
Object* LoadResource(const std::string& path, ResourceTypeQuery& query);
// Every entry at or under the folder path ("" for all), in key order, each
// asset's dependencies loaded.
void LoadAllResources(const std::string& path, ResourceTypeQuery& query, vector_labeled<Object*>* results);
// True when key lies at or under path: equal, path empty, or key continues
// path (compared ignoring ASCII case) with '/'.
bool IsResourcePathUnder(const std::string& key, const std::string& path);
// Deletes a live asset at once, under the instance-ID lock. Game objects,
// components and managers are refused with an error naming the object (their
// owners still point at them); an object that is not in memory is left
// alone rather than loaded first. False when nothing was unloaded.
bool UnloadResourceAsset(int instanceID);
