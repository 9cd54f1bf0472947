using OrrexEngine;

// Makes its object untouchable while the game's Event5 holds and touchable
// again on Event6; each event sets the state, neither counts.
public class EventColliderSwitch : MonoBehaviour
{
    void OnEnable()
    {
        GameEvents.Event5 += DisableCollider;
        GameEvents.Event6 += EnableCollider;
    }

    void OnDisable()
    {
        GameEvents.Event5 -= DisableCollider;
        GameEvents.Event6 -= EnableCollider;
    }

    public void DisableCollider()
    {
        collider.enabled = false;
    }

    public void EnableCollider()
    {
        collider.enabled = true;
    }
}
