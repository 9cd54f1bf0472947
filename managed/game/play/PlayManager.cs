using System.Collections;
using System.Collections.Generic;
using OrrexEngine;
using OrrexSpriteKit;
using OrrexTweens;

// Runs the play of the game scene, one game at a time: prepares the scene
// once (the device tier's look, the screen-corner geometry and the critters'
// two point sets), starts a game when the title hands over, brings in the
// main critter and the extra ones, and ends the game when the player
// touches two of the four hidden screen corners. It also fades the two
// lights and draws random target points for the critters.
public class PlayManager : MonoBehaviour
{
    public CreatureController creature;
    public CreatureHitReaction hitReaction;
    public ShakeDetector shakeDetector;
    public CritterController critter;
    public CritterController[] critterChoices;
    public CritterVariant[] crowdVariants;
    public GameObject lowVariant;
    public GameObject highVariant;
    public GameObject[] variantSlots = new GameObject[3];
    public GameObject highOnlyA;
    public GameObject highOnlyB;
    public GameObject[] swapObjects;
    public Material swapMaterialA;
    public Material swapMaterialB;
    public GameObject cornerTopLeft;
    public GameObject cornerTopRight;
    public GameObject cornerBottomRight;
    public GameObject cornerBottomLeft;
    public GameObject touchTarget;
    public TouchArea touchArea;
    public Light lightA;
    public Light lightB;
    public Behaviour sceneBehaviourA;
    public Behaviour sceneBehaviourB;
    public Component propA;
    public GameObject propB;
    public Camera cameraRef;
    public int cornersNeeded = 2;
    public float innerMinDistance = 3.0f;
    public float edgeMinDistance = 5.0f;
    public float pointDepth = 10.0f;
    public Color lightColorA = new Color(0.9f, 0.9f, 0.9f, 1f);
    public Color lightColorB = new Color(0.717f, 0.717f, 0.717f, 1f);

    // Read by the critters.
    public bool entryTaken;
    public GameObject areaLeft;
    public GameObject areaRight;
    public GameObject areaTop;
    public GameObject areaBottom;
    public float crawlSpeedFast = 10.0f;
    public float crawlSpeedMedium = 5.0f;
    public float crawlSpeedSlow = 1.0f;
    public float turnSpeedFast = 210.0f;
    public float turnSpeedMedium = 160.0f;
    public float turnSpeedSlow = 80.0f;
    public float intervalMin = 0.5f;
    public float intervalMax = 5.0f;
    public float fallTimeMin = 1.0f;
    public float fallTimeMax = 5.0f;
    public float fallDelayMax = 0.15f;

    // Found at set-up.
    public DeviceProfile deviceProfile;
    public ProgressStore progress;
    public TitleScreen titleScreen;
    public ChoiceMenu choiceMenu;
    public AudioSource sound;
    public KitSprite overlay;
    public SpriteTweens tweens;
    // The scene's fling pad, and its link to this manager, which is handed
    // this manager at set-up.
    public TouchPad touchPad;
    public SceneLink sceneLink;
    public GameObject hiddenGroup;

    public bool playing;
    public bool setUpDone;
    public bool stopping;
    public bool released;
    public bool extrasArranging;
    public bool cornerHintsRunning;
    public int[] cornerFlags = new int[4];
    public int cornerCount;
    public int extraCount;
    public CritterController[] allCritters = new CritterController[0];
    public CritterController[] extraCritters;
    public GameObject[] extraObjects;
    public bool[] crowdUsed = new bool[5];
    public int[] enabledLooks = new int[0];
    public Vector3 topLeft;
    public Vector3 topRight;
    public Vector3 bottomLeft;
    public Vector3 bottomRight;
    public Vector3 top;
    public Vector3 bottom;
    public Vector3 left;
    public Vector3 right;
    public Vector3 centre;
    public Vector3[] edgePoints = new Vector3[12];
    public Vector3[] innerPoints = new Vector3[9];

    static readonly Vector3 PropAPlay = new Vector3(0f, 0.351f, 2.0f);
    static readonly Vector3 PropAOff = new Vector3(1000f, 0.351f, 2.0f);
    static readonly Vector3 PropBPlay = new Vector3(-0.515f, -0.03f, 5.79f);
    static readonly Vector3 PropBOff = new Vector3(-0.515f, -50f, 5.79f);
    const float CornerDepth = 12f;
    const float ExtraSpacing = 0.15f;
    const float ExtraPickWait = 0.05f;
    const float HintBlink = 1.0f;
    const float HintFadeTime = 8f;
    const float HintFadeDelay = 3f;

    void Start()
    {
        SetUp();
    }

    public void SetUp()
    {
        if (setUpDone)
            return;
        deviceProfile = Find<DeviceProfile>(GameNames.Objects.DeviceProfile);
        cornerHintsRunning = false;
        SetEnabled(sceneBehaviourA, false);
        SetEnabled(sceneBehaviourB, false);
        SetEnabled(lightA, false);
        SetEnabled(lightB, false);
        progress = Find<ProgressStore>(GameNames.Objects.ProgressStore);
        titleScreen = Find<TitleScreen>(GameNames.Objects.TitleScreen);
        choiceMenu = Find<ChoiceMenu>(GameNames.Objects.ChoiceMenu);
        sound = Find<AudioSource>(GameNames.Objects.PlayEndSound);
        overlay = Find<KitSprite>(GameNames.Objects.PlayOverlay);
        tweens = Find<SpriteTweens>(GameNames.Objects.PlayManager);
        touchPad = Find<TouchPad>(GameNames.Objects.TouchPad);
        sceneLink = Find<SceneLink>(GameNames.Objects.SceneLink);
        hiddenGroup = GameObject.Find(GameNames.Objects.HiddenGroup);

        ApplyDeviceLook();

        if (choiceMenu != null)
        {
            choiceMenu.playManager = this;
            int index = progress != null ? progress.counter3 : 0;
            if (index >= 0 && index < choiceMenu.choiceIds.Length)
                choiceMenu.Select(choiceMenu.choiceIds[index]);
            else
                Debug.LogError("PlayManager: no critter choice " + index);
        }
        if (sceneLink != null)
            sceneLink.controller = this;

        BuildGeometry();
        PlaceCorners();
        StartCoroutine(EnableTitleButton());
        setUpDone = true;
    }

    T Find<T>(string objectName) where T : Component
    {
        GameObject found = GameObject.Find(objectName);
        return found != null ? found.GetComponent<T>() : null;
    }

    static void SetEnabled(Behaviour behaviour, bool on)
    {
        if (behaviour != null)
            behaviour.enabled = on;
    }

    static void SetEnabled(Collider collider, bool on)
    {
        if (collider != null)
            collider.enabled = on;
    }

    void ApplyDeviceLook()
    {
        int tier = deviceProfile != null ? deviceProfile.qualityTier : 3;
        if (tier < 2)
        {
            variantSlots[2] = lowVariant;
            Debug.Log("PlayManager: the low look for tier " + tier);
            if (highVariant != null)
                Destroy(highVariant);
            if (swapObjects != null)
            {
                foreach (GameObject swapped in swapObjects)
                    SwapMaterials(swapped);
            }
            Resources.UnloadUnusedAssets();
        }
        else
        {
            variantSlots[2] = highVariant;
            Debug.Log("PlayManager: the high look for tier " + tier);
            if (lowVariant != null)
                Destroy(lowVariant);
            if (highOnlyA != null)
                Destroy(highOnlyA);
            if (highOnlyB != null)
                Destroy(highOnlyB);
        }
    }

    void SwapMaterials(GameObject swapped)
    {
        if (swapped == null || swapped.renderer == null)
            return;
        Material[] materials = swapped.renderer.sharedMaterials;
        Material[] replaced = new Material[materials.Length];
        for (int i = 0; i < materials.Length; ++i)
        {
            replaced[i] = materials[i];
            if (materials[i] == null)
                continue;
            if (materials[i].name == GameNames.Materials.SwapHighA)
            {
                Debug.Log("PlayManager: " + swapped.name + " takes " + SafeName(swapMaterialA));
                replaced[i] = swapMaterialA;
            }
            else if (materials[i].name == GameNames.Materials.SwapHighB)
            {
                Debug.Log("PlayManager: " + swapped.name + " takes " + SafeName(swapMaterialB));
                replaced[i] = swapMaterialB;
            }
        }
        swapped.renderer.sharedMaterials = replaced;
    }

    static string SafeName(Material material)
    {
        return material != null ? material.name : "nothing";
    }

    // Per axis, the smaller value plus half the distance.
    public static Vector3 Mid(Vector3 a, Vector3 b)
    {
        return new Vector3(Mathf.Min(a.x, b.x) + Mathf.Abs(a.x - b.x) / 2f,
                           Mathf.Min(a.y, b.y) + Mathf.Abs(a.y - b.y) / 2f,
                           Mathf.Min(a.z, b.z) + Mathf.Abs(a.z - b.z) / 2f);
    }

    public void BuildGeometry()
    {
        if (cameraRef == null)
        {
            Debug.LogError("PlayManager: no camera for the screen corners");
            return;
        }
        float width = Screen.width;
        float height = Screen.height;
        topRight = cameraRef.ScreenToWorldPoint(new Vector3(width, height, pointDepth));
        bottomRight = cameraRef.ScreenToWorldPoint(new Vector3(width, 0f, pointDepth));
        topLeft = cameraRef.ScreenToWorldPoint(new Vector3(0f, height, pointDepth));
        bottomLeft = cameraRef.ScreenToWorldPoint(new Vector3(0f, 0f, pointDepth));
        top = Mid(topLeft, topRight);
        bottom = Mid(bottomLeft, bottomRight);
        right = Mid(topRight, bottomRight);
        left = Mid(topLeft, bottomLeft);
        centre = Mid(left, right);
        edgePoints = new Vector3[] {
            topLeft, Mid(topLeft, topRight), topRight, Mid(topRight, right), right, Mid(right, bottomRight),
            bottomRight, bottom, bottomLeft, Mid(left, bottomLeft), left, Mid(topLeft, left) };
        innerPoints = new Vector3[] {
            centre, Mid(centre, topLeft), Mid(centre, top), Mid(centre, topRight), Mid(centre, right),
            Mid(centre, bottomRight), Mid(centre, bottom), Mid(centre, bottomLeft), Mid(centre, left) };
    }

    void PlaceCorners()
    {
        PlaceCorner(cornerTopLeft, topLeft);
        PlaceCorner(cornerTopRight, topRight);
        PlaceCorner(cornerBottomRight, bottomRight);
        PlaceCorner(cornerBottomLeft, bottomLeft);
    }

    static void PlaceCorner(GameObject corner, Vector3 point)
    {
        if (corner != null)
            corner.transform.position = new Vector3(point.x, point.y, CornerDepth);
    }

    IEnumerator EnableTitleButton()
    {
        yield return new WaitForSeconds(1f);
        if (titleScreen != null)
            titleScreen.EnableFirstButton();
    }

    public Vector3 PickEdgePoint(Vector3 from)
    {
        return PickPoint(edgePoints, from, edgeMinDistance);
    }

    public Vector3 PickInnerPoint(Vector3 from)
    {
        return PickPoint(innerPoints, from, innerMinDistance);
    }

    // A point too close to from is skipped by three entries; past the end
    // the index wraps back (count - i, at least 0, at most the last entry).
    static Vector3 PickPoint(Vector3[] points, Vector3 from, float minDistance)
    {
        int count = points.Length;
        int i = Random.Range(0, count);
        if (Vector3.Distance(from, points[i]) > minDistance)
            return points[i];
        i += 3;
        if (i < count)
            return points[i];
        i = count - i;
        if (i < 0)
            i = 0;
        if (i > count - 1)
            i = count - 1;
        Debug.Log("PlayManager: point " + i + " after the wrap");
        return points[i];
    }

    public void Begin()
    {
        if (playing)
            return;
        playing = true;
        released = false;
        entryTaken = false;
        if (titleScreen != null)
            titleScreen.acceptInput = false;
        extrasArranging = false;
        if (hiddenGroup != null)
            hiddenGroup.SetActiveRecursively(false);
        // option2: the critters wait for the first touch on the touch target.
        bool atOnce = progress == null || !progress.option2;
        SetEnabled(TargetCollider(), !atOnce);
        SetEnabled(AreaCollider(), atOnce);

        extraCritters = new CritterController[0];
        extraObjects = new GameObject[0];
        allCritters = new CritterController[0];
        cornerHintsRunning = false;
        SetCornerRenderers(false);
        if (shakeDetector != null)
            shakeDetector.StopDetection();

        int critters = progress != null ? progress.counter1 : 1;
        extraCount = critters - 1;
        if (critters < 1)
        {
            critters = 1;
            if (progress != null)
                progress.counter1 = 1;
        }
        allCritters = new CritterController[critters];
        allCritters[0] = critter;
        if (touchArea != null)
            touchArea.armed = false;
        if (critters > 1)
        {
            extraCritters = new CritterController[extraCount];
            extraObjects = new GameObject[extraCount];
            if (atOnce)
                StartCoroutine(ArrangeExtras());
        }

        if (critter != null)
        {
            critter.Reset();
            critter.StartAfter(progress != null ? (float)progress.counter2 : 10f);
        }

        MoveTitle(true);
        SetCornerColliders(true);
        ClearCorners();
        if (propB != null)
            propB.transform.localPosition = PropBPlay;
        SetEnabled(sceneBehaviourA, true);
        if (propA != null)
            propA.transform.localPosition = PropAPlay;
        if (shakeDetector != null)
            shakeDetector.StartDetection();

        if (creature != null)
        {
            if (progress != null && !progress.option1)
                creature.Disappear();
            else
                creature.Appear();
        }
        SetEnabled(lightA, true);
        SetEnabled(lightB, true);
        FadeOverlayOut();
    }

    public void BeginFirstRun()
    {
        extraCritters = new CritterController[0];
        extraObjects = new GameObject[0];
        allCritters = new CritterController[0];
        playing = true;
        if (titleScreen != null)
            titleScreen.acceptInput = false;
        if (touchArea != null)
            touchArea.armed = false;
        MoveTitle(true);
        if (shakeDetector != null)
            shakeDetector.StopDetection();
        SetCornerColliders(true);
        ClearCorners();
        if (propB != null)
            propB.transform.localPosition = PropBPlay;
        if (propA != null)
            propA.transform.localPosition = PropAPlay;
        SetEnabled(sceneBehaviourA, true);
        if (creature != null)
            creature.Disappear();
        SetEnabled(TargetCollider(), false);
        SetEnabled(lightA, true);
        SetEnabled(lightB, true);
        ShowCornerHints();
        FadeOverlayOut();
    }

    Collider TargetCollider()
    {
        return touchTarget != null ? touchTarget.collider : null;
    }

    Collider AreaCollider()
    {
        return touchArea != null ? touchArea.collider : null;
    }

    float HalfFade()
    {
        return (titleScreen != null ? titleScreen.fadeTime : 1f) / 2f;
    }

    void FadeOverlayOut()
    {
        if (overlay != null && tweens != null)
            tweens.FadeSprite(overlay, HalfFade(), false, 0f, 1.0f, 0.0f);
        StartCoroutine(HideOverlay());
    }

    void FadeOverlayIn()
    {
        if (overlay == null)
            return;
        if (overlay.renderer != null)
            overlay.renderer.enabled = true;
        if (tweens != null)
            tweens.FadeSprite(overlay, HalfFade(), true, 0f, 1.0f, 0.0f);
    }

    IEnumerator HideOverlay()
    {
        yield return new WaitForSeconds(HalfFade());
        if (overlay != null && overlay.renderer != null)
            overlay.renderer.enabled = false;
    }

    void MoveTitle(bool toPlay)
    {
        if (titleScreen == null)
            return;
        titleScreen.transform.position = toPlay ? titleScreen.playPosition : titleScreen.titlePosition;
        SetEnabled(titleScreen.listedBehaviour, !toPlay);
    }

    GameObject[] Corners()
    {
        return new GameObject[] { cornerTopLeft, cornerTopRight, cornerBottomRight, cornerBottomLeft };
    }

    void SetCornerColliders(bool on)
    {
        foreach (GameObject corner in Corners())
        {
            if (corner != null)
                SetEnabled(corner.collider, on);
        }
    }

    void SetCornerRenderers(bool on)
    {
        foreach (GameObject corner in Corners())
        {
            if (corner != null && corner.renderer != null)
                corner.renderer.enabled = on;
        }
    }

    void ClearCorners()
    {
        for (int i = 0; i < cornerFlags.Length; ++i)
            cornerFlags[i] = 0;
        cornerCount = 0;
    }

    public void Release()
    {
        if (released)
            return;
        released = true;
        SetEnabled(TargetCollider(), false);
        SetEnabled(AreaCollider(), true);
        if (hitReaction != null)
            hitReaction.OnHit();
        if (progress != null && !progress.option2)
            Debug.Log("PlayManager: released by the first touch");
        if (critter != null)
            critter.TryAppear();
        if (extraCount > 0)
            StartCoroutine(ArrangeExtras());
    }

    IEnumerator ArrangeExtras()
    {
        if (extrasArranging)
            yield break;
        extrasArranging = true;
        if (extraCritters == null)
        {
            Debug.Log("PlayManager: no extra critters for " + extraCount);
            yield break;
        }
        if (extraCritters.Length == 0)
        {
            Debug.Log("PlayManager: no extra critters to arrange");
            yield break;
        }
        List<int> looks = new List<int>();
        bool[] available = choiceMenu != null ? choiceMenu.available : null;
        for (int i = 0; available != null && i < available.Length; ++i)
        {
            if (available[i])
                looks.Add(i);
        }
        Debug.Log("PlayManager: " + looks.Count + " looks available");
        enabledLooks = looks.ToArray();
        crowdUsed = new bool[5];

        for (int k = 0; k < extraCritters.Length; ++k)
        {
            yield return new WaitForSeconds(ExtraSpacing);
            Debug.Log("PlayManager: extra critter " + k);
            extraObjects[k] = CrowdPick();
        }
        for (int k = 0; k < extraCritters.Length; ++k)
        {
            yield return new WaitForSeconds(ExtraPickWait);
            extraCritters[k] = extraObjects[k] != null ? extraObjects[k].GetComponent<CritterController>() : null;
        }
        for (int k = 0; k < extraCritters.Length; ++k)
        {
            CritterController extra = extraCritters[k];
            if (extra == null)
                continue;
            float speed = (progress != null ? progress.counter2 : 10) - 0.1f;
            if (speed <= 0f)
                speed = 0.1f;
            extra.StartAfter(speed);
            if (extra.mainCollider != null)
            {
                extra.mainCollider.enabled = true;
                extra.mainCollider.isTrigger = true;
            }
            SetEnabled(extra.extraBehaviour, true);
            if (k + 1 < allCritters.Length)
                allCritters[k + 1] = extra;
        }
    }

    GameObject CrowdPick()
    {
        if (crowdVariants == null || crowdVariants.Length == 0)
            return null;
        CritterVariant pick = null;
        for (int i = 0; i < crowdVariants.Length; ++i)
        {
            if (i < crowdUsed.Length && !crowdUsed[i])
            {
                crowdUsed[i] = true;
                pick = crowdVariants[i];
                break;
            }
        }
        if (pick == null)
            pick = crowdVariants[0];
        if (pick == null)
        {
            Debug.Log("PlayManager: no crowd variant, the first one's object used");
            return crowdVariants[0] != null ? crowdVariants[0].gameObject : null;
        }
        if (progress != null && !progress.option3)
            return pick.SelectLook(choiceMenu != null ? choiceMenu.currentIndex : 0);
        int look = enabledLooks.Length > 0 ? enabledLooks[Random.Range(0, enabledLooks.Length)] : 0;
        return pick.SelectLook(look);
    }

    public void SetCornerTouched(string corner, bool touched)
    {
        int index;
        if (corner == GameNames.Objects.CornerTopLeft)
            index = 0;
        else if (corner == GameNames.Objects.CornerTopRight)
            index = 1;
        else if (corner == GameNames.Objects.CornerBottomRight)
            index = 2;
        else if (corner == GameNames.Objects.CornerBottomLeft)
            index = 3;
        else
        {
            Debug.Log("PlayManager: no corner named " + corner);
            return;
        }
        if (!touched)
        {
            cornerFlags[index] = 0;
            return;
        }
        cornerFlags[index] = 1;
        cornerCount = cornerFlags[0] + cornerFlags[1] + cornerFlags[2] + cornerFlags[3];
        if (cornerCount < cornersNeeded)
            return;
        if (progress != null && progress.soundOn && sound != null)
            sound.Play();
        if (progress != null && progress.firstRun)
            StartCoroutine(StopFirstRun());
        else if (stopping)
            Debug.Log("PlayManager: already stopping");
        else
            StartCoroutine(StopGame());
    }

    IEnumerator StopGame()
    {
        stopping = true;
        Debug.Log("PlayManager: the game ends");
        SetCornerColliders(false);
        FadeOverlayIn();
        yield return new WaitForSeconds(HalfFade());

        playing = false;
        if (titleScreen != null)
            titleScreen.acceptInput = true;
        released = false;
        entryTaken = false;
        if (creature != null)
            creature.Disappear();
        if (shakeDetector != null)
            shakeDetector.StopDetection();
        if (propB != null)
            propB.transform.localPosition = PropBOff;
        SetEnabled(sceneBehaviourA, false);
        SetEnabled(lightA, false);
        SetEnabled(lightB, false);
        ClearCorners();
        if (shakeDetector != null)
            shakeDetector.ResetProps();
        if (titleScreen != null)
            titleScreen.StopTitleFade();
        if (critter != null)
            critter.Reset();

        int critters = progress != null ? progress.counter1 : 1;
        if (critters >= 2)
        {
            for (int k = 0; k < critters - 1 && extraObjects != null && k < extraObjects.Length; ++k)
            {
                GameObject extra = extraObjects[k];
                Debug.Log("PlayManager: putting back extra critter " + k + " " + (extra != null ? extra.name : "(none)"));
                CritterVariant variant = extra != null ? extra.GetComponent<CritterVariant>() : null;
                if (variant != null && variant.lookApplied)
                    variant.ResetCreature();
                else
                    Debug.Log("PlayManager: extra critter " + k + " has no look to put back");
            }
            yield return new WaitForSeconds(1f);
            for (int i = 1; i < allCritters.Length; ++i)
                allCritters[i] = null;
        }

        extrasArranging = false;
        if (propA != null)
            propA.transform.localPosition = PropAOff;
        if (titleScreen != null)
            titleScreen.ReturnToTitle();
        Debug.Log("PlayManager: back at the title");
        Resources.UnloadUnusedAssets();
        MoveTitle(false);
        stopping = false;
    }

    IEnumerator StopFirstRun()
    {
        FadeOverlayIn();
        yield return new WaitForSeconds(HalfFade());
        playing = false;
        if (titleScreen != null)
            titleScreen.acceptInput = true;
        if (shakeDetector != null)
            shakeDetector.StopDetection();
        cornerHintsRunning = false;
        if (titleScreen != null)
            titleScreen.StopTitleFade();
        if (propB != null)
            propB.transform.localPosition = PropBOff;
        SetEnabled(sceneBehaviourA, false);
        SetEnabled(lightA, false);
        SetEnabled(lightB, false);
        SetCornerColliders(false);
        if (shakeDetector != null)
            shakeDetector.ResetProps();
        ClearCorners();
        if (propA != null)
            propA.transform.localPosition = PropAOff;
        if (titleScreen != null)
            titleScreen.ReturnToFirstRun();
        MoveTitle(false);
    }

    public void ShowCornerHints()
    {
        cornerHintsRunning = true;
        StartCoroutine(BlinkCorners());
        foreach (GameObject corner in Corners())
        {
            KitSprite sprite = corner != null ? corner.GetComponent<KitSprite>() : null;
            if (sprite == null)
                continue;
            sprite.color = new Color(1f, 1f, 1f, 1f);
            Tween.Tint(sprite, TweenMode.To, new Color(1f, 1f, 1f, 0f), Ease.Linear, HintFadeTime, HintFadeDelay);
        }
    }

    IEnumerator BlinkCorners()
    {
        if (!cornerHintsRunning)
            yield break;
        yield return new WaitForSeconds(HintBlink);
        SetCornerRenderers(true);
        yield return new WaitForSeconds(HintBlink);
        SetCornerRenderers(false);
        StartCoroutine(BlinkCorners());
    }

    public void StopCornerHints()
    {
        cornerHintsRunning = false;
    }

    public void Scatter()
    {
        if (!playing)
            return;
        Debug.Log("PlayManager: scatter");
        if (hitReaction != null)
            hitReaction.Flee();
        if (critter != null)
            critter.TryRoam();
        if (progress != null && progress.counter1 > 1 && extraCritters != null)
        {
            foreach (CritterController extra in extraCritters)
            {
                if (extra != null)
                    extra.TryRoam();
            }
        }
    }

    public void SelectCritter(CritterController chosen)
    {
        critter = chosen;
        if (critterChoices == null)
            return;
        foreach (CritterController choice in critterChoices)
        {
            if (choice != null)
                choice.gameObject.SetActiveRecursively(choice == chosen);
        }
    }

    public void FadeLight(Light light, float factor, float duration, bool fadeIn)
    {
        StartCoroutine(LightFade(light, factor, duration, fadeIn));
    }

    IEnumerator LightFade(Light light, float factor, float duration, bool fadeIn)
    {
        if (light == null)
            yield break;
        Color baseColour = light == lightA ? lightColorA : lightColorB;
        Color dim = new Color(baseColour.r * factor, baseColour.g * factor, baseColour.b * factor, baseColour.a);
        Color from = fadeIn ? dim : baseColour;
        Color to = fadeIn ? baseColour : dim;
        float remaining = duration;
        while (remaining >= 0f)
        {
            light.color = Color.Lerp(from, to, 1f - remaining / duration);
            remaining -= Time.deltaTime;
            yield return null;
        }
        light.color = to;
    }
}
