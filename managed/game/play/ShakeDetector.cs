using System.Collections;
using OrrexEngine;
using OrrexTweens;

// Watches the accelerometer while a game runs: keeps the tilt the
// knocked-down creature and the falling critters are pushed along, tells
// whether the device lies flat, and turns a shake into a jolt that knocks
// the creature down and, once armed, knocks the critters off.
public class ShakeDetector : MonoBehaviour
{
    public ProgressStore progress;
    public PlayManager playManager;
    public GameObject indicator;
    public GameObject prop;
    public GameObject propLeft;
    public GameObject propRight;
    public CreatureHitReaction hitReaction;

    // Detecting (the engine's own active is the object's).
    public new bool active;
    public bool armed;
    public bool flat = true;
    public Vector3 tilt;
    public Vector3 propScaleAfter;
    public Vector3 propScaleBefore;
    public Vector3 propLeftStart;
    public Vector3 propLeftEnd;
    public Vector3 propRightStart;
    public Vector3 propRightEnd;
    public Vector3 lastAcceleration;
    public float shakeDistance = 0.5f;
    public float flatMargin = 0.2f;
    public float tiltPeriod = 0.05f;
    // Read by the tilt-driven bodies: they push along tilt × tiltForce.
    public float tiltForce = 120.0f;
    public float strongShake = 2.5f;
    public float pollPeriod = 0.5f;
    public float joltTime = 1f;
    public int jolts;

    void Start()
    {
        Begin();
    }

    public void Begin()
    {
        GameObject found = GameObject.Find(GameNames.Objects.ProgressStore);
        progress = found != null ? found.GetComponent<ProgressStore>() : null;
        if (playManager == null)
        {
            found = GameObject.Find(GameNames.Objects.PlayManager);
            playManager = found != null ? found.GetComponent<PlayManager>() : null;
        }
        propScaleAfter = new Vector3(1f, 1f, 1f);
        propScaleBefore = new Vector3(6f, 6f, 6f);
        propLeftStart = new Vector3(0.438431f, 6.55065f, -2.75f);
        propLeftEnd = new Vector3(0.438431f, 6.55065f, -3.1f);
        propRightStart = new Vector3(0.438431f, 6.55065f, 2.75f);
        propRightEnd = new Vector3(0.438431f, 6.55065f, 2.2f);
    }

    bool Running
    {
        get { return playManager != null && playManager.playing; }
    }

    public void StartDetection()
    {
        tilt = Vector3.zero;
        active = false;
        flat = true;
        StartCoroutine(StartRoutine());
    }

    public void StopDetection()
    {
        StopCoroutine(GameNames.Labels.TiltRoutine);
        tilt = Vector3.zero;
        active = false;
        armed = false;
        flat = true;
    }

    public void Arm()
    {
        StartCoroutine(ArmRoutine());
    }

    IEnumerator StartRoutine()
    {
        active = true;
        if (indicator != null)
            indicator.SetActiveRecursively(true);
        tilt = Vector3.zero;
        lastAcceleration = Input.acceleration;
        StartCoroutine(GameNames.Labels.TiltRoutine);
        Check();
        yield return null;
    }

    // Started and stopped by name (GameNames.Labels.TiltRoutine).
    IEnumerator TiltTracker()
    {
        TrackTilt(Input.acceleration);
        yield return new WaitForSeconds(tiltPeriod);
        StartCoroutine(GameNames.Labels.TiltRoutine);
    }

    public void TrackTilt(Vector3 a)
    {
        tilt.x = a.x;
        tilt.y = a.y;
        if (tilt.sqrMagnitude > 1f)
            tilt.Normalize();
    }

    IEnumerator ArmRoutine()
    {
        yield return new WaitForSeconds(3.5f);
        armed = true;
    }

    public void Check()
    {
        Vector3 a = Input.acceleration;
        if (a.sqrMagnitude <= strongShake)
        {
            if (Vector3.Distance(lastAcceleration, a) <= shakeDistance)
            {
                StartCoroutine(Poll());
                return;
            }
            lastAcceleration = a;
            if (LiesFlat(lastAcceleration))
            {
                flat = true;
                StartCoroutine(Poll());
            }
            else
            {
                flat = false;
                Jolt();
            }
        }
        else
        {
            flat = LiesFlat(lastAcceleration);
            Jolt();
        }
    }

    bool LiesFlat(Vector3 a)
    {
        return a.z + flatMargin >= 1f || a.z - flatMargin <= -1f;
    }

    // The loops also end when detection was stopped, so a stopped detector
    // does not jolt again from a wait it was in.
    bool Polling
    {
        get { return Running && active; }
    }

    IEnumerator Poll()
    {
        if (!Polling)
            yield break;
        yield return new WaitForSeconds(pollPeriod);
        if (Polling)
            Check();
    }

    public void Jolt()
    {
        if (!Running)
            return;
        ++jolts;
        Debug.Log("ShakeDetector: a jolt" + (armed ? ", the critters knocked off" : ""));
        if (hitReaction != null)
            hitReaction.KnockDown();
        if (armed)
            KnockOffCritters();
        StartCoroutine(CoolDown());
    }

    void KnockOffCritters()
    {
        CritterController[] critters = playManager.allCritters ?? new CritterController[0];
        int count = progress != null ? progress.counter1 : critters.Length;
        if (count > critters.Length)
        {
            Debug.LogError("ShakeDetector: " + count + " critters counted, " + critters.Length + " in the list");
            count = critters.Length;
        }
        for (int i = 0; i < count; ++i)
        {
            if (critters[i] != null)
                critters[i].gameObject.layer = GameNames.Layers.Critters;
        }
        ResetProps();
        for (int i = 0; i < count; ++i)
        {
            if (critters[i] == null)
                Debug.Log("ShakeDetector: critter " + i + " is missing");
            else
                critters[i].KnockOff();
        }
        float duration = joltTime - 0.5f;
        if (prop != null)
            Tween.Scale(prop, TweenMode.To, propScaleAfter, Ease.QuartOut, duration, 0.15f, null, PropsBack);
        if (propLeft != null)
            Tween.Move(propLeft, TweenMode.To, propLeftEnd, Ease.QuartOut, duration, 0.15f);
        if (propRight != null)
            Tween.Move(propRight, TweenMode.To, propRightEnd, Ease.QuartOut, duration, 0.15f);
    }

    void PropsBack()
    {
        Debug.Log("ShakeDetector: the props are back at scale " + prop.transform.localScale.x);
    }

    IEnumerator CoolDown()
    {
        if (!Polling)
            yield break;
        yield return new WaitForSeconds(joltTime);
        if (!Polling)
            yield break;
        lastAcceleration = Input.acceleration;
        Check();
    }

    public void ResetProps()
    {
        if (prop != null)
        {
            prop.SetActiveRecursively(false);
            prop.transform.localScale = propScaleBefore;
        }
        if (propLeft != null)
            propLeft.transform.localPosition = propLeftStart;
        if (propRight != null)
            propRight.transform.localPosition = propRightStart;
        if (prop != null)
            prop.SetActiveRecursively(true);
    }
}
