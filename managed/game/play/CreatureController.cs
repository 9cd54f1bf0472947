using OrrexEngine;
using OrrexTweens;

// The game's larger creature: it crawls over the play area, turns, twitches,
// dashes in circles, flees and finally leaves. This half holds its settings,
// its map of the screen, its size per screen kind and the operations other
// behaviours call; the timed activities are in CreatureActivities.cs.
public partial class CreatureController : MonoBehaviour
{
    public CreatureHitReaction hitCompanion;
    public Animation creatureAnimation;
    public GameObject homeParent;
    public GameObject leftTurnMarker;
    public GameObject rightTurnMarker;
    public GameObject pivot;
    public GameObject bodyVisual;
    public GameObject secondVisual;
    public GameObject headingVisual;
    public GameObject mover;
    public Camera viewCamera;
    // While its flag (enabled) is set, Appear neither places nor wakes the creature.
    public Behaviour overlaySwitch;
    public AudioSource voice;
    public AudioClip clip1;
    public AudioClip clip2;
    public AudioClip clip3;
    public AudioClip clip4;
    public AudioClip clip5;
    public AudioClip clip6;
    public AudioClip clip7;
    public AudioClip clip8;
    public AudioClip clip9;
    public AudioClip clip10;
    public AudioClip clip11;
    public GameObject centreMarker;
    public GameObject topWall;
    public GameObject bottomWall;
    public GameObject rightWall;
    public GameObject leftWall;
    public GameObject backWall;
    public GameObject frontWall;
    // The size factor per size index (the progress store's counter5).
    public float[] sizeSteps = { 0.7f, 0.8f, 0.9f, 1f, 1.1f, 1.2f, 1.3f };

    public float[] sizeTable = new float[7];
    public string stateText = "";
    public TweenHandle moveHandle;
    public TweenHandle pivotHandle;
    public TweenHandle tiltHandle;
    public TweenHandle headingHandle;
    public PlayManager playManager;
    // The options page: its first switch turns this creature on and off.
    public OptionsPage linkedPage;
    public ProgressStore progress;
    public DeviceProfile deviceProfile;
    public bool creatureEnabled = true;
    public bool present;
    public int speedMode = 2;
    public bool moving;
    public bool wiggleSide = true;
    public Vector3 baseHeading;
    public Vector3 headingRight;
    public Vector3 headingLeft;
    public bool facingLeft;
    public bool runAway;
    public bool awake;
    public Vector3 zero;
    public float planeDepth;
    public float cameraDepth;
    public bool clipLock;
    public bool initialised;
    public float runClipSpeed;
    public float briskClipSpeed;
    public float slowClipSpeed;
    public float[] idleClipSpeeds = new float[3];
    public float[] travelPaces = new float[3];
    public float[] moveSpeeds = new float[3];
    public float dashSpeed;
    public int lastIdleChoice;
    public float edgeMargin = 5f;
    public float insetMargin = 2.5f;
    // The highest y the creature's screen points reach, under the item rows
    // at the top of play; the screen's top when it lies above it.
    public float ceiling = float.PositiveInfinity;
    public Vector3 topRight;
    public Vector3 bottomLeft;
    public Vector3 topLeft;
    public Vector3 bottomRight;
    public Vector3 topCentre;
    public Vector3 bottomCentre;
    public Vector3 leftCentre;
    public Vector3 rightCentre;
    public Vector3 centre;
    public Vector3 currentSize;
    public Vector3 sizeLarge;
    public Vector3 sizeExtraLarge;
    public Vector3 sizeSmall;
    public Vector3 sizeMedium;
    public Vector3[] wallPositions = new Vector3[6];
    // The last clip PlaySoundCue played, and the turn of the last dash.
    public AudioClip lastCueClip;
    public int turnSign = 1;
    public Vector3 pivotTarget;

    const float KeepMargin = 1.5f;
    const float KeepFactor = 0.5f;
    const float CrossFadeTime = 0.2f;

    // Wall rows by screen kind 1, 2, 0 and any other: top y, bottom y, right x, left x.
    static readonly float[][] WallRows = {
        new float[] { 11.56f, 1.73f, 3.53f, -2.6f },
        new float[] { 11.6429f, 1.63328f, 4.01757f, -3.09602f },
        new float[] { 11.6914f, 1.56092f, 4.50593f, -3.59631f },
        new float[] { 11.2377f, 1.91378f, 3.1449f, -2.28569f } };

    void Start()
    {
        SetUp();
    }

    // Whatever moves it (a dash's circle, an explore toward an edge point, a
    // run off the top), the creature is held under the ceiling and, until it
    // runs away, its body as drawn this frame whole on the screen.
    void LateUpdate()
    {
        Vector3 p = transform.position;
        if (p.y > ceiling)
            p.y = ceiling;
        Renderer body = bodyVisual != null ? bodyVisual.renderer : null;
        if (present && viewCamera != null && body != null && bodyVisual.active && body.enabled)
        {
            Bounds drawn = body.bounds;
            Vector3 offset = drawn.center - transform.position;
            Vector3 low = viewCamera.ScreenToWorldPoint(new Vector3(0f, 0f, cameraDepth));
            Vector3 high = viewCamera.ScreenToWorldPoint(new Vector3(viewCamera.pixelWidth, viewCamera.pixelHeight, cameraDepth));
            p.x = KeepBetween(p.x + offset.x, low.x + drawn.extents.x, high.x - drawn.extents.x) - offset.x;
            p.y = KeepBetween(p.y + offset.y, low.y + drawn.extents.y, high.y - drawn.extents.y) - offset.y;
        }
        if (p != transform.position)
            transform.position = p;
    }

    // v held in [low, high]; the middle of the two when the body is wider
    // than the screen.
    static float KeepBetween(float v, float low, float high)
    {
        if (low > high)
            return (low + high) / 2f;
        return Mathf.Clamp(v, low, high);
    }

    public bool Running
    {
        get { return playManager != null && playManager.playing; }
    }

    public bool HitBusy
    {
        get { return hitCompanion != null && hitCompanion.busy; }
    }

    static T Find<T>(string objectName) where T : Component
    {
        GameObject found = GameObject.Find(objectName);
        return found != null ? found.GetComponent<T>() : null;
    }

    public void SetUp()
    {
        if (initialised)
            return;
        playManager = Find<PlayManager>(GameNames.Objects.PlayManager);
        linkedPage = Find<OptionsPage>(GameNames.Objects.OptionsPage);
        progress = Find<ProgressStore>(GameNames.Objects.ProgressStore);
        deviceProfile = Find<DeviceProfile>(GameNames.Objects.DeviceProfile);
        creatureEnabled = progress == null || progress.option1;
        if (linkedPage != null)
        {
            linkedPage.switch1Target = this;
            linkedPage.ShowSwitch1(creatureEnabled);
        }

        sizeLarge = new Vector3(1f, 1f, 1f);
        sizeExtraLarge = new Vector3(1.13f, 1.13f, 1.13f);
        sizeSmall = new Vector3(0.5f, 0.5f, 0.5f);
        sizeMedium = new Vector3(0.67f, 0.67f, 0.67f);
        ApplySizePreset();
        PlaceWalls();

        runClipSpeed = 5f;
        briskClipSpeed = 1.5f;
        slowClipSpeed = 0.85f;
        // Indexed by speed mode - 1: slow, normal, fast.
        idleClipSpeeds = new float[] { 1f, 4f, 8f };
        travelPaces = new float[] { 1f, 4f, 15f };
        moveSpeeds = new float[] { 350f, 560f, 1610f };
        planeDepth = 3.57767391204834f;
        cameraDepth = 9.367673873901367f;
        zero = Vector3.zero;
        baseHeading = new Vector3(0f, 0f, 180f);
        headingRight = new Vector3(90f, 180f, 0f);
        headingLeft = new Vector3(90f, 180f, 180f);
        runAway = false;

        MapScreen();
        for (int i = 0; i < sizeTable.Length; ++i)
            sizeTable[i] = sizeSteps != null && i < sizeSteps.Length ? sizeSteps[i] : 1f;
        initialised = true;
    }

    void MapScreen()
    {
        if (viewCamera == null && playManager != null)
            viewCamera = playManager.cameraRef;
        if (viewCamera == null)
        {
            Debug.LogError("CreatureController: no camera for the screen points");
            return;
        }
        float w = viewCamera.pixelWidth;
        float h = Mathf.Min(viewCamera.pixelHeight, CeilingPixels());
        topRight = ScreenPoint(w, h);
        bottomLeft = ScreenPoint(0f, 0f);
        topLeft = ScreenPoint(0f, h);
        bottomRight = ScreenPoint(w, 0f);
        topCentre = ScreenPoint(w / 2f, h);
        bottomCentre = ScreenPoint(w / 2f, 0f);
        leftCentre = ScreenPoint(0f, h / 2f);
        rightCentre = ScreenPoint(w, h / 2f);
        centre = ScreenPoint(w / 2f, h / 2f);
    }

    float CeilingPixels()
    {
        if (float.IsPositiveInfinity(ceiling))
            return float.PositiveInfinity;
        return viewCamera.WorldToScreenPoint(new Vector3(0f, ceiling, cameraDepth)).y;
    }

    // The top of the creature's area: the screen's, or the ceiling under it.
    public float AreaTop
    {
        get { return playManager != null ? Mathf.Min(playManager.top.y, topCentre.y) : topCentre.y; }
    }

    Vector3 ScreenPoint(float x, float y)
    {
        Vector3 world = viewCamera.ScreenToWorldPoint(new Vector3(x, y, cameraDepth));
        return new Vector3(world.x, world.y, cameraDepth);
    }

    public void ApplySizePreset()
    {
        int kind = deviceProfile != null ? deviceProfile.screenKind : -1;
        if (kind == 1)
            currentSize = sizeLarge;
        else if (kind == 2)
            currentSize = sizeExtraLarge;
        else if (kind == 0)
            currentSize = deviceProfile.smallScreen ? sizeMedium : sizeSmall;
        else
        {
            Debug.Log("CreatureController: no size for screen kind " + kind + ", the large one used");
            currentSize = sizeLarge;
        }
        SetVisualScale(currentSize);
    }

    void SetVisualScale(Vector3 scale)
    {
        if (bodyVisual != null)
            bodyVisual.transform.localScale = scale;
        if (secondVisual != null)
            secondVisual.transform.localScale = scale;
    }

    public void PlaceWalls()
    {
        int kind = deviceProfile != null ? deviceProfile.screenKind : -1;
        int row;
        if (kind == 1)
            row = 0;
        else if (kind == 2)
            row = 1;
        else if (kind == 0)
            row = 2;
        else
        {
            Debug.Log("CreatureController: no walls for screen kind " + kind + ", the other row used");
            row = 3;
        }
        float[] walls = WallRows[row];
        const float midX = 0.438431f;
        const float wallZ = -0.124224f;
        const float sideY = 6.55065f;
        wallPositions[0] = new Vector3(midX, walls[0], wallZ);
        wallPositions[1] = new Vector3(midX, walls[1], wallZ);
        wallPositions[2] = new Vector3(walls[2], 6.55f, wallZ);
        wallPositions[3] = new Vector3(walls[3], sideY, wallZ);
        wallPositions[4] = new Vector3(midX, sideY, -1.9622f);
        wallPositions[5] = new Vector3(midX, sideY, 1.25f);
        GameObject[] objects = { topWall, bottomWall, rightWall, leftWall, backWall, frontWall };
        for (int i = 0; i < objects.Length; ++i)
        {
            if (objects[i] != null)
                objects[i].transform.localPosition = wallPositions[i];
        }
    }

    public void ApplySize()
    {
        int i = progress != null ? progress.counter5 : 3;
        if (i < 0 || i > 6)
        {
            Debug.Log("CreatureController: no size index " + i + ", 3 used");
            i = 3;
        }
        float k = sizeTable[i];
        SetVisualScale(new Vector3(currentSize.x * k, currentSize.y * k, currentSize.z * k));
    }

    public void Appear()
    {
        present = true;
        if (collider != null)
            collider.enabled = true;
        if (rigidbody != null)
            rigidbody.isKinematic = true;
        if (centreMarker != null)
            centreMarker.transform.position = centre;
        ApplySize();
        if (overlaySwitch != null && overlaySwitch.enabled)
            return;

        float t = Random.Range(0.25f, 0.75f);
        Vector3 start = Random.Range(0, 2) == 0 ? Toward(topLeft, bottomRight, t) : Toward(topRight, bottomLeft, t);
        transform.position = new Vector3(start.x, start.y, planeDepth);
        SetVisuals(true);
        RestoreHierarchy();
        PlayClip(RestClip(), slowClipSpeed, false);
        if (hitCompanion != null)
            hitCompanion.Resume();
        awake = false;
        if (!runAway)
            StartCoroutine(DelayedWake());
    }

    // Per component a + |b - a| * t, toward b.
    public static Vector3 Toward(Vector3 a, Vector3 b, float t)
    {
        return new Vector3(Step(a.x, b.x, t), Step(a.y, b.y, t), Step(a.z, b.z, t));
    }

    static float Step(float a, float b, float t)
    {
        float d = Mathf.Abs(b - a) * t;
        return b >= a ? a + d : a - d;
    }

    void SetVisuals(bool shown)
    {
        if (bodyVisual != null)
            bodyVisual.SetActiveRecursively(shown);
        if (secondVisual != null)
            secondVisual.SetActiveRecursively(shown);
    }

    public void Disappear()
    {
        present = false;
        StopAllCoroutines();
        awake = false;
        if (voice != null)
            voice.Stop();
        StopEverything();
        if (hitCompanion != null)
            hitCompanion.Halt();
        if (rigidbody != null)
            rigidbody.isKinematic = true;
        SetVisuals(false);
        if (collider != null)
            collider.enabled = true;
        runAway = false;
    }

    public void RunAway()
    {
        if (!Running || runAway || !creatureEnabled)
            return;
        Debug.Log("CreatureController: running away");
        runAway = true;
        stateText = GameNames.Labels.CreatureRunAway;
        StopAllCoroutines();
        if (hitCompanion != null)
            hitCompanion.StopAllCoroutines();
        StartCoroutine(RunAwayRoutine());
    }

    public void React()
    {
        if (!Running || !present || HitBusy)
            return;
        stateText = GameNames.Labels.CreatureReact;
        StopAllCoroutines();
        if (homeParent != null && transform.parent != homeParent.transform)
            RestoreHierarchy();
        awake = true;
        StartCoroutine(ReactRoutine());
    }

    public void Dash()
    {
        moving = false;
        string cue;
        if (speedMode == 1)
        {
            dashSpeed = Random.Range(4f, 9f);
            cue = GameNames.Labels.CueWalk;
        }
        else if (speedMode == 2)
        {
            dashSpeed = Random.Range(10f, 15f);
            cue = GameNames.Labels.CueWalk;
        }
        else
        {
            dashSpeed = Random.Range(19f, 24f);
            cue = GameNames.Labels.CueRun;
        }
        PlaySoundCue(cue);
        Stop(headingHandle);
        int r = Random.Range(1, 101);
        if (r < 41 && !facingLeft)
        {
            headingHandle = TurnHeading(headingLeft);
            facingLeft = true;
        }
        else if (facingLeft)
        {
            headingHandle = TurnHeading(headingRight);
            facingLeft = false;
        }
        StartCoroutine(DashRoutine(false));
    }

    TweenHandle TurnHeading(Vector3 heading)
    {
        if (headingVisual == null)
            return null;
        return Tween.Rotate(headingVisual, TweenMode.To, heading, Ease.SineInOut, 0.5f);
    }

    public void Twitch()
    {
        StartWiggle();
        PlaySoundCue(GameNames.Labels.CueQuiet);
        StartCoroutine(TwitchRoutine());
    }

    public void Idle()
    {
        PlaySoundCue(GameNames.Labels.CueQuiet);
        if (Random.Range(1, 101) < 86)
            StartWiggle();
        float speed = idleClipSpeeds[ModeIndex()];
        int choice = Random.Range(1, 6);
        if (choice == lastIdleChoice)
            choice = choice == 5 ? 1 : choice + 1;
        PlayClip(IdleClips[choice - 1], speed, false);
        lastIdleChoice = choice;
    }

    public void StartWiggle()
    {
        StopCoroutine(GameNames.Labels.CreatureWiggleRoutine);
        moving = true;
        StartCoroutine(GameNames.Labels.CreatureWiggleRoutine);
    }

    // The trigger message of the engine.
    void OnTriggerEnter(Collider other)
    {
        OnTrigger(other);
    }

    public void OnTrigger(Collider other)
    {
        if (other == null || other.tag != GameNames.Tags.CreatureTrigger)
            return;
        if (!Running || HitBusy || !present || runAway)
            return;
        if (stateText != GameNames.Labels.CreatureDash && stateText != GameNames.Labels.CreaturePivotTurn)
            KeepInside();
        else
            PivotTurn();
    }

    public void PivotTurn()
    {
        if (!present || runAway)
            return;
        stateText = GameNames.Labels.CreaturePivotTurn;
        StopAllCoroutines();
        Stop(pivotHandle);
        Stop(tiltHandle);
        Stop(moveHandle);
        StartCoroutine(PivotTurnRoutine());
    }

    public void KeepInside()
    {
        if (!present || runAway)
            return;
        Vector3 local;
        if (!InsideTarget(out local))
            return;
        Stop(moveHandle);
        moveHandle = Tween.Move(gameObject, TweenMode.To, local, Ease.QuadOut, 0.1f);
    }

    // The local position that brings the creature back inside the margin;
    // false when it is inside already.
    bool InsideTarget(out Vector3 target)
    {
        Vector3 local = transform.localPosition;
        Vector3 p = transform.position;
        float x = local.x;
        float y = local.y;
        bool changed = false;
        if (p.x > rightCentre.x - KeepMargin)
        {
            x -= (p.x - (rightCentre.x - KeepMargin)) * KeepFactor;
            changed = true;
        }
        else if (p.x < bottomLeft.x + KeepMargin)
        {
            x += ((bottomLeft.x + KeepMargin) - p.x) * KeepFactor;
            changed = true;
        }
        if (p.y > topRight.y - KeepMargin)
        {
            y -= (p.y - (topRight.y - KeepMargin)) * KeepFactor;
            changed = true;
        }
        else if (p.y < bottomLeft.y + KeepMargin)
        {
            y += ((bottomLeft.y + KeepMargin) - p.y) * KeepFactor;
            changed = true;
        }
        target = new Vector3(x, y, planeDepth);
        return changed;
    }

    public void PlayClip(string name, float speed, bool reverse)
    {
        clipLock = false;
        if (creatureAnimation == null)
            return;
        AnimationState state = creatureAnimation[name];
        if (state == null)
        {
            Debug.Log("CreatureController: no clip " + name);
            return;
        }
        state.speed = reverse ? -speed : speed;
        creatureAnimation.CrossFade(name, CrossFadeTime);
    }

    public void PlaySoundCue(string cue)
    {
        if (!awake || voice == null)
            return;
        voice.volume = speedMode == 3 ? 0.45f : 0.25f;
        if (!Running)
        {
            voice.Stop();
            return;
        }
        if (cue == GameNames.Labels.CueQuiet)
        {
            voice.Stop();
            return;
        }
        AudioClip clip = CueClip(cue, Random.Range(1, 101));
        lastCueClip = clip;
        voice.clip = clip;
        voice.Play();
        if (cue != GameNames.Labels.CueAlarm)
            StartCoroutine(CueRepeat(clip != null ? clip.length : 0f, cue));
    }

    // The clip a cue plays for the draw r (1 to 100).
    public AudioClip CueClip(string cue, int r)
    {
        if (cue == GameNames.Labels.CueWalk)
            return r < 60 ? clip1 : r <= 80 ? clip2 : clip3;
        if (cue == GameNames.Labels.CueRun)
            return r < 25 ? clip4 : r <= 50 ? clip5 : r <= 64 ? clip1 : r <= 80 ? clip2 : clip3;
        if (cue == GameNames.Labels.CueAlarm || cue == GameNames.Labels.CueHit)
            return r < 25 ? clip6 : r <= 50 ? clip7 : r <= 64 ? clip8 : r <= 80 ? clip9 : r <= 95 ? clip10 : clip11;
        Debug.Log("CreatureController: no sound cue " + cue + ", clip 1 used");
        return clip1;
    }

    public void StopEverything()
    {
        StopAllCoroutines();
        Stop(moveHandle);
        Stop(headingHandle);
        Stop(pivotHandle);
        Stop(tiltHandle);
        if (creatureAnimation != null)
            creatureAnimation.Stop();
        if (homeParent != null && transform.parent != homeParent.transform)
            RestoreHierarchy();
    }

    static void Stop(TweenHandle handle)
    {
        if (handle != null)
            handle.Stop();
    }

    // The creature under its home parent, the pivot under the creature at local zero.
    public void RestoreHierarchy()
    {
        if (homeParent != null)
            transform.parent = homeParent.transform;
        if (pivot != null)
        {
            pivot.transform.parent = transform;
            pivot.transform.localPosition = Vector3.zero;
        }
    }

    int ModeIndex()
    {
        return Mathf.Clamp(speedMode, 1, 3) - 1;
    }

    public static readonly string[] RestClips = {
        GameNames.Clips.CreatureRest1, GameNames.Clips.CreatureRest2,
        GameNames.Clips.CreatureRest3, GameNames.Clips.CreatureRest4 };

    public static readonly string[] IdleClips = {
        GameNames.Clips.CreatureIdle1, GameNames.Clips.CreatureIdle2, GameNames.Clips.CreatureIdle3,
        GameNames.Clips.CreatureIdle4, GameNames.Clips.CreatureIdle5 };

    static string RestClip()
    {
        return RestClips[Random.Range(0, 4)];
    }

    public Vector3 EscapePoint()
    {
        Vector3 local = transform.localPosition;
        float a = Mathf.Abs(topRight.x - topLeft.x);
        float b = Mathf.Abs(topRight.y - bottomRight.y);
        float m = Mathf.Min(a, b);
        float big = Mathf.Max(a, b);
        float x = local.x;
        float y = local.y;
        int pick = Random.Range(1, 4);
        if (pick == 1)
        {
            x += Sign() * (m + KeepMargin);
            y += Sign() * (big + KeepMargin);
        }
        else if (pick == 2)
        {
            x += Sign() * (m + KeepMargin);
            y += Random.Range(-big / 2f, big / 2f);
        }
        else
        {
            y += Sign() * (big + KeepMargin);
            x += Random.Range(-m / 2f, m / 2f);
        }
        return new Vector3(x, y, planeDepth);
    }

    // A coin flip: heads (0) is minus.
    static float Sign()
    {
        return Random.Range(0, 2) == 0 ? -1f : 1f;
    }

    public Vector3 ClampToMargin(Vector3 point)
    {
        if (playManager == null)
            return point;
        float left = playManager.left.x, right = playManager.right.x;
        float bottom = playManager.bottom.y, top = AreaTop;
        if (point.x <= left + 0.2f)
            point.x += insetMargin;
        if (point.x >= right - 0.2f)
            point.x -= insetMargin;
        if (point.y >= top - 0.2f)
            point.y = Mathf.Min(point.y, top) - insetMargin;
        if (point.y <= bottom + 0.2f)
            point.y += insetMargin;
        return point;
    }

    public static Vector3 ScaledSum(Vector3 a, Vector3 b, float k)
    {
        return (a + b) * k;
    }

    public Vector3 ClampToBounds(Vector3 point, float mx, float my)
    {
        if (playManager == null)
            return point;
        point.x = Mathf.Clamp(point.x, playManager.left.x + mx, playManager.right.x - mx);
        point.y = Mathf.Clamp(point.y, playManager.bottom.y + my, AreaTop - my);
        return point;
    }

    public Vector3 RandomScreenPoint()
    {
        Vector3[] points = { rightCentre, leftCentre, topCentre, bottomCentre, topRight, topLeft, bottomRight, bottomLeft };
        Vector3 p = points[Random.Range(1, 9) - 1];
        return new Vector3(p.x, p.y, cameraDepth);
    }
}
