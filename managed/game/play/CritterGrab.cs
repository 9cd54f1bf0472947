using System.Collections;
using OrrexEngine;
using OrrexGuiKit;
using OrrexTweens;

// The critter's touch child: a press on it picks the critter up, a drag
// carries it about tilting with the finger, letting go makes it roam (or,
// after a tap, pokes it); the touch pad flings it away from a press
// elsewhere. It drives the critter only through the controller's members.
public class CritterGrab : MonoBehaviour
{
    public CritterController critter;
    // Moved while held, and tilted while held.
    public GameObject holder;
    public GameObject heldVisual;

    // Degrees; the drag tilt stops short of these.
    public float maxTiltX = 50f;
    public float maxTiltY = 90f;
    // Degrees per unit of horizontal and vertical drag.
    public float tiltFactorX = 0.625f;
    public float tiltFactorY = 0.31f;
    // Seconds between hold steps.
    public float holdStep = 0.01f;
    // Screen-space depth by which the held critter comes toward the camera.
    public float liftDepth = 6.0f;
    // A hold shorter than this, in seconds, is a tap.
    public float tapTime = 0.25f;
    // How far a fling may land beyond the margin-reduced edges.
    public float edgeSlack = 1.0f;
    public float maxFlingTiltX = 180f;
    public float maxFlingTiltY = 275f;
    public float flingScale = 1.0f;
    public Vector3 restEuler = new Vector3(0f, 0f, 270f);
    // Kept with the settings; nothing reads them yet.
    public float settingA = 0.1f;
    public float settingB = 1.0f;
    public float settingC = 1.5f;
    public Color colourA = Color.red;
    public Color colourB = Color.green;
    public Vector3 vectorA = new Vector3(0f, 0f, 90f);
    public Vector3 vectorB = Vector3.zero;

    public PlayManager scene;
    public TouchPad pad;
    public Camera viewCamera;
    public GuiControl control;

    public bool holding;
    public bool grabbed;
    public bool dragging;
    public Vector3 touchPoint;
    public Vector3 previousPoint;
    public Vector2 accumulatedTilt;
    public Vector2 tiltStep;
    public float dragRight;
    public float dragLeft;
    public float dragDown;
    public float dragUp;
    public string facing = Facing0;
    public Vector3 grabScreen;
    public float holdDepth;
    public Vector3 grabOffset;
    public float grabTime;
    public float holderZ;
    public float holdStrength;
    public float heldFor;
    public float flingRight;
    public float flingLeft;
    public float flingDown;
    public float flingUp;
    public float flingTiltX;
    public float flingTiltY;
    public float flingSpan;

    public const string Facing0 = "facing 0";
    public const string Facing90 = "facing 90";
    public const string Facing180 = "facing 180";
    public const string Facing270 = "facing 270";

    const string HoldRoutine = "HoldLater";
    static readonly Vector3 RestPosition = new Vector3(0f, 0f, -6f);

    void Start()
    {
        scene = Find<PlayManager>(GameNames.Objects.PlayManager);
        pad = Find<TouchPad>(GameNames.Objects.TouchPad);
        viewCamera = Find<Camera>(GameNames.Objects.PlayCamera);
        if (holder != null)
            holderZ = holder.transform.position.z;
        control = GetComponent<GuiControl>();
        if (control != null)
            control.AddInputDelegate(OnInput);
        else
            Debug.LogError("CritterGrab: no control on " + gameObject.name);
        Reset();
    }

    static T Find<T>(string objectName) where T : Component
    {
        GameObject found = GameObject.Find(objectName);
        return found != null ? found.GetComponent<T>() : null;
    }

    public void Reset()
    {
        holding = false;
        transform.localPosition = RestPosition;
    }

    public void OnInput(GuiInput input)
    {
        touchPoint = input.position;
        switch (input.code)
        {
            case GuiInputCode.Press:
            case GuiInputCode.Move:
                if (critter != null)
                    critter.holdStill = true;
                if (scene == null || scene.touchArea == null || !scene.touchArea.armed)
                    Grab();
                break;
            case GuiInputCode.ReleaseOff:
            case GuiInputCode.Release:
            case GuiInputCode.MoveOff:
            case GuiInputCode.Stopped:
            case GuiInputCode.Cancelled:
                if (critter != null)
                    critter.holdStill = false;
                if (control != null)
                    control.ResetState();
                grabbed = false;
                Release();
                break;
        }
    }

    // The critter's own heading, by the window its z angle falls in.
    public string Facing()
    {
        float z = critter.transform.localEulerAngles.z;
        if ((z >= -45f && z <= 45f) || (z >= 315f && z <= 405f))
            return Facing0;
        if ((z >= -145f && z < -45f) || (z >= 225f && z <= 315f))
            return Facing270;
        if ((z > 45f && z <= 135f) || (z > -315f && z <= -225f))
            return Facing90;
        if ((z > 135f && z < 225f) || (z > -225f && z < -145f))
            return Facing180;
        Debug.Log("CritterGrab: no facing for " + z);
        return Facing0;
    }

    public void Grab()
    {
        if (holding || critter == null || !critter.appeared || scene == null || !scene.playing)
            return;
        Debug.Log("CritterGrab: picked up");
        critter.hurt = false;
        grabbed = false;
        critter.StopPhysics();
        critter.knockedOff = false;
        // The label is the grab label from here on, so a critter grabbed
        // while tossed is picked up like any other.
        critter.stateLabel = GameNames.Labels.CritterGrabbed;
        critter.stateLabel = GameNames.Labels.CritterHeld;
        if (critter.partsHidden)
            critter.FadeParts(0.5f, true);
        holding = true;
        grabTime = Time.time;
        critter.transitioning = true;

        critter.StopAllCoroutines();
        StopAllCoroutines();
        if (critter.moveAnim != null)
            critter.moveAnim.Stop();
        StopSource(critter.call);
        StopSource(critter.voice);

        critter.PlayAnim(GameNames.Clips.CritterHeld, 2.7f, false);
        PlayGrabSound();
        critter.PlayRustle();
        critter.PlayCry(0.3f);

        if (heldVisual != null)
            heldVisual.transform.localEulerAngles = restEuler;
        if (viewCamera == null || holder == null)
        {
            Debug.LogError("CritterGrab: no camera or holder to carry the critter with");
            return;
        }
        grabScreen = viewCamera.WorldToScreenPoint(holder.transform.position);
        holdDepth = grabScreen.z - liftDepth;
        grabOffset = holder.transform.position - viewCamera.ScreenToWorldPoint(new Vector3(touchPoint.x, touchPoint.y, holdDepth));
        HoldStep();
    }

    public void HoldStep()
    {
        if (!holding || viewCamera == null || holder == null)
            return;
        Vector3 p = viewCamera.ScreenToWorldPoint(new Vector3(touchPoint.x, touchPoint.y, holdDepth)) + grabOffset;
        Tilt(new Vector3(touchPoint.x, touchPoint.y, grabScreen.z));
        holder.transform.position = p;
        StartCoroutine(HoldRoutine);
    }

    IEnumerator HoldLater()
    {
        yield return new WaitForSeconds(holdStep);
        HoldStep();
    }

    public void Tilt(Vector3 point)
    {
        if (!dragging)
        {
            dragging = true;
            previousPoint = point;
            dragRight = dragLeft = dragDown = dragUp = 0f;
            accumulatedTilt = Vector2.zero;
            facing = Facing();
            return;
        }
        float across = ScriptMath.Difference(point.x, previousPoint.x);
        if (point.x < previousPoint.x)
        {
            dragLeft = across;
            dragRight = 0f;
        }
        else
        {
            dragRight = across;
            dragLeft = 0f;
        }
        float along = ScriptMath.Difference(point.y, previousPoint.y);
        if (previousPoint.y < point.y)
        {
            dragUp = along;
            dragDown = 0f;
        }
        else
        {
            dragDown = along;
            dragUp = 0f;
        }
        if (dragLeft > 0f)
            tiltStep = HorizontalTilt(facing, true, dragLeft * tiltFactorX, dragLeft * tiltFactorX);
        else if (dragRight > 0f)
            tiltStep = HorizontalTilt(facing, false, dragRight * tiltFactorX, dragRight * tiltFactorX);
        if (dragDown > 0f)
            tiltStep = VerticalTilt(facing, true, dragDown * tiltFactorY, dragDown * tiltFactorY, tiltStep);
        else if (dragUp > 0f)
            tiltStep = VerticalTilt(facing, false, dragUp * tiltFactorY, dragUp * tiltFactorY, tiltStep);

        if (heldVisual != null)
        {
            Vector3 e = heldVisual.transform.localEulerAngles;
            if (Mathf.Abs(accumulatedTilt.x + tiltStep.x) < maxTiltX)
            {
                e.x += tiltStep.x;
                accumulatedTilt.x += tiltStep.x;
            }
            if (Mathf.Abs(accumulatedTilt.y + tiltStep.y) < maxTiltY)
            {
                e.y += tiltStep.y;
                accumulatedTilt.y += tiltStep.y;
            }
            heldVisual.transform.localEulerAngles = new Vector3(e.x, e.y, 270f);
        }
        previousPoint = point;
    }

    // The tilt of a sideways motion for a heading: ax is the amount when it
    // lands on x, ay when on y (a drag and a fling scale them apart).
    static Vector2 HorizontalTilt(string facing, bool left, float ax, float ay)
    {
        float sign = left ? 1f : -1f;
        if (facing == Facing180)
            return new Vector2(0f, -sign * ay);
        if (facing == Facing90)
            return new Vector2(sign * ax, 0f);
        if (facing == Facing270)
            return new Vector2(-sign * ax, 0f);
        return new Vector2(0f, sign * ay);
    }

    // The tilt of an up or down motion: one component set, the other kept.
    static Vector2 VerticalTilt(string facing, bool down, float bx, float by, Vector2 tilt)
    {
        float sign = down ? 1f : -1f;
        if (facing == Facing180)
            tilt.x = sign * bx;
        else if (facing == Facing90)
            tilt.y = sign * by;
        else if (facing == Facing270)
            tilt.y = -sign * by;
        else
            tilt.x = -sign * bx;
        return tilt;
    }

    public void Release()
    {
        if (!holding)
            return;
        holding = false;
        grabbed = false;
        dragging = false;
        if (heldVisual != null && critter != null)
            StartCoroutine(RotateBack(heldVisual, heldVisual.transform.localRotation, critter.startLocalRotation, 0.25f));
        accumulatedTilt = Vector2.zero;
        if (Time.time - grabTime > tapTime)
            StartCoroutine(RoamLater());
        else
            critter.Poke();
    }

    IEnumerator RoamLater()
    {
        yield return new WaitForSeconds(0.25f);
        critter.Roam();
    }

    public void ResetTilt(float time)
    {
        if (heldVisual == null || critter == null || critter.bodyObject == null)
            return;
        if (heldVisual.transform.localEulerAngles != restEuler)
        {
            Transform body = critter.bodyObject.transform;
            StartCoroutine(RotateBack(critter.bodyObject, body.localRotation, critter.startLocalRotation, time));
        }
    }

    IEnumerator RotateBack(GameObject target, Quaternion from, Quaternion to, float time)
    {
        float t = 0f;
        while (t < 1f)
        {
            t += Time.deltaTime / time;
            if (target == null)
                yield break;
            target.transform.localRotation = Quaternion.Slerp(from, to, t);
            yield return null;
        }
    }

    public void Fling(Vector3 worldPoint)
    {
        if (critter == null)
            return;
        bool calm = critter.stateLabel != GameNames.Labels.CritterTossed;
        critter.PlayCry(calm ? 0.3f : 1.0f);
        if (grabbed)
            return;
        Debug.Log("CritterGrab: flung toward " + worldPoint);
        critter.stateLabel = GameNames.Labels.CritterFlung;
        grabbed = true;
        critter.hurt = false;
        critter.StopPhysics();
        if (critter.partsHidden)
            critter.FadeParts(1.0f, true);

        flingRight = flingLeft = flingDown = flingUp = flingTiltX = flingTiltY = 0f;
        heldFor = pad != null ? Time.time - pad.lastPressTime : 0f;
        holdStrength = HoldStrength(heldFor);

        facing = Facing();
        Vector3 c = critter.transform.position;
        float across = ScriptMath.Difference(worldPoint.x, c.x);
        float along = ScriptMath.Difference(worldPoint.y, c.y);
        float toX = pad != null ? pad.minDistance : 40f;
        float toY = pad != null ? pad.turnRate : 30f;
        Vector2 tilt = HorizontalTilt(facing, c.x < worldPoint.x, across * toX, across * toY);
        tilt = VerticalTilt(facing, c.y < worldPoint.y, along * toX, along * toY, tilt);
        flingTiltX = tilt.x;
        flingTiltY = tilt.y;
        Vector3 body = critter.bodyObject != null ? critter.bodyObject.transform.localEulerAngles : Vector3.zero;

        critter.transitioning = true;
        critter.StopAllCoroutines();
        StopAllCoroutines();
        if (critter.moveAnim != null)
            critter.moveAnim.Stop();
        StopSource(critter.voice);

        critter.PlayAnim(calm ? GameNames.Clips.CritterFlungA : GameNames.Clips.CritterFlungB, calm ? 2.7f : 1.25f, false);
        PlayGrabSound();
        critter.PlayRustle();

        float k = FlingFactor(Vector3.Distance(c, worldPoint));
        Vector3 dir = c - worldPoint;
        Vector3 target = ClampToEdges(new Vector3(c.x + dir.x * k, c.y + dir.y * k, scene != null ? scene.pointDepth : c.z));
        Tween.Move(critter.gameObject, TweenMode.To, target, Ease.Linear, 0.5f);

        float share = Mathf.Lerp(0.15f, 1f, k);
        Vector3 angles = new Vector3(body.x + Mathf.Clamp(flingTiltX * share, -maxFlingTiltX, maxFlingTiltX),
                                     body.y + Mathf.Clamp(flingTiltY * share, -maxFlingTiltY, maxFlingTiltY), 270f);
        if (calm)
        {
            if (critter.bodyObject != null)
                Tween.Rotate(critter.bodyObject, TweenMode.To, angles, Ease.Linear, k * 0.5f);
            StartCoroutine(Settle(k));
        }
        else
            StartCoroutine(Knock());
    }

    // 0 for a press of at most the pad's press step, 1 from its hold time.
    public float HoldStrength(float held)
    {
        float holdTime = pad != null ? pad.holdTime : 0.3f;
        float pressStep = pad != null ? pad.pressStep : 0.05f;
        if (held >= holdTime)
            return 1f;
        if (held <= pressStep)
            return 0f;
        return (held - pressStep) / (holdTime - pressStep);
    }

    // The share of the offset from the press a fling carries the critter,
    // for a press d units away; sets flingSpan.
    public float FlingFactor(float d)
    {
        float minScale = pad != null ? pad.minScale : 1f;
        float maxScale = pad != null ? pad.maxScale : 6f;
        float near = pad != null ? pad.scaleStep : 0.2f;
        float far = pad != null ? pad.alpha : 1f;
        float s;
        if (d <= minScale)
        {
            s = near;
            flingSpan = 0.15f;
        }
        else if (d >= maxScale)
        {
            s = far;
            flingSpan = 1f;
        }
        else
        {
            flingSpan = (maxScale - d) / maxScale;
            s = Mathf.Lerp(near, far, flingSpan);
        }
        return (0.5f * s + 0.5f * (1f - holdStrength)) * flingScale;
    }

    // Within edgeSlack of the screen edges moved in by the critter's margin.
    public Vector3 ClampToEdges(Vector3 p)
    {
        if (scene == null)
            return p;
        float margin = critter.edgeMargin;
        p.x = ClampUpperFirst(p.x, scene.topLeft.x + margin - edgeSlack, scene.topRight.x - margin + edgeSlack);
        p.y = ClampUpperFirst(p.y, scene.bottomRight.y + margin - edgeSlack, scene.topRight.y - margin + edgeSlack);
        return p;
    }

    static float ClampUpperFirst(float v, float low, float high)
    {
        if (v > high)
            return high;
        if (v < low)
            return low;
        return v;
    }

    IEnumerator Settle(float k)
    {
        yield return new WaitForSeconds(k);
        if (critter.bodyObject != null)
        {
            Transform body = critter.bodyObject.transform;
            StartCoroutine(RotateBack(critter.bodyObject, body.localRotation, critter.startLocalRotation, 2f * k));
        }
        yield return new WaitForSeconds(2f * k);
        critter.entering = false;
        critter.Act();
    }

    IEnumerator Knock()
    {
        Debug.Log("CritterGrab: knocked off by the fling");
        critter.roaming = true;
        critter.stateLabel = GameNames.Labels.CritterKnocked;
        yield return new WaitForSeconds(0.25f);
        critter.knockedOff = false;
        critter.entering = false;
        critter.KnockOff();
    }

    void PlayGrabSound()
    {
        AudioSource voice = critter.voice;
        AudioClip clip = GrabSound;
        if (voice == null || clip == null)
            return;
        voice.clip = clip;
        voice.Play();
    }

    // The voiced set's first grunt, the plain set's settle sound.
    AudioClip GrabSound
    {
        get
        {
            bool voiced = critter.progress != null && critter.progress.option4;
            if (voiced)
                return critter.grunts != null && critter.grunts.Length > 0 ? critter.grunts[0] : null;
            return critter.settle;
        }
    }

    static void StopSource(AudioSource source)
    {
        if (source != null)
            source.Stop();
    }
}
