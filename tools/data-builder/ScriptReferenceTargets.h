#pragma once
// The objects a script component's reference fields name while the builder
// reads it. The engine resolves a stored reference to a live object (no
// object, no reference), so each described target gets a stand-in of its
// class under the instance ID the builder's ID table gave the reference: a
// script component or asset a stand-in with its script, so that the field's
// class check holds. Writing the component then turns the stand-in's ID
// back into the same file and local ID. The stand-ins live as long as the
// table (one output file), so that they are there when the file is written;
// the table is the object store only while an Installed lives, around the
// reads of script components, so that no other object's read meets them.
// An error the engine logs meanwhile (a target of another class than the
// field's) is kept as the read's error.
// Main thread only.

#include "Runtime/BaseClasses/PersistentObjectStore.h"

#include <functional>
#include <string>
#include <vector>

class Object;
struct LogEntry;

class ScriptReferenceTargets : public PersistentObjectStore
{
public:
    // What an instance ID of the table stands for: the class of the described
    // object and, for a script component or asset, its script's instance ID
    // (0 for none). False, with the reason, when the ID names no described
    // object.
    typedef std::function<bool(int instanceID, std::string* className, int* scriptInstanceID, std::string* reason)>
        Describe;

    explicit ScriptReferenceTargets(Describe describe);
    ~ScriptReferenceTargets() override;

    class Installed
    {
    public:
        explicit Installed(ScriptReferenceTargets& targets);
        ~Installed();
        Installed(const Installed&) = delete;
        Installed& operator=(const Installed&) = delete;

    private:
        ScriptReferenceTargets& m_Targets;
        PersistentObjectStore* m_Previous;
    };

    ScriptReferenceTargets(const ScriptReferenceTargets&) = delete;
    ScriptReferenceTargets& operator=(const ScriptReferenceTargets&) = delete;

    Object* LoadObject(int instanceID) override;
    Object* LoadObjectThreaded(int instanceID) override;
    void DetachObjectFromFile(int, int) override {}
    bool IsObjectAvailable(int instanceID) override;

    // The first reference that named no described object, or the first
    // error logged while installed, since the last call; empty when none.
    std::string TakeError();

private:
    static void Listen(const LogEntry& entry, void* targets);

    Describe m_Describe;
    std::vector<Object*> m_StandIns;
    std::string m_Error;
};
