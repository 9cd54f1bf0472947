#pragma once
// The base of the particle system's fifteen modules: the enabled switch,
// stored first in every module, and the check that clamps loaded values. A
// module's per-step work is not virtual: the system calls each module type
// at its fixed place in the step.

class ParticleSystemModule
{
public:
    explicit ParticleSystemModule(bool enabledByDefault) : enabled(enabledByDefault) {}
    virtual ~ParticleSystemModule() {}

    // After every transfer of the module.
    virtual void CheckConsistency() {}
    // The module's type name, also its stored field name.
    virtual const char* GetName() const = 0;

    bool GetEnabled() const { return enabled; }
    void SetEnabled(bool value) { enabled = value; }

    template<class TransferFunction>
    void TransferEnabled(TransferFunction& transfer)
    {
        transfer.Transfer(enabled, "enabled");
        transfer.Align();
    }

    bool enabled;
};

// Declares the stored name of a module type.
#define PARTICLE_MODULE_NAME(Name)                        \
    static const char* GetTypeString() { return #Name; } \
    const char* GetName() const override { return #Name; }
