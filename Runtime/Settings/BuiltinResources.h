#pragma once
// The built-in resource store: a fixed table of the assets inside the
// built-in resources file (standard shaders, the default font, primitive
// meshes, the default GUI skin and its textures, a few scripts), found by
// class and name. Built once during graphics start-up, read-only afterwards.
// Main thread.

#include "Runtime/Core/Allocator/STLAllocator.h"

#include <cstddef>
#include <string>

class Object;

// One row of the fixed table: the asset's local ID inside the file, its name
// and its registered class name. Names repeat across classes ("Arial.ttf" is
// a font, its texture and its material).
struct BuiltinResourceRow
{
    int fileID;
    const char* name;
    const char* className;
};

// The table in its fixed order, for tools that name the file's assets (the
// data tool); needs no persistent manager.
const BuiltinResourceRow* GetBuiltinResourceRows(size_t* count);

struct BuiltinResourceEntry
{
    const char* name; // the table's literal, never copied
    int classID;      // -1 when the class name is not registered
    int fileID;       // local ID inside the built-in resources file
    int instanceID;   // the persistent manager's ID for (file, fileID)
};

class DefaultResourceStore
{
public:
    // Fills the table from scratch; instance IDs are taken from the current
    // persistent manager without loading anything. A file whose objects
    // disagree with the table's classes (another file in its place) is
    // named then, and counted as damaged.
    void Build();
    // Appends one row; Build sorts them.
    void Register(int fileID, const char* name, const char* className);
    // The object of (class, name), loaded from the file when needed. Null
    // without a message when the pair is not in the table (or before Build);
    // null with an error when the file lacks it or has another class there.
    Object* GetResource(int classID, const std::string& name);

    bool IsReady() const { return m_Ready; }
    const std::string& GetPath() const { return m_Path; }
    const vector_labeled<BuiltinResourceEntry, kMemResource>& GetEntries() const { return m_Entries; }

private:
    void CheckFileAgainstTable() const;

    vector_labeled<BuiltinResourceEntry, kMemResource> m_Entries;
    std::string m_Path;
    bool m_Ready = false;
};

DefaultResourceStore& GetDefaultResourceStore();

template<class T>
T* GetBuiltinResource(const std::string& name)
{
    return static_cast<T*>(GetDefaultResourceStore().GetResource(T::kClassID, name));
}

// The store's file as the engine names it; start-up maps it into the
// application's data folder.
extern const char* const kDefaultResourcesPath;
