#include "Runtime/GameCode/BehaviourManager.h"

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/GameCode/Behaviour.h"

namespace
{
BaseBehaviourManager* g_BehaviourManager = nullptr;
BaseBehaviourManager* g_FixedBehaviourManager = nullptr;
BaseBehaviourManager* g_LateBehaviourManager = nullptr;
BaseBehaviourManager* g_UpdateManager = nullptr;

void DeleteManager(BaseBehaviourManager*& manager)
{
    ORREX_DELETE(manager, kMemScriptManager);
    manager = nullptr;
}
} // namespace

BaseBehaviourManager::BaseBehaviourManager()
{
}

BaseBehaviourManager::~BaseBehaviourManager()
{
    for (QueueLists::value_type& entry : m_Lists)
    {
        // Clearing leaves every member unlinked.
        entry.second.second->clear();
        entry.second.first->clear();
        ORREX_DELETE(entry.second.second, kMemScriptManager);
        ORREX_DELETE(entry.second.first, kMemScriptManager);
    }
}

void BaseBehaviourManager::AddBehaviour(BehaviourListNode& node, int queueIndex)
{
    Lists& lists = m_Lists[queueIndex];
    if (lists.first == nullptr)
    {
        lists.first = ORREX_NEW(BehaviourList, kMemScriptManager)();
        lists.second = ORREX_NEW(BehaviourList, kMemScriptManager)();
    }
    lists.second->push_back(node);
}

void BaseBehaviourManager::RemoveBehaviour(BehaviourListNode& node)
{
    node.RemoveFromList();
}

void BaseBehaviourManager::IntegrateLateAddedBehaviours()
{
    for (QueueLists::value_type& entry : m_Lists)
        entry.second.first->append(*entry.second.second);
}

template<void (Behaviour::*Hook)()>
void BaseBehaviourManager::RunPass()
{
    IntegrateLateAddedBehaviours();
    for (QueueLists::value_type& entry : m_Lists)
    {
        BehaviourList& live = *entry.second.first;
        // The members wait in a local list and go back to the live list one
        // by one, each just before its hook runs: a member removed meanwhile
        // has left the local list and is not called, one added meanwhile is
        // in the added list until the next pass, and the running one can
        // remove itself from the live list.
        BehaviourList waiting;
        waiting.swap(live);
        while (!waiting.empty())
        {
            BehaviourListNode& node = waiting.front();
            live.push_back(node);
            (node.GetData()->*Hook)();
        }
    }
}

void BehaviourManager::Update()
{
    RunPass<&Behaviour::Update>();
}

void FixedBehaviourManager::Update()
{
    RunPass<&Behaviour::FixedUpdate>();
}

void LateBehaviourManager::Update()
{
    RunPass<&Behaviour::LateUpdate>();
}

void UpdateManager::Update()
{
    RunPass<&Behaviour::Update>();
}

BaseBehaviourManager& GetBehaviourManager()
{
    return *g_BehaviourManager;
}

BaseBehaviourManager& GetFixedBehaviourManager()
{
    return *g_FixedBehaviourManager;
}

BaseBehaviourManager& GetLateBehaviourManager()
{
    return *g_LateBehaviourManager;
}

BaseBehaviourManager& GetUpdateManager()
{
    return *g_UpdateManager;
}

void CreateBehaviourManagers()
{
    g_BehaviourManager = ORREX_NEW(BehaviourManager, kMemScriptManager)();
    g_FixedBehaviourManager = ORREX_NEW(FixedBehaviourManager, kMemScriptManager)();
    g_LateBehaviourManager = ORREX_NEW(LateBehaviourManager, kMemScriptManager)();
    g_UpdateManager = ORREX_NEW(UpdateManager, kMemScriptManager)();
}

void DestroyBehaviourManagers()
{
    DeleteManager(g_BehaviourManager);
    DeleteManager(g_FixedBehaviourManager);
    DeleteManager(g_LateBehaviourManager);
    DeleteManager(g_UpdateManager);
}
