#pragma once
// The three sub-emitter slots (birth, death, collision) and the events a
// system's update job queues for them. A job may not touch other systems, so
// it only records events; after all jobs the main thread starts the
// sub-emitters' particles and moves them forward by each event's age.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/ParticleSystem/EmissionModule.h"
#include "Runtime/ParticleSystem/ParticleSystemModule.h"

#include <cstdint>

class ParticleSystem;

enum SubEmitterIndex
{
    kSubEmitterBirth = 0,
    kSubEmitterDeath = 1,
    kSubEmitterCollision = 2,
};

struct SubEmitterEvent
{
    EmissionAccumulator accumulator;
    Vector3f position; // world
    Vector3f velocity; // world, velocity plus module velocity
    int32_t subEmitterIndex;
    int32_t count;
    int32_t rateCount;
    float dt;
    // On the sub-emitter's timeline.
    float emitTime;
    // Seconds since the event, grown by every later step of the parent.
    float age;
};

class SubModule : public ParticleSystemModule
{
public:
    static constexpr int kSlotCount = 3;
    // Events a system may queue in one update.
    static constexpr int kMaxEvents = 1024;
    PARTICLE_MODULE_NAME(SubModule)
    SubModule() : ParticleSystemModule(false) {}

    // Birth, death, collision; null where a slot names no live or loadable
    // system.
    void GetSubEmitters(ParticleSystem* systems[kSlotCount]) const;
    bool HasSubEmitter(int index) const;
    // After a step's integration: the birth events of particles [first, end).
    void Update(ParticleSystem& system, size_t first, size_t end, float dt) const;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferEnabled(transfer);
        transfer.Transfer(subEmitterBirth, "subEmitterBirth");
        transfer.Transfer(subEmitterDeath, "subEmitterDeath");
        transfer.Transfer(subEmitterCollision, "subEmitterCollision");
    }

    PPtr<ParticleSystem> subEmitterBirth;
    PPtr<ParticleSystem> subEmitterDeath;
    PPtr<ParticleSystem> subEmitterCollision;
};

// Where a system is named by more than one slot, the earlier slots are
// cleared: each system stays once, in its last slot.
void RemoveDuplicateSubEmitters(ParticleSystem* systems[SubModule::kSlotCount]);
