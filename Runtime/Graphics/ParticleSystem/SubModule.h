#pragma once
// The three sub-emitter slots (birth, death, collision). Sub-emitter events
// are not simulated yet; the renderer walks the slots to draw renderer-less
// sub-emitters with their parent.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemModule.h"

class ParticleSystem;

class SubModule : public ParticleSystemModule
{
public:
    static const int kSlotCount = 3;
    PARTICLE_MODULE_NAME(SubModule)
    SubModule() : ParticleSystemModule(false) {}

    // Birth, death, collision; null where a slot names no live or loadable
    // system.
    void GetSubEmitters(ParticleSystem* systems[kSlotCount]) const;
    bool HasSubEmitter(int index) const;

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
