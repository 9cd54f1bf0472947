#pragma once
// What Resources.Load, LoadAll and UnloadAsset do with the resource manager,
// for any way of naming the wanted type: the bindings match managed types,
// engine code and tests match class IDs. Main thread.

#include "Runtime/Allocator/STLAllocator.h"

#include <string>

class Object;

// Decides what a listed asset gives for the wanted type.
class ResourceTypeQuery
{
public:
    virtual ~ResourceTypeQuery() {}
    // The asset itself when it is of the type, else (for a game object) its
    // first component of the type; null when neither.
    virtual Object* Match(Object& asset) = 0;
};

// Matches by class ID: the asset when it derives from the class, else a game
// object's first component that does.
class ClassIDResourceQuery : public ResourceTypeQuery
{
public:
    explicit ClassIDResourceQuery(int classID) : m_ClassID(classID) {}
    Object* Match(Object& asset) override;

private:
    int m_ClassID;
};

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
