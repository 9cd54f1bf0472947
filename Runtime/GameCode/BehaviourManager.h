#pragma once
// The update lists. Each manager holds, per queue index, a live list and an
// added list of behaviour nodes. A pass first moves every added node to the
// end of its live list, then visits the queues in ascending index and, in
// each, the live members in the order they reached it. Changes during a pass
// are safe: a member removed (disabled, deactivated, destroyed) is not called
// later in the pass, and one added is first called in the next pass, at the
// end of its queue. Joining, leaving and each step of a pass are constant
// time. Main thread only.

#include "Runtime/Core/Allocator/STLAllocator.h"
#include "Runtime/Core/Utilities/LinkedList.h"

#include <map>
#include <utility>

class Behaviour;

typedef ListNode<Behaviour> BehaviourListNode;
typedef List<Behaviour> BehaviourList;

class BaseBehaviourManager
{
public:
    BaseBehaviourManager();
    virtual ~BaseBehaviourManager();
    BaseBehaviourManager(const BaseBehaviourManager&) = delete;
    BaseBehaviourManager& operator=(const BaseBehaviourManager&) = delete;

    // One pass over all lists.
    virtual void Update() = 0;

    // To the end of the added list of the queue, out of any list it was in.
    // The node's data is the behaviour its hook is called on.
    void AddBehaviour(BehaviourListNode& node, int queueIndex);
    // Out of whatever list holds it; an unlinked node is left alone.
    void RemoveBehaviour(BehaviourListNode& node);

protected:
    // Integration, then every live member's hook, queue by queue.
    template<void (Behaviour::*Hook)()>
    void RunPass();

private:
    void IntegrateLateAddedBehaviours();

    // first: the live list, second: the added list; made on the first use of
    // a queue index and kept until the manager goes.
    typedef std::pair<BehaviourList*, BehaviourList*> Lists;
    typedef map_labeled<int, Lists, kMemScriptManager> QueueLists;
    QueueLists m_Lists;
};

// Update of every member, after the GUI events.
class BehaviourManager : public BaseBehaviourManager
{
public:
    void Update() override;
};

// FixedUpdate, once in every fixed step.
class FixedBehaviourManager : public BaseBehaviourManager
{
public:
    void Update() override;
};

// LateUpdate, after the particle update.
class LateBehaviourManager : public BaseBehaviourManager
{
public:
    void Update() override;
};

// A second Update pass after the plug-in message queue. Nothing joins it, but
// it is created, run and destroyed like the others.
class UpdateManager : public BaseBehaviourManager
{
public:
    void Update() override;
};

// Created by Behaviour's class initialisation, deleted by its clean-up.
BaseBehaviourManager& GetBehaviourManager();
BaseBehaviourManager& GetFixedBehaviourManager();
BaseBehaviourManager& GetLateBehaviourManager();
BaseBehaviourManager& GetUpdateManager();

// Behaviour's class callbacks, in this order.
void CreateBehaviourManagers();
void DestroyBehaviourManagers();
