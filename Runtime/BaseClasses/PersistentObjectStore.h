#pragma once
// What the object model needs from the persistent manager (Runtime/Serialize),
// which sits above it: loading an object that is referenced by ID but not in
// memory, and detaching an object from its file when it is destroyed. The
// persistent manager installs itself at construction and removes itself at
// destruction. With nothing installed, nothing loads and detaching does
// nothing.

class Object;

class PersistentObjectStore
{
public:
    virtual ~PersistentObjectStore() {}

    // Main thread: reads the object of a file-backed ID and runs its post-load; null when it cannot.
    virtual Object* LoadObject(int instanceID) = 0;
    // Loading thread: reads the object without waking it; null when it cannot.
    virtual Object* LoadObjectThreaded(int instanceID) = 0;
    // Forgets the ID's file entry and clears the object's persistent flag.
    // Mode 1 (destruction) also marks the entry destroyed in its file.
    virtual void DetachObjectFromFile(int instanceID, int mode) = 0;
    // True when LoadObject could produce the object.
    virtual bool IsObjectAvailable(int instanceID) = 0;
};

// Null removes the store.
void SetPersistentObjectStore(PersistentObjectStore* store);
PersistentObjectStore* GetPersistentObjectStore();
