/*
 * Marks what is reachable with an explicit stack instead of recursion, so deep reference chains do
 * not use up the call stack. Trace marks the roots, then pops objects and runs the remap transfer
 * over each; the transfer hands every reference to RemapID, which queues the target through Mark.
 * Objects queued by Mark outside Trace wait for the next Trace call.
 */
#include "Runtime/Player/UnusedAssetMarking.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "Runtime/Core/Utilities/LogAssert.h"

using Orrex::Component;
using Orrex::GameObject;

int GetDebugUnloadMode()
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings != nullptr ? settings->debugUnloadMode : 0;
}

GarbageCollector::GarbageCollector() : m_Current(nullptr)
{
}

GarbageCollector::~GarbageCollector()
{
}

int GarbageCollector::RemapID(int instanceID, int)
{
    if (instanceID == 0)
        return instanceID;
    Object* object = FindLiveObjectByInstanceID(instanceID);
    // The reached test ends cycles: if A and B refer to each other, B's reference finds A already
    // reached, and each is traced once.
    if (object != nullptr && !HasUnusedAssetMark(*object, kMarkReached))
        Mark(*object);
    return instanceID;
}

void GarbageCollector::Mark(Object& object)
{
    if (object.SkipsReferenceMarking())
    {
        AddUnusedAssetMark(object, kMarkReached | kMarkDone);
        return;
    }
    // Set when queueing, not when tracing, so that a second reference does not queue the object
    // again.
    AddUnusedAssetMark(object, kMarkReached);
    m_Pending.push_back(&object);
}

void GarbageCollector::Trace(const vector_labeled<Object*>& roots, bool sceneGameObjectsAreSpecial)
{
    const int debugMode = GetDebugUnloadMode();
    for (Object* root : roots)
    {
        if (debugMode >= 2)
            ConsolePrintf("Root %s %s\n", root->GetClassName(), root->GetName());
        if (sceneGameObjectsAreSpecial && root->GetClassID() == ClassID::GameObject && !root->IsPersistent())
        {
            // Done at once and not queued; only the components listed on it are followed.
            AddUnusedAssetMark(*root, kMarkReached | kMarkDone);
            GameObject& gameObject = static_cast<GameObject&>(*root);
            for (int i = 0; i < gameObject.GetComponentCount(); ++i)
            {
                Component* component = gameObject.GetComponentAtIndex(i);
                // A component may already be reached as a root or through another reference.
                if (component == nullptr || HasUnusedAssetMark(*component, kMarkReached))
                    continue;
                if (gameObject.GetComponentClassIDAtIndex(i) == ClassID::Transform)
                    AddUnusedAssetMark(*component, kMarkReached | kMarkDone);
                else
                    Mark(*component);
            }
        }
        else if (!HasUnusedAssetMark(*root, kMarkReached))
        {
            Mark(*root);
        }
    }

    PPtrRemapTransfer transfer(this, kUnusedAssetTraceOptions, false);
    while (!m_Pending.empty())
    {
        Object* object = m_Pending.back();
        // Popped before the transfer, which may push more objects and move the vector's storage.
        m_Pending.pop_back();
        if (object == nullptr)
            continue;
        if (debugMode >= 2)
            ConsolePrintf("Dependency %s %s\n", object->GetClassName(), object->GetName());
        m_Current = object;
        object->TransferRemap(transfer);
        AddUnusedAssetMark(*object, kMarkReached | kMarkDone);
    }
    m_Current = nullptr;
}
