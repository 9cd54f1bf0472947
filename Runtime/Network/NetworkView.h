#pragma once
// NetworkView (class 148): names a game object on the network with a view ID
// and keeps one observed component of it in step between peers. The owner
// sends its state, the server passes it on to everyone but the owner, and
// receivers apply it. Per player it keeps whether the player is in scope and
// whether it has had the initial state (128) that opens the delta chain of
// its updates (127). Main thread.
//
// Observed kinds: Rigidbody, Transform, Animation and scripts
// (NetworkObservedState.h). Others log the unsupported-kind line.

#include "Platform/netkit/NetKitBitStream.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Network/NetworkViewID.h"

#include <cstdint>
#include <vector>

class NetworkBitStream;

enum StateSynchronization
{
    kStateSyncOff = 0,
    kStateSyncReliableDelta = 1,
    kStateSyncUnreliable = 2,
};

// What a receiver knows of a state message.
struct NetworkMessageInfo
{
    double timestamp = -1.0; // seconds; -1 without a timestamp
    int sender = -1;
    NetworkViewID viewID;
};

class NetworkView : public Behaviour
{
public:
    DECLARE_OBJECT_CLASS(NetworkView, Behaviour)
    DECLARE_OBJECT_SERIALIZE()

    NetworkView(MemLabelId label, ObjectCreationMode mode);

    // Scripts' [RPC] names become the network manager's calls.
    static void InitializeClass();

    // Observes the game object's Transform when nothing is observed.
    void Reset() override;
    // Joins the manager's all-views list; repairs scene IDs outside play
    // mode; with mode bit 0 a scene ID takes the current level prefix.
    void PostLoad(int mode) override;

    const NetworkViewID& GetViewID() const { return m_ViewID; }
    // Also sets the owner address and sizes the scope bits.
    void SetViewID(const NetworkViewID& id);
    Orrex::Component* GetObserved() const { return m_Observed; }
    void SetObserved(Orrex::Component* component) { m_Observed = component; }
    int GetStateSynchronization() const { return m_StateSynchronization; }
    // Takes effect on the manager's lists at the next add-to-manager.
    void SetStateSynchronization(int mode) { m_StateSynchronization = mode; }
    uint32_t GetGroup() const { return m_Group; }
    // 0..31; others are refused with an error.
    void SetGroup(uint32_t group);
    const NetKitAddress& GetOwnerAddress() const { return m_OwnerAddress; }

    // False with an error for an unknown player.
    bool SetScope(int player, bool inScope);
    void SetScopeBit(int scopeIndex, bool inScope);
    // An index not seen yet becomes in scope.
    bool IsInScope(int scopeIndex);
    void SetInitialStateSent(int scopeIndex, bool sent);
    bool GetInitialStateSent(int scopeIndex) const;
    void ClearPlayerState();

    // A server round: broadcast leaves out the given (owner's) address.
    void SendState(const NetKitAddress& address, bool broadcast);
    // stream stands after the view ID. identifier: 127 or 128.
    void ReceiveState(NetKitBitStream& stream, const NetworkMessageInfo& info, int identifier);

protected:
    ~NetworkView() override;
    void AddToManager() override;
    void RemoveFromManager() override;

private:
    // Writes (or, reading, applies) the observed component's state; false
    // when there is no state to carry. Reading applies nothing unless every
    // value arrived and is finite.
    bool SerializeObserved(NetworkBitStream& stream, const NetworkMessageInfo& info);
    bool BuildStateMessage(NetKitBitStream& message, int identifier, std::vector<uint8_t>& newState, bool& changed);

    int m_StateSynchronization;
    PPtr<Orrex::Component> m_Observed;
    NetworkViewID m_ViewID;

    NetKitAddress m_OwnerAddress;
    uint32_t m_Group = 0;
    std::vector<uint8_t> m_LastSentState;
    std::vector<uint8_t> m_LastReceivedState;
    std::vector<bool> m_InitialStateSent;
    std::vector<bool> m_InScope;
    bool m_InitialStateReceived = false;
    bool m_InAllViews = false;
};

template<class TransferFunction>
void NetworkView::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_StateSynchronization, "m_StateSynchronization");
    transfer.Transfer(m_Observed, "m_Observed");
    transfer.Transfer(m_ViewID, "m_ViewID");
}
