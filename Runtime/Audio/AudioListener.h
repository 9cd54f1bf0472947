#pragma once
// AudioListener (class 81): hands the kit's listener the position, velocity
// and orientation of its game object each frame or fixed step. Serializes
// only the Behaviour fields. Main thread only.

#include "Runtime/Audio/AudioBehaviour.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Core/Utilities/LinkedList.h"

class AudioListener : public AudioBehaviour
{
public:
    DECLARE_OBJECT_CLASS(AudioListener, AudioBehaviour)

    AudioListener(MemLabelId label, ObjectCreationMode mode);

    static void InitializeClass();

    void Update() override;
    void FixedUpdate() override;
    // Position, velocity (from the last position), up and forward to the kit.
    void PushAttributes();
    // Chains the filter units of the game object into the master group
    // (also on "OnDidAddComponent").
    void ApplyFilters();
    // Releases the built-in filters' units.
    void Cleanup();

    // 0 automatic, 1 fixed step, 2 per frame; automatic resolves at the first update.
    int GetVelocityUpdateMode() const { return m_VelocityUpdateMode; }
    void SetVelocityUpdateMode(int mode) { m_VelocityUpdateMode = mode; }
    const Vector3f& GetLastPosition() const { return m_LastPosition; }
    ListNode<AudioListener>& GetListenerNode() { return m_Node; }

protected:
    ~AudioListener() override;
    void AddToManager() override;
    void RemoveFromManager() override;

private:
    Vector3f GetWorldPosition() const;

    Vector3f m_LastPosition;
    int m_VelocityUpdateMode;
    ListNode<AudioListener> m_Node;
};
