using System.Collections;
using OrrexEngine;
using OrrexSpriteKit;
using OrrexTweens;

// Runs the start scene's opening: waits for the saved progress, applies the
// language to the intro's clips, texts and layouts, fades the intro in,
// grows the loading bar while the title level loads, then, once the title
// is there and the intro has lasted long enough, lets the progress store
// save and plays the outro that moves the logo into place.
public class IntroDirector : MonoBehaviour
{
    public ProgressStore progress;
    public KitSprite introSprite;
    public KitSprite barSprite;
    public KitSprite barBackSprite;
    public KitSprite outroSprite;
    public GameObject logoObject;
    public AnimatedSprite titleClipSpriteA;
    public AnimatedSprite titleClipSpriteB;
    public TextLabel[] textScaleTargets;
    public GameObject[] labelObjects;
    public GameObject[] layoutA;
    public GameObject[] layoutB;
    public GameObject[] layoutC;
    public GameObject[] layoutD;
    public GameObject[] layoutE;
    public GameObject[] layoutF;
    public GameObject[] layoutG;
    public GameObject[] layoutH;
    public GameObject[] layoutI;
    public GameObject[] layoutJ;
    public GameObject[] layoutK;
    public ContactPulseSprite[] outroTargets;
    // The intro's own view over the game's: switched off once the outro is
    // done, so that nothing of the intro stays over the title or play.
    public Camera overlayCamera;
    // Shown only while the title level loads.
    public GameObject loadingLabel;
    // Seconds.
    public float barDuration = 11.0f;
    public float extraBarTime = 15.0f;
    public float minIntroTime = 11.0f;

    public SpriteTweens tweens;
    public DeviceProfile deviceProfile;
    public AsyncOperation loadOperation;
    public bool saveEnabled;
    public float textScale = 1.0f;
    public float startTime;
    public Vector3 barScale;
    public Vector3 logoScale;
    public Vector3 logoPosition;
    // Which level the load chose; empty until then.
    public string loadedLevel = "";
    public bool outroDone;

    const float ProgressPoll = 0.5f;
    const float ProfilePoll = 0.25f;
    const float ReadyPoll = 0.5f;
    const float OutroTuning = 0.3f;
    const float OutroPulseScale = 0.4f;
    const float OverlayTime = 3.0f;

    // One entry per language: the two title clips, the layout (0 is layoutA)
    // and the text size factor. Entry 0 is the localization's default.
    struct Language
    {
        public string code;
        public string clipA;
        public string clipB;
        public int layout;
        public float factor;

        public Language(string code, string clipA, string clipB, int layout, float factor)
        {
            this.code = code;
            this.clipA = clipA;
            this.clipB = clipB;
            this.layout = layout;
            this.factor = factor;
        }
    }

    static Language[] languages;

    static Language[] Languages()
    {
        if (languages == null)
        {
            languages = new Language[] {
                new Language("EN", GameNames.Clips.IntroTitleAEn, GameNames.Clips.IntroTitleBEn, 0, 1.1f),
                new Language("FR", GameNames.Clips.IntroTitleAFr, GameNames.Clips.IntroTitleBFr, 2, 1.0f),
                new Language("DE", GameNames.Clips.IntroTitleADe, GameNames.Clips.IntroTitleBDe, 1, 1.0f),
                new Language("ES", GameNames.Clips.IntroTitleAEs, GameNames.Clips.IntroTitleBEs, 6, 1.0f),
                new Language("IT", GameNames.Clips.IntroTitleAIt, GameNames.Clips.IntroTitleBIt, 3, 0.2f),
                new Language("PT", GameNames.Clips.IntroTitleAPt, GameNames.Clips.IntroTitleBPt, 4, 1.0f),
                new Language("NL", GameNames.Clips.IntroTitleANl, GameNames.Clips.IntroTitleBNl, 1, 1.0f),
                new Language("JA", GameNames.Clips.IntroTitleAJa, GameNames.Clips.IntroTitleBJa, 7, 1.4f),
                new Language("ZH", GameNames.Clips.IntroTitleAZh, GameNames.Clips.IntroTitleBZh, 7, 1.4f),
                new Language("KO", GameNames.Clips.IntroTitleAKo, GameNames.Clips.IntroTitleBKo, 9, 0.7f),
                new Language("RU", GameNames.Clips.IntroTitleARu, GameNames.Clips.IntroTitleBRu, 8, 1.0f),
                new Language("SV", GameNames.Clips.IntroTitleASv, GameNames.Clips.IntroTitleBSv, 5, 1.3f),
                new Language("DA", GameNames.Clips.IntroTitleADa, GameNames.Clips.IntroTitleBDa, 10, 1.2f),
            };
        }
        return languages;
    }

    GameObject[] Layout(int index)
    {
        switch (index)
        {
            case 0: return layoutA;
            case 1: return layoutB;
            case 2: return layoutC;
            case 3: return layoutD;
            case 4: return layoutE;
            case 5: return layoutF;
            case 6: return layoutG;
            case 7: return layoutH;
            case 8: return layoutI;
            case 9: return layoutJ;
            default: return layoutK;
        }
    }

    void Start()
    {
        tweens = GetComponent<SpriteTweens>();
        startTime = Time.time;
        barScale = new Vector3(1.6f, 0.03f, 1.0f);
        logoScale = new Vector3(0.6f, 0.6f, 0.6f);
        logoPosition = new Vector3(-0.065f, 0.24f, -0.08f);
        BeginStep();
    }

    public void BeginStep()
    {
        if (progress == null || !progress.loaded)
        {
            if (progress == null)
                Debug.LogError("IntroDirector: no progress store set");
            StartCoroutine(WaitForProgress());
            return;
        }
        ApplyLanguage(progress.languageCode);
        Fade(introSprite, 2.0f, true, 1.0f);
        Fade(barBackSprite, 2.0f, true, 2.0f);
        Fade(barSprite, 2.0f, true, 2.0f);
        StartCoroutine(Prepare(true));
    }

    IEnumerator WaitForProgress()
    {
        yield return new WaitForSeconds(ProgressPoll);
        BeginStep();
    }

    // The first run goes on to the bar with or without the profile; the
    // polls it leaves behind only look for the profile, so a late one is
    // still used for the level and the outro, and nothing loads twice.
    IEnumerator Prepare(bool first)
    {
        GameObject found = GameObject.Find(GameNames.Objects.DeviceProfile);
        DeviceProfile profile = found != null ? found.GetComponent<DeviceProfile>() : null;
        // A profile that has not sorted the device yet still holds its
        // default tier 3: it counts as not there.
        deviceProfile = profile != null && profile.ready ? profile : null;
        if (deviceProfile != null)
        {
            if (ExtraTime())
                barDuration += extraBarTime;
        }
        else
        {
            Debug.Log("IntroDirector: no device profile yet");
            yield return new WaitForSeconds(ProfilePoll);
            StartCoroutine(Prepare(false));
            yield return null;
        }
        if (first)
            ShowBar();
    }

    // Only the middle tier waits: the strongest devices need no extra time
    // and the weakest take the light title.
    bool ExtraTime()
    {
        return deviceProfile != null && deviceProfile.qualityTier == 2;
    }

    void ShowBar()
    {
        if (barSprite != null && barSprite.renderer != null)
            barSprite.renderer.enabled = true;
        if (barBackSprite != null && barBackSprite.renderer != null)
            barBackSprite.renderer.enabled = true;
        if (barSprite != null)
        {
            barSprite.scale = new Vector3(0f, 0.03f, 1f);
            if (tweens != null)
                tweens.ScaleSprite(barSprite, barScale, barDuration, true, 1.0f, 0, 1.0f);
        }
        StartCoroutine(Load());
    }

    IEnumerator Load()
    {
        yield return new WaitForSeconds(1f);
        if (deviceProfile != null && deviceProfile.qualityTier == 3)
        {
            Debug.Log("IntroDirector: loading the light title");
            loadedLevel = GameNames.Levels.TitleLite;
        }
        else
        {
            Debug.Log("IntroDirector: loading the title");
            loadedLevel = GameNames.Levels.Title;
        }
        loadOperation = Application.LoadLevelAsync(loadedLevel);
        // Null when the engine cannot load the level (it says why): the
        // title never comes, so there is nothing to wait for.
        if (loadOperation == null)
        {
            Debug.LogError("IntroDirector: " + loadedLevel + " could not be loaded");
            yield break;
        }
        yield return loadOperation;
        ShowLabel(loadingLabel, false);
        Debug.Log("IntroDirector: the title is loaded");
        Debug.Log("IntroDirector: " + loadedLevel + " after " + (Time.time - startTime) + " s");
        Resources.UnloadUnusedAssets();
        StartCoroutine(ReadyCheck());
    }

    IEnumerator ReadyCheck()
    {
        while (true)
        {
            if (GameObject.Find(GameNames.Objects.TitleScreen) == null)
            {
                Debug.Log("IntroDirector: waiting for the title");
            }
            else if (Time.time - startTime >= minIntroTime)
            {
                Debug.Log("IntroDirector: ready, saving on");
                saveEnabled = true;
                StartCoroutine(Outro());
                yield break;
            }
            yield return new WaitForSeconds(ReadyPoll);
        }
    }

    IEnumerator Outro()
    {
        Debug.Log("IntroDirector: the outro");
        Resources.UnloadUnusedAssets();
        if (ExtraTime())
            yield return new WaitForSeconds(extraBarTime);
        // The labels go with the bar: the title below has texts of its own.
        if (labelObjects != null)
        {
            foreach (GameObject label in labelObjects)
                ShowLabel(label, false);
        }
        Fade(barBackSprite, 1.0f, false, 0f);
        Fade(barSprite, 1.0f, false, 0f);
        StartCoroutine(HideBar());
        StartCoroutine(EndOverlay());
        Fade(outroSprite, 2.0f, false, 1.0f);
        if (logoObject != null)
        {
            Tween.Move(logoObject, TweenMode.To, logoPosition, Ease.Linear, 1.0f);
            Tween.Scale(logoObject, TweenMode.To, logoScale, Ease.Linear, 1.0f);
        }
        GameObject moverObject = GameObject.Find(GameNames.Objects.CrossingMover);
        CrossingMover mover = moverObject != null ? moverObject.GetComponent<CrossingMover>() : null;
        if (mover != null)
        {
            mover.pulseScaleY = OutroPulseScale;
            mover.pulseScaleX = OutroPulseScale;
        }
        yield return new WaitForSeconds(1f);
        GameObject titleObject = GameObject.Find(GameNames.Objects.TitleScreen);
        TitleScreen title = titleObject != null ? titleObject.GetComponent<TitleScreen>() : null;
        if (title != null)
            title.EnableSecondaryButtons();
        yield return new WaitForSeconds(1f);
        if (outroTargets != null)
        {
            foreach (ContactPulseSprite target in outroTargets)
            {
                if (target != null)
                    target.gain = OutroTuning;
            }
        }
        outroDone = true;
    }

    // Once the outro sprite has faded, a second after the outro started and
    // over two.
    IEnumerator EndOverlay()
    {
        yield return new WaitForSeconds(OverlayTime);
        if (overlayCamera != null)
            overlayCamera.enabled = false;
    }

    static void ShowLabel(GameObject label, bool shown)
    {
        if (label != null && label.renderer != null)
            label.renderer.enabled = shown;
    }

    IEnumerator HideBar()
    {
        yield return new WaitForSeconds(1.5f);
        if (barBackSprite != null)
            barBackSprite.gameObject.SetActiveRecursively(false);
        if (barSprite != null)
            barSprite.gameObject.SetActiveRecursively(false);
    }

    void Fade(KitSprite sprite, float duration, bool reverse, float delay)
    {
        if (sprite != null && tweens != null)
            tweens.FadeSprite(sprite, duration, reverse, delay, 1.0f, 0.0f);
    }

    public void ApplyLanguage(string code)
    {
        Language[] table = Languages();
        int found = -1;
        if (code != null)
        {
            for (int i = 0; i < table.Length && found < 0; ++i)
            {
                if (table[i].code == code)
                    found = i;
            }
        }
        if (found < 0)
        {
            Debug.Log("IntroDirector: no intro for the language " + (code ?? "(none)") + ", the default one");
            PlayClips(table[0]);
            textScale = 1.0f;
            return;
        }
        Language entry = table[found];
        Debug.Log("IntroDirector: the language " + code);
        PlayClips(entry);
        GameObject[] layout = Layout(entry.layout);
        if (labelObjects != null && layout != null)
        {
            for (int i = 0; i < labelObjects.Length && i < layout.Length; ++i)
            {
                if (layout[i] != null && labelObjects[i] != null)
                    labelObjects[i].transform.localPosition = layout[i].transform.localPosition;
            }
        }
        textScale = entry.factor;
        if (textScaleTargets != null)
        {
            foreach (TextLabel target in textScaleTargets)
            {
                if (target != null)
                    target.sizeFactor = textScale;
            }
        }
    }

    void PlayClips(Language entry)
    {
        if (titleClipSpriteA != null)
            titleClipSpriteA.Play(entry.clipA);
        if (titleClipSpriteB != null)
            titleClipSpriteB.Play(entry.clipB);
    }
}
