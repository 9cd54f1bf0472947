using OrrexEngine;

// A relay on another object of the scene: a poke asks the creature to
// react, unless its clip lock is set or no game runs.
public class CreatureReactTrigger : MonoBehaviour
{
    public CreatureController creature;
    public PlayManager playManager;

    void Start()
    {
        Begin();
    }

    public void Begin()
    {
        GameObject found = GameObject.Find(GameNames.Objects.PlayManager);
        playManager = found != null ? found.GetComponent<PlayManager>() : null;
    }

    public void Poke()
    {
        if (creature == null || creature.clipLock || playManager == null || !playManager.playing)
            return;
        creature.React();
    }

    // A tap on the trigger's collider.
    void OnMouseDown()
    {
        Poke();
    }
}
