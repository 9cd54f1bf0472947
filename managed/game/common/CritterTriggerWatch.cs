using System.Collections;
using OrrexEngine;

// Turns a critter's trigger contacts into its reactions, by the other
// object's tag: a stop makes it act afresh during a game, a nudge sends it
// roaming (or, roaming, touches it), and while it falls a brush rustles,
// unless the brush is one of the two quiet ones.
public class CritterTriggerWatch : MonoBehaviour
{
    public CritterController critter;

    void OnTriggerEnter(Collider other)
    {
        OnTrigger(other);
    }

    public void OnTrigger(Collider other)
    {
        if (critter == null || other == null)
            return;
        string tag = other.tag;
        if (tag == GameNames.Tags.CritterStop && critter.scene != null && critter.scene.playing)
        {
            critter.StopPhysics();
            critter.roaming = false;
            critter.Act();
        }
        else if (!critter.falling)
        {
            if (tag == GameNames.Tags.CritterNudge && !critter.dodging)
            {
                if (!critter.roaming)
                    StartCoroutine(RoamLater());
                else
                    critter.OnTouched(other.transform.position);
            }
        }
        else if (tag == GameNames.Tags.CritterBrush && other.name != GameNames.Objects.QuietBrushA &&
                 other.name != GameNames.Objects.QuietBrushB)
        {
            critter.PlayRustle();
        }
    }

    IEnumerator RoamLater()
    {
        yield return new WaitForSeconds(Random.Range(1.0f, 4.0f));
        critter.roaming = true;
    }
}
