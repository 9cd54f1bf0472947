using System.Collections;
using OrrexEngine;

// Beside the creature: its mood (the speed mode over time), what a hit does
// (flee, or be knocked down) and the knocked-down physics, pushed along the
// shake detector's tilt.
public class CreatureHitReaction : MonoBehaviour
{
    public CreatureController creature;
    public PlayManager playManager;
    public bool busy;
    public float pushForce = 1000f;

    void Start()
    {
        Begin();
    }

    public void Begin()
    {
        if (creature == null)
            creature = GetComponent<CreatureController>();
        GameObject found = GameObject.Find(GameNames.Objects.PlayManager);
        playManager = found != null ? found.GetComponent<PlayManager>() : null;
    }

    bool Running
    {
        get { return playManager != null && playManager.playing; }
    }

    bool CanBeHit
    {
        get { return !busy && creature != null && creature.present && !creature.runAway; }
    }

    ShakeDetector Detector
    {
        get { return playManager != null ? playManager.shakeDetector : null; }
    }

    public void Resume()
    {
        StartCoroutine(MoodCycle());
        busy = false;
    }

    public void Halt()
    {
        StopAllCoroutines();
        busy = false;
    }

    public void Flee()
    {
        StopAllCoroutines();
        if (creature == null)
            return;
        if (creature.speedMode != 3)
        {
            creature.speedMode = 3;
            creature.Dash();
        }
        StartCoroutine(FleeTimer());
    }

    public void OnHit()
    {
        if (!CanBeHit)
            return;
        ShakeDetector detector = Detector;
        if (detector != null && detector.flat)
            Flee();
        else if (Random.Range(1, 101) < 34)
            Flee();
        else
            KnockDown();
    }

    public void KnockDown()
    {
        if (!CanBeHit)
            return;
        Debug.Log("CreatureHitReaction: knocked down");
        busy = true;
        creature.StopEverything();
        if (creature.rigidbody != null)
            creature.rigidbody.isKinematic = false;
        StartCoroutine(GameNames.Labels.CreaturePushRoutine);
        creature.PlayClip(GameNames.Clips.CreatureHit, Random.Range(1f, 3f), false);
        creature.PlaySoundCue(GameNames.Labels.CueHit);
        StartCoroutine(Recovery());
    }

    IEnumerator FleeTimer()
    {
        yield return new WaitForSeconds(Random.Range(6f, 12f));
        creature.speedMode = 2;
        yield return new WaitForSeconds(Random.Range(4f, 8f));
        if (Running)
            StartCoroutine(MoodCycle());
    }

    IEnumerator MoodCycle()
    {
        if (Random.Range(0, 2) == 0)
        {
            SetMode(2);
            yield return new WaitForSeconds(Random.Range(1f, 4f));
        }
        else
        {
            SetMode(1);
            yield return new WaitForSeconds(Random.Range(3f, 6f));
        }
        if (Running)
            StartCoroutine(MoodCycle());
    }

    void SetMode(int mode)
    {
        if (creature != null)
            creature.speedMode = mode;
    }

    // Started and stopped by name (GameNames.Labels.CreaturePushRoutine).
    IEnumerator PushLoop()
    {
        ShakeDetector detector = Detector;
        if (detector != null && creature.rigidbody != null)
        {
            Vector3 force = detector.tilt * pushForce;
            force.z = 0f;
            creature.rigidbody.AddForce(force);
        }
        yield return new WaitForSeconds(0.05f);
        if (busy)
            StartCoroutine(GameNames.Labels.CreaturePushRoutine);
    }

    IEnumerator Recovery()
    {
        yield return new WaitForSeconds(Random.Range(0.5f, 2.5f));
        StopCoroutine(GameNames.Labels.CreaturePushRoutine);
        if (creature.rigidbody != null)
            creature.rigidbody.isKinematic = true;
        busy = false;
        Debug.Log("CreatureHitReaction: up again");
        Flee();
        creature.React();
    }
}
