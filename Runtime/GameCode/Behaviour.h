#pragma once
// Behaviour (class 8): a component that can be switched on and off and that
// takes part in the per-frame update passes. While it is enabled and its game
// object is active it is linked into the update lists its concrete class
// chooses in AddToManager (BehaviourManager.h). Main thread only.

#include "Runtime/BaseClasses/Component.h"

#include <cstdint>

class Behaviour : public Orrex::Component
{
public:
    DECLARE_OBJECT_CLASS(Behaviour, Orrex::Component)

    Behaviour(MemLabelId label, ObjectCreationMode mode);

    // After the Component fields: "m_Enabled" as UInt8, then align.
    DECLARE_OBJECT_SERIALIZE()

    // Joins the lists when enabled and the game object is active; this is
    // how a behaviour joins after loading, cloning and activation.
    void PostLoad(int mode) override;
    // Leaves the lists.
    void Deactivate(int mode) override;

    // The pass hooks; nothing in Behaviour.
    virtual void Update();
    virtual void FixedUpdate();
    virtual void LateUpdate();
    // An unchanged value does nothing.
    virtual void SetEnabled(bool enabled);

    bool GetEnabled() const { return m_Enabled != 0; }
    // Linked into the lists: enabled and the game object active.
    bool IsAddedToManager() const { return m_IsAdded != 0; }
    // Links or unlinks so that the behaviour is in its lists exactly when
    // active and enabled.
    void UpdateEnabledState(bool active);

    // Class callbacks: create and delete the four update managers.
    static void InitializeClass();
    static void CleanupClass();

protected:
    ~Behaviour() override;

    // Link and unlink the concrete class's list nodes (BaseBehaviourManager).
    // Behaviour joins no list itself, so classes that are still placeholder
    // rows remain behaviours with an enabled flag.
    virtual void AddToManager();
    virtual void RemoveFromManager();

private:
    uint8_t m_Enabled;
    uint8_t m_IsAdded;
};

// Meta flags of "m_Enabled".
constexpr int kBehaviourEnabledMetaFlags = 0x101;

template<class TransferFunction>
void Behaviour::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Enabled, "m_Enabled", kBehaviourEnabledMetaFlags);
    transfer.Align();
}
