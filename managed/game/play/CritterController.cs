using OrrexEngine;
using OrrexSpriteKit;
using OrrexTweens;

// One critter: it appears, crawls about inside the play area bounded by
// the play manager's four markers, idles with random poses and noises,
// reacts to touches and pokes, can be knocked off to fall under physics
// and can be put back to its start. stateLabel names the current activity
// and some decisions compare it, so it is part of the logic. The timed
// activities are coroutines (CritterActivities.cs).
public partial class CritterController : MonoBehaviour
{
    public float callVolumeVoiced = 1.0f;
    public float callVolumePlain = 0.3f;
    public bool fadePartsEnabled = true;
    public float approachInterval = 3.0f;
    public float smallSpeedFactor = 0.6f;
    public float fastAnimMin = 1.75f;
    public float fastAnimMax = 4.0f;
    public float calmAnimMin = 0.9f;
    public float calmAnimMax = 1.5f;
    public int lastIdleIndex = -1;
    public float appearDelay = 30.0f;
    public float edgeStep = 5.0f;
    public float edgeMargin = 2.0f;
    public bool useAltStart;
    public new Animation animation;
    public BoxCollider mainCollider;
    public BoxCollider secondCollider;
    public AudioSource voice;
    public AudioSource call;
    public AudioSource rustle;
    public GameObject bodyObject;
    public GameObject[] parts;
    public Behaviour extraBehaviour;
    public CritterGrab reactor;
    public AmbientVoice ambientVoice;

    // The voiced set (the progress store's option4) and the plain one.
    public AudioClip crawlFast;
    public AudioClip crawlSlow;
    public AudioClip restLoop;
    public AudioClip[] calls;
    public AudioClip[] grunts;
    public AudioClip[] cries;
    public AudioClip crawlFastPlain;
    public AudioClip crawlSlowPlain;
    public AudioClip restLoopPlain;
    public AudioClip[] callsPlain;
    public AudioClip settle;
    public AudioClip[] rustles;

    public PlayManager scene;
    public ProgressStore progress;
    public ShakeDetector shakeDetector;
    public DeviceProfile deviceProfile;
    public SpriteTweens tweens;

    public string stateLabel = "";
    public bool initialized;
    public Vector3 startLocalPosition;
    public Vector3 altStartPosition;
    public Quaternion startLocalRotation;
    public Vector3 baseLocalScale;
    public Vector3 baseMainSize;
    public Vector3 baseSecondSize;
    // Fast, medium, slow crawl; fast, medium, slow turn. Larger is faster.
    public float[] speeds = new float[6];
    public float[] sizeFactorsScale;
    public float[] sizeFactorsBox;
    public bool falling;
    public bool knockedOff;
    public bool dodging;
    public bool hurt;
    public bool appeared;
    public bool appearing;
    public bool roaming;
    public bool entering;
    public bool partsHidden;
    public bool transitioning;
    public bool holdStill;
    public bool externalMark;
    public float lastCryTime;
    public float lastApproachTime;
    public TweenHandle moveAnim;

    const float SmallScreenFactor = 0.6f;
    const int DefaultSizeIndex = 3;
    const float CrossFadeTime = 0.3f;
    const float EdgeSlack = 0.2f;
    const float HeadAlpha = 0.62f;
    const float TailAlpha = 0.76f;
    const string RetryStartRoutine = "RetryStart";
    const string RetryResetRoutine = "RetryReset";
    const string FallRoutine = "Fall";
    const string PushRoutine = "Push";
    static readonly Vector3 AltStart = new Vector3(5.2f, -21.1f, 10.0f);
    static readonly float[] ScaleFactors = { 0.5f, 0.65f, 0.8f, 1.0f, 1.15f, 1.3f, 1.5f };
    static readonly float[] BoxFactors = { 0.6f, 0.75f, 0.9f, 1.0f, 1.1f, 1.2f, 1.35f };

    void Start()
    {
        startLocalPosition = transform.localPosition;
        altStartPosition = AltStart;
        Initialize(false);
    }

    public void Initialize(bool act)
    {
        if (initialized)
            return;
        gameObject.layer = GameNames.Layers.Critters;
        scene = Find<PlayManager>(GameNames.Objects.PlayManager);
        progress = Find<ProgressStore>(GameNames.Objects.ProgressStore);
        shakeDetector = Find<ShakeDetector>(GameNames.Objects.ShakeDetector);
        deviceProfile = Find<DeviceProfile>(GameNames.Objects.DeviceProfile);
        tweens = Find<SpriteTweens>(GameNames.Objects.PlayManager);
        if (scene == null)
        {
            Debug.Log("CritterController: no " + GameNames.Objects.PlayManager + " yet");
            StartCoroutine(RetryStartRoutine, act);
            return;
        }
        Setup(act);
    }

    static T Find<T>(string objectName) where T : Component
    {
        GameObject found = GameObject.Find(objectName);
        return found != null ? found.GetComponent<T>() : null;
    }

    void Setup(bool act)
    {
        startLocalRotation = transform.localRotation;
        if (mainCollider != null)
            mainCollider.enabled = false;
        if (extraBehaviour != null)
            extraBehaviour.enabled = false;
        Rigidbody body = rigidbody;
        if (body != null)
        {
            body.isKinematic = true;
            body.useGravity = false;
        }
        speeds = new float[] { scene.crawlSpeedFast, scene.crawlSpeedMedium, scene.crawlSpeedSlow,
                               scene.turnSpeedFast, scene.turnSpeedMedium, scene.turnSpeedSlow };
        Vector3 mainSize = mainCollider != null ? mainCollider.size : Vector3.zero;
        Vector3 secondSize = secondCollider != null ? secondCollider.size : Vector3.zero;
        knockedOff = false;
        falling = false;
        sizeFactorsScale = (float[])ScaleFactors.Clone();
        sizeFactorsBox = (float[])BoxFactors.Clone();
        if (!useAltStart)
        {
            int kind = deviceProfile != null ? deviceProfile.screenKind : 2;
            if (kind == 0)
            {
                mainSize *= SmallScreenFactor;
                secondSize *= SmallScreenFactor;
                edgeStep *= SmallScreenFactor;
                edgeMargin *= SmallScreenFactor;
                for (int i = 0; i < 3; ++i)
                    speeds[i] *= smallSpeedFactor;
            }
            SetBoxSizes(mainSize, secondSize);
        }
        baseLocalScale = transform.localScale;
        baseMainSize = mainCollider != null ? mainCollider.size : Vector3.zero;
        baseSecondSize = secondCollider != null ? secondCollider.size : Vector3.zero;
        initialized = true;
        if (act)
            Act();
    }

    void SetBoxSizes(Vector3 mainSize, Vector3 secondSize)
    {
        if (mainCollider != null)
            mainCollider.size = mainSize;
        if (secondCollider != null)
            secondCollider.size = secondSize;
    }

    bool Voiced
    {
        get { return progress != null && progress.option4; }
    }

    public void StartAfter(float delay)
    {
        appearDelay = delay;
        ApplySize();
        Act();
    }

    public void ApplySize()
    {
        int index = progress != null ? progress.counter4 : DefaultSizeIndex;
        if (index < 0 || index > 6)
        {
            Debug.Log("CritterController: size " + index + " out of range, " + DefaultSizeIndex + " used");
            index = DefaultSizeIndex;
        }
        if (sizeFactorsScale == null || sizeFactorsBox == null)
            return;
        transform.localScale = baseLocalScale * sizeFactorsScale[index];
        SetBoxSizes(baseMainSize * sizeFactorsBox[index], baseSecondSize * sizeFactorsBox[index]);
    }

    public void Reset()
    {
        if (!initialized)
        {
            StartCoroutine(RetryResetRoutine);
            return;
        }
        StopSource(voice);
        StopSource(call);
        falling = false;
        knockedOff = false;
        if (shakeDetector != null)
            shakeDetector.armed = false;
        StopCoroutine(FallRoutine);
        SetBodyFree(false, false);
        externalMark = false;
        gameObject.layer = GameNames.Layers.Critters;
        PlayAnim(GameNames.Clips.CritterRest, RandomAnimSpeed(true), false);
        StopEverything();
        StopSource(voice);
        lastApproachTime = 0f;
        if (extraBehaviour != null)
            extraBehaviour.enabled = false;
        roaming = false;
        appeared = false;
        appearing = false;
        entering = false;
        hurt = false;
        dodging = false;
        holdStill = false;
        if (reactor != null)
        {
            reactor.holding = false;
            reactor.grabbed = false;
        }
        StopMove();
        if (ambientVoice != null)
            ambientVoice.StopRoutines();
        if (useAltStart)
        {
            Debug.Log("CritterController: from " + transform.localPosition + " back to " + altStartPosition);
            transform.localPosition = altStartPosition;
        }
        else
            transform.localPosition = startLocalPosition;
        if (reactor != null)
            reactor.Reset();
    }

    // Kinematic without gravity, the body box a switched-off trigger; or a
    // dynamic body behind a solid box, under gravity for a fall (without it
    // a knocked-off critter would only drift with the tilt, and not at all
    // on a device held still); a grabbed one stays where the finger holds it.
    void SetBodyFree(bool free, bool falls)
    {
        Rigidbody body = rigidbody;
        if (body != null)
        {
            body.useGravity = free && falls;
            body.isKinematic = !free;
        }
        if (mainCollider != null)
        {
            mainCollider.isTrigger = !free;
            mainCollider.enabled = free;
        }
    }

    // Stops every activity here and on the touch child; the next PlayAnim
    // ends the transition.
    void StopEverything()
    {
        StopAllCoroutines();
        if (reactor != null)
            reactor.StopAllCoroutines();
        transitioning = true;
    }

    void StopMove()
    {
        if (moveAnim != null)
            moveAnim.Stop();
        moveAnim = null;
    }

    static void StopSource(AudioSource source)
    {
        if (source != null)
            source.Stop();
    }

    static void StopLooping(AudioSource source)
    {
        if (source == null)
            return;
        source.Stop();
        source.loop = false;
    }

    public void Act()
    {
        if (!initialized)
        {
            Debug.Log("CritterController: not set up yet, acting later");
            StartCoroutine(RetryStartRoutine, true);
            return;
        }
        if (!scene.playing)
        {
            stateLabel = GameNames.Labels.CritterIdleOff;
            return;
        }
        stateLabel = GameNames.Labels.CritterActing;
        if (entering)
            return;
        gameObject.layer = GameNames.Layers.Critters;
        hurt = false;
        knockedOff = false;
        falling = false;
        float volume = Voiced ? callVolumeVoiced : callVolumePlain;
        SetVolume(call, volume);
        SetVolume(voice, volume);
        if (partsHidden)
            FadeParts(0.25f, true);
        StopMove();
        stateLabel = GameNames.Labels.CritterChoosing;
        StopEverything();
        if (reactor != null)
            reactor.ResetTilt(1.0f);
        if (!roaming)
        {
            stateLabel = GameNames.Labels.CritterToAppear;
            bool waitForTouch = progress != null && progress.option2;
            if ((!waitForTouch && !useAltStart) || useAltStart)
                TryAppear();
            return;
        }
        if (falling || (reactor != null && reactor.holding) || holdStill)
        {
            stateLabel = GameNames.Labels.CritterStill;
            return;
        }
        int r = Random.Range(0, 45);
        stateLabel = GameNames.Labels.CritterDraw + r;
        if (r <= 9)
            StartCoroutine(Wander(false));
        else if (r <= 13)
            StartCoroutine(Wander(true));
        else if (r <= 27)
            StartCoroutine(LookAround());
        else
            Idle();
    }

    static void SetVolume(AudioSource source, float volume)
    {
        if (source == null)
            return;
        source.volume = volume;
        source.pitch = 1.0f;
    }

    public void TryAppear()
    {
        if (scene != null && scene.playing && !scene.stopping)
            StartCoroutine(Appear());
    }

    public void Idle()
    {
        stateLabel = GameNames.Labels.CritterIdle;
        PlayLoop(voice, Voiced ? restLoop : restLoopPlain);
        int i = Random.Range(0, 5);
        if (i == lastIdleIndex)
            i = i == 4 ? 0 : i + 1;
        lastIdleIndex = i;
        PlayAnim(IdleClip(i), RandomAnimSpeed(true), false);
    }

    public static string IdleClip(int index)
    {
        switch (index)
        {
        case 0: return GameNames.Clips.CritterIdle0;
        case 1: return GameNames.Clips.CritterIdle1;
        case 2: return GameNames.Clips.CritterIdle2;
        case 3: return GameNames.Clips.CritterIdle3;
        default: return GameNames.Clips.CritterIdle4;
        }
    }

    static void PlayLoop(AudioSource source, AudioClip clip)
    {
        if (source == null)
            return;
        source.clip = clip;
        source.loop = true;
        if (clip != null)
            source.Play();
    }

    public void Poke()
    {
        Debug.Log("CritterController: poked");
        stateLabel = GameNames.Labels.CritterPoked;
        if (hurt || (scene.touchArea != null && scene.touchArea.armed) || !appeared)
            return;
        hurt = true;
        StopLooping(voice);
        PlayCry(0.4f);
        PlayAnim(GameNames.Clips.CritterRest, RandomAnimSpeed(true), false);
        StopMove();
        stateLabel = GameNames.Labels.CritterHurt;
        StopEverything();
        Approach();
    }

    public void TryRoam()
    {
        if (hurt || !appeared || !roaming || falling)
            return;
        stateLabel = GameNames.Labels.CritterToRoam;
        Roam();
    }

    public void Roam()
    {
        if (falling || !appeared)
        {
            stateLabel = GameNames.Labels.CritterNoRoam;
            return;
        }
        StopLooping(voice);
        PlayAnim(GameNames.Clips.CritterRest, RandomAnimSpeed(true), false);
        StopMove();
        StopEverything();
        StartCoroutine(RoamLegs());
    }

    public void Arrive()
    {
        stateLabel = GameNames.Labels.CritterArrived;
        appeared = true;
        roaming = true;
        Approach();
    }

    public void Approach()
    {
        if (Time.time - lastApproachTime < approachInterval && lastApproachTime != 0f)
        {
            Roam();
            return;
        }
        lastApproachTime = Time.time;
        if (stateLabel == GameNames.Labels.CritterArrived || transform.position == scene.centre)
            Settle();
        else
            StartCoroutine(GoToEntry());
    }

    public void Settle()
    {
        stateLabel = GameNames.Labels.CritterSettling;
        StopLooping(voice);
        StopMove();
        stateLabel = GameNames.Labels.CritterResting;
        StopEverything();
        StartCoroutine(RestAtEntry());
    }

    public void Release()
    {
        stateLabel = GameNames.Labels.CritterReleased;
        appeared = true;
        roaming = true;
        if (!hurt && !falling)
            Act();
    }

    public float RandomInterval()
    {
        return Random.Range(scene.intervalMin, scene.intervalMax);
    }

    public void OnTouched(Vector3 point)
    {
        if (hurt || falling || !IsInPlayArea())
            return;
        if (stateLabel == GameNames.Labels.CritterKnocked || stateLabel == GameNames.Labels.CritterGrabbed)
            return;
        if (!roaming || !appeared)
            return;
        dodging = true;
        StopLooping(voice);
        PlayAnim(GameNames.Clips.CritterRest, RandomAnimSpeed(true), false);
        stateLabel = GameNames.Labels.CritterDodging;
        StopEverything();
        StopMove();
        appeared = true;
        roaming = true;
        int r = Random.Range(0, 9);
        switch (r)
        {
        case 1: StartCoroutine(Flee(point, true)); break;
        case 2: StartCoroutine(HopAway(point)); break;
        case 3: StartCoroutine(SideRun(point, 4)); break;
        case 4: StartCoroutine(SideRun(point, 3)); break;
        default: StartCoroutine(Flee(point, false)); break;
        }
    }

    public void KnockOff()
    {
        if (knockedOff || (reactor != null && reactor.holding) || !roaming)
            return;
        if (!IsInPlayArea())
            gameObject.layer = GameNames.Layers.Falling;
        StartCoroutine(FallRoutine);
    }

    public void Grab()
    {
        entering = false;
        if (!roaming)
            return;
        stateLabel = GameNames.Labels.CritterGrabbed;
        PlayAnim(GameNames.Clips.CritterGrab, RandomAnimSpeed(false), false);
        StartCoroutine(GrabHold());
    }

    public bool IsInPlayArea()
    {
        if (scene.areaLeft == null || scene.areaRight == null || scene.areaTop == null || scene.areaBottom == null)
            return false;
        Vector3 p = transform.position;
        // Written as negations so that an unordered comparison (NaN) passes.
        return !(p.x < scene.areaLeft.transform.position.x + edgeMargin) &&
               !(p.x > scene.areaRight.transform.position.x - edgeMargin) &&
               !(p.y > scene.areaTop.transform.position.y - edgeMargin) &&
               !(p.y < scene.areaBottom.transform.position.y + edgeMargin);
    }

    public Vector3 PastEdge(Vector3 p)
    {
        return ShiftAtEdges(p, edgeStep);
    }

    public Vector3 InsideEdge(Vector3 p)
    {
        return ShiftAtEdges(p, -edgeMargin);
    }

    // Near an edge of the screen, moved outward by by (inward when negative).
    Vector3 ShiftAtEdges(Vector3 p, float by)
    {
        float lowX = scene.topLeft.x;
        float highX = scene.topRight.x;
        float lowY = scene.bottomLeft.y;
        float highY = scene.topLeft.y;
        float x = p.x;
        float y = p.y;
        if (p.x <= lowX + EdgeSlack)
            x = p.x - by;
        if (p.x >= highX - EdgeSlack)
            x = p.x + by;
        if (p.y >= highY - EdgeSlack)
            y = p.y + by;
        if (p.y <= lowY + EdgeSlack)
            y = p.y - by;
        return new Vector3(x, y, p.z);
    }

    public void PlayAnim(string clip, float speed, bool reverse)
    {
        transitioning = false;
        if (animation == null)
            return;
        AnimationState state = animation[clip];
        if (state == null)
        {
            Debug.Log("CritterController: no clip " + clip);
            return;
        }
        state.speed = reverse ? -speed : speed;
        animation.CrossFade(clip, CrossFadeTime);
    }

    public float RandomAnimSpeed(bool calm)
    {
        return calm ? Random.Range(calmAnimMin, calmAnimMax) : Random.Range(fastAnimMin, fastAnimMax);
    }

    public void FadeParts(float time, bool show)
    {
        if (!fadePartsEnabled)
            return;
        for (int i = 0; parts != null && i < parts.Length; ++i)
        {
            GameObject part = parts[i];
            KitSprite sprite = part != null ? part.GetComponent<KitSprite>() : null;
            if (sprite == null || tweens == null)
                continue;
            float target = 1.0f;
            if (part.name == GameNames.Objects.CritterHead)
                target = HeadAlpha;
            else if (part.name == GameNames.Objects.CritterTail)
                target = TailAlpha;
            tweens.FadeSprite(sprite, time, show, 0f, target, target * 0.2f);
        }
        partsHidden = !show;
    }

    public void PlayRustle()
    {
        if (rustle == null || rustles == null || rustles.Length == 0)
            return;
        rustle.clip = rustles[Random.Range(0, rustles.Length)];
        rustle.volume = Voiced ? Random.Range(0.25f, 0.5f) : Random.Range(0.05f, 0.15f);
        rustle.pitch = Random.Range(0.9f, 2.0f);
        rustle.Play();
    }

    public void PlayCry(float chance)
    {
        if (!Voiced || Time.time - lastCryTime <= 0.5f)
            return;
        lastCryTime = Time.time;
        if (chance < Random.Range(0f, 1f) || call == null || cries == null || cries.Length == 0)
            return;
        call.clip = cries[Random.Range(0, cries.Length)];
        call.volume = Random.Range(0.4f, 1.0f);
        call.pitch = Random.Range(0.8f, 1.5f);
        call.Play();
    }

    public void StopPhysics()
    {
        StopCoroutine(FallRoutine);
        SetBodyFree(false, false);
        falling = false;
        knockedOff = false;
        gameObject.layer = GameNames.Layers.Critters;
    }
}
