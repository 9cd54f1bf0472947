// The frame's update pass over 10,000 behaviours in 4 queues: the engine's
// BehaviourManager (intrusive lists, members re-linked one by one so that the
// pass survives changes) against a plain loop over a std::vector of the same
// behaviours calling the same virtual hook (the baseline), both in this run.
// Scenarios:
//   Pass        every member runs
//   PassWithChurn  as Pass, and every 100th member leaves and rejoins its
//                  lists in its hook (the baseline erases and appends)
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "tests/Support/EngineStartup.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
const int kBehaviours = 10000;
const int kQueues = 4;

std::vector<Behaviour*>* g_BaselineList = nullptr;

class CountingBehaviour : public Behaviour
{
public:
    CountingBehaviour(int queue, bool churns)
        : Behaviour(kMemBaseObject, kCreateObjectDefault), m_Node(this), m_Queue(queue), m_Churns(churns)
    {
    }
    void Join() { GetBehaviourManager().AddBehaviour(m_Node, m_Queue); }
    void Update() override
    {
        ++count;
        if (!churn || !m_Churns)
            return;
        if (g_BaselineList != nullptr)
        {
            // Erase the pointer and append it again, as a vector-based list must.
            std::vector<Behaviour*>& list = *g_BaselineList;
            list.erase(std::find(list.begin(), list.end(), this));
            list.push_back(this);
        }
        else
        {
            GetBehaviourManager().RemoveBehaviour(m_Node);
            Join();
        }
    }

    int count = 0;
    static bool churn;

private:
    BehaviourListNode m_Node;
    int m_Queue;
    bool m_Churns;
};
bool CountingBehaviour::churn = false;

struct World
{
    std::vector<CountingBehaviour*> behaviours;
    std::vector<Behaviour*> baseline;

    World()
    {
        StartEngineForTests();
        for (int i = 0; i < kBehaviours; ++i)
        {
            CountingBehaviour* behaviour =
                ORREX_NEW(CountingBehaviour, kMemBaseObject)(i % kQueues, i % 100 == 0);
            behaviour->Join();
            behaviours.push_back(behaviour);
        }
        // The baseline visits them in the pass's order: by queue, then joining order.
        for (int queue = 0; queue < kQueues; ++queue)
            for (int i = queue; i < kBehaviours; i += kQueues)
                baseline.push_back(behaviours[i]);
        GetBehaviourManager().Update();
    }
};

World& GetWorld()
{
    static World world;
    return world;
}

void BaselinePass(benchmark::State& state, bool churn)
{
    World& world = GetWorld();
    std::vector<Behaviour*> list = world.baseline;
    CountingBehaviour::churn = churn;
    g_BaselineList = &list;
    for (auto _ : state)
    {
        // A snapshot, so that changes made by hooks do not disturb the walk.
        const std::vector<Behaviour*> snapshot = list;
        for (Behaviour* behaviour : snapshot)
            behaviour->Update();
    }
    g_BaselineList = nullptr;
    state.SetItemsProcessed(int64_t(state.iterations()) * kBehaviours);
}

void EnginePass(benchmark::State& state, bool churn)
{
    GetWorld();
    CountingBehaviour::churn = churn;
    for (auto _ : state)
        GetBehaviourManager().Update();
    state.SetItemsProcessed(int64_t(state.iterations()) * kBehaviours);
}

const bool g_Registered = [] {
    struct Scenario
    {
        const char* name;
        bool churn;
    };
    for (const Scenario& scenario : {Scenario{"Pass", false}, Scenario{"PassWithChurn", true}})
    {
        const bool churn = scenario.churn;
        benchmark::RegisterBenchmark((std::string(scenario.name) + "/baseline").c_str(),
                                     [churn](benchmark::State& state) { BaselinePass(state, churn); })
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark((std::string(scenario.name) + "/BehaviourManager").c_str(),
                                     [churn](benchmark::State& state) { EnginePass(state, churn); })
            ->Unit(benchmark::kMicrosecond);
    }
    return true;
}();
} // namespace
