using System.Collections;
using OrrexEngine;
using OrrexGuiKit;

// The play screen's full-screen press pad: a press knocks at the creature
// and, for pressDuration seconds whether the finger stays or not, flings
// every critter that holds still toward the pressed point. The fling reads
// the other settings and the time of the last press.
public class TouchPad : MonoBehaviour
{
    public float holdTime = 0.3f;
    public float pressStep = 0.05f;
    public float angleLimit = 90f;
    public float maxDistance = 200f;
    // Read by a fling as: degrees of tilt per unit of offset about x and
    // about y, the near and far distances of the fling's reach, its
    // strengths there, and the press times of a weak and a full push.
    public float minDistance = 40f;
    public float turnRate = 30f;
    // [Units: s] How long after a press the pad flings.
    public float pressDuration = 1.5f;
    public float minScale = 1.0f;
    public float maxScale = 6.0f;
    public float scaleStep = 0.2f;
    public float alpha = 1.0f;
    public CreatureHitReaction hitReaction;

    public ProgressStore progress;
    public TitleScreen titleScreen;
    public PlayManager scene;
    public GuiControl control;
    public bool pressed;
    public bool touched;
    public CritterController currentCritter;
    // Time.time at the last press.
    public float lastPressTime;

    void Start()
    {
        progress = Find<ProgressStore>(GameNames.Objects.ProgressStore);
        titleScreen = Find<TitleScreen>(GameNames.Objects.TitleScreen);
        scene = Find<PlayManager>(GameNames.Objects.PlayManager);
        control = GetComponent<GuiControl>();
        if (control != null)
            control.AddInputDelegate(OnInput);
        else
            Debug.LogError("TouchPad: no control on " + gameObject.name);
    }

    static T Find<T>(string objectName) where T : Component
    {
        GameObject found = GameObject.Find(objectName);
        return found != null ? found.GetComponent<T>() : null;
    }

    public void OnInput(GuiInput input)
    {
        if (scene == null || !scene.playing)
            return;
        switch (input.code)
        {
            case GuiInputCode.Press:
                pressed = true;
                lastPressTime = Time.time;
                StartCoroutine(Press(input.position));
                break;
            case GuiInputCode.MoveOff:
                pressed = false;
                break;
            case GuiInputCode.Release:
            case GuiInputCode.ReleaseOff:
                pressed = false;
                LetGo(scene.critter);
                if (progress != null && progress.counter1 >= 2)
                {
                    for (int i = 0; i < ExtraCount(); ++i)
                        LetGo(scene.extraCritters[i]);
                }
                break;
        }
    }

    static void LetGo(CritterController critter)
    {
        if (critter != null && critter.reactor != null)
            critter.reactor.grabbed = false;
    }

    // The extra critters in play: entries 0 to counter1 - 2 that the array holds.
    int ExtraCount()
    {
        if (progress == null || scene.extraCritters == null)
            return 0;
        return Mathf.Min(progress.counter1 - 1, scene.extraCritters.Length);
    }

    IEnumerator Press(Vector3 point)
    {
        if (hitReaction != null)
            hitReaction.OnHit();
        CritterController main = scene.critter;
        if (main == null || !main.appeared || !scene.entryTaken || main.holdStill)
            yield break;
        touched = false;
        Ray ray = scene.cameraRef.ScreenPointToRay(point);
        Vector3 target = ray.GetPoint(main.transform.position.z);
        float t = 0f;
        float step = 1f / pressDuration;
        while (t < 1f)
        {
            t += Time.deltaTime * step;
            if (main.holdStill)
                FlingHeld(main, target);
            if (scene.extraCritters != null && scene.playing)
            {
                for (int i = 0; i < ExtraCount(); ++i)
                {
                    CritterController extra = scene.extraCritters[i];
                    if (extra != null && extra.holdStill)
                        FlingHeld(extra, target);
                }
            }
            yield return null;
        }
        if (!touched)
            Debug.Log("TouchPad: the press touched no critter");
    }

    void FlingHeld(CritterController critter, Vector3 target)
    {
        touched = true;
        currentCritter = critter;
        FlingAt(target, critter);
    }

    public void FlingAt(Vector3 point, CritterController critter)
    {
        if (critter.reactor != null)
            critter.reactor.Fling(point);
    }

    public void RotateBetween(GameObject target, Quaternion from, Quaternion to, float duration)
    {
        StartCoroutine(Rotating(target, from, to, duration));
    }

    IEnumerator Rotating(GameObject target, Quaternion from, Quaternion to, float duration)
    {
        float t = 0f;
        while (t < 1f)
        {
            t += Time.deltaTime / duration;
            if (target == null)
                yield break;
            target.transform.localRotation = Quaternion.Lerp(from, to, t);
            yield return null;
        }
    }
}
