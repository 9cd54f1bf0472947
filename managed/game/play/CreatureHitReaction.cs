using OrrexEngine;

// The creature's reaction to the player's touches. So far only the two
// calls of the play manager: the first touch hits it, a scatter makes it
// flee; both send it away.
public class CreatureHitReaction : MonoBehaviour
{
    public CreatureController creature;
    public int hits;

    public void OnHit()
    {
        ++hits;
        if (creature != null)
            creature.RunAway();
    }

    public void Flee()
    {
        if (creature != null)
            creature.RunAway();
    }
}
