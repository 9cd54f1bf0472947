using System.Collections;
using OrrexEngine;
using OrrexSpriteKit;

// The title screen of the game scene: lowers material quality on weak
// devices, plays the title, loads the play level and waits until its
// manager is ready, then hands over when play starts and shows the title
// again when the manager hands back. A first-run variant shows extra items
// the player acknowledges once; the acknowledgement is saved.
public class TitleScreen : MonoBehaviour
{
    public GameObject[] qualitySwapObjects;
    public Material lowQualityMaterialA;
    public Material lowQualityMaterialB;
    public GameObject titlePanel;
    // Told to show and hide by name, whichever behaviour takes the part.
    public MonoBehaviour titlePartner;
    public Animation titleAnimation;
    public AmbientSpriteAnimator ambientAnimator;
    public TextLabel[] titleTexts;
    // Its enabled flag allows StopTitleFade.
    public Behaviour fadeStopSource;
    public GameObject[] firstRunItems;
    public GameObject firstButton;
    public KitSprite firstButtonGlow;
    public GameObject secondaryButtonA;
    public GameObject secondaryButtonB;
    public GameObject firstRunObject;
    public GameObject firstRunButton;
    public KitSprite fadeSprite;
    public Behaviour gamePhaseBehaviour;
    public bool useAmbientAnimation = true;
    public bool fadeTitleTexts;
    // Seconds of the fade between the title and play.
    public float fadeTime = 1.0f;
    public bool onTitle = true;

    // Whether the title takes input; off while a game runs.
    public bool acceptInput = true;
    // Where the play manager puts this object during play and at the title.
    public Vector3 playPosition = new Vector3(0f, 1000f, 0f);
    public Vector3 titlePosition = Vector3.zero;
    // Switched off while a game runs.
    public Behaviour listedBehaviour;

    public AsyncOperation levelLoading;
    public ProgressStore progress;
    public PlayManager playManager;
    public DeviceProfile deviceProfile;
    public SoundSwitch soundSwitch;
    public SpriteTweens spriteTweener;
    public CrossingMover crossingMover;
    public MonoBehaviour titleCompanion;
    public GameObject titleGroup;
    public Vector3 panelHiddenPosition;
    public Vector3 panelShownPosition;
    public bool titleTextFadeRunning;
    public bool gameReady;
    public Vector3 homePosition;
    public Vector3 offScreenPosition;
    public Color white;
    public Color grey;
    public Color clear;
    public bool initialised;
    // Counts the hand-backs from play.
    public int returns;
    public int managerPolls;

    // Menu transitions: set by the one that starts, cleared by its last step.
    public static bool menuBusy;

    public const string ShowMessage = "Show";
    public const string HideMessage = "Hide";
    const float IntroWait = 3f;
    const float ManagerPoll = 1f;
    const float TextFadeWait = 1.5f;
    const float TextFadeStep = 0.025f;
    const float TextFadeTick = 0.1f;
    const float FirstRunOffWait = 1.5f;

    void Start()
    {
        Begin();
    }

    public void Begin()
    {
        SetUp();
    }

    public void SetUp()
    {
        if (!initialised)
        {
            deviceProfile = Find<DeviceProfile>(GameNames.Objects.DeviceProfile);
            if (deviceProfile != null && deviceProfile.qualityTier < 2)
            {
                SwapQuality();
                Resources.UnloadUnusedAssets();
            }
            if (gamePhaseBehaviour != null)
                gamePhaseBehaviour.enabled = true;
            offScreenPosition = playPosition;
            homePosition = titlePosition;
            white = new Color(1f, 1f, 1f, 1f);
            grey = new Color(0.5f, 0.5f, 0.5f, 1f);
            clear = new Color(0f, 0f, 0f, 0f);
            menuBusy = false;

            titleGroup = GameObject.Find(GameNames.Objects.TitleGroup);
            crossingMover = Find<CrossingMover>(GameNames.Objects.CrossingMover);
            soundSwitch = Find<SoundSwitch>(GameNames.Objects.SoundSwitch);
            spriteTweener = Find<SpriteTweens>(GameNames.Objects.TitleTweener);
            progress = Find<ProgressStore>(GameNames.Objects.ProgressStore);
            titleCompanion = Find<MonoBehaviour>(GameNames.Objects.TitleCompanion);

            foreach (TextLabel text in Texts())
            {
                if (string.IsNullOrEmpty(text.key))
                    continue;
                text.text = Localization.GetText(text.key);
                Debug.Log("TitleScreen: the title text \"" + text.text + "\"");
            }
            if (deviceProfile != null)
                deviceProfile.StartLayout();
            if (titlePanel != null)
            {
                panelShownPosition = titlePanel.transform.localPosition;
                panelHiddenPosition = panelShownPosition - new Vector3(0f, 100f, 0f);
            }
            transform.position = homePosition;
            StartCoroutine(Intro());
            initialised = true;
        }

        if (fadeSprite != null)
            fadeSprite.color = clear;
        PlayTitleClip();
        if (progress != null && !progress.firstRun)
        {
            if (firstRunObject != null)
                firstRunObject.SetActiveRecursively(false);
        }
        else
        {
            // The first-run variant shows its items, so that its button can
            // be pressed.
            ShowFirstRunItems();
        }
    }

    T Find<T>(string objectName) where T : Component
    {
        GameObject found = GameObject.Find(objectName);
        T component = found != null ? found.GetComponent<T>() : null;
        if (component == null)
            Debug.Log("TitleScreen: no " + objectName + " found");
        return component;
    }

    void SwapQuality()
    {
        if (qualitySwapObjects == null)
            return;
        foreach (GameObject swapped in qualitySwapObjects)
        {
            if (swapped == null || swapped.renderer == null)
                continue;
            Material[] materials = swapped.renderer.sharedMaterials;
            Material[] replaced = new Material[materials.Length];
            for (int i = 0; i < materials.Length; ++i)
            {
                replaced[i] = materials[i];
                if (materials[i] == null)
                    continue;
                if (materials[i].name == GameNames.Materials.SwapHighA)
                {
                    Debug.Log("TitleScreen: " + swapped.name + " takes the low material A");
                    replaced[i] = lowQualityMaterialA;
                }
                else if (materials[i].name == GameNames.Materials.SwapHighB)
                {
                    Debug.Log("TitleScreen: " + swapped.name + " takes the low material B");
                    replaced[i] = lowQualityMaterialB;
                }
            }
            swapped.renderer.sharedMaterials = replaced;
        }
    }

    void PlayTitleClip()
    {
        if (titleAnimation != null)
            titleAnimation.Play(GameNames.Clips.TitleIntro);
    }

    IEnumerator Intro()
    {
        yield return new WaitForSeconds(IntroWait);
        levelLoading = Application.LoadLevelAsync(GameNames.Levels.Play);
        yield return levelLoading;
        Debug.Log("TitleScreen: the play level is loaded");
        WaitForManager();
    }

    public void WaitForManager()
    {
        GameObject found = GameObject.Find(GameNames.Objects.PlayManager);
        if (found != null)
        {
            playManager = found.GetComponent<PlayManager>();
            if (playManager != null && playManager.setUpDone)
            {
                gameReady = true;
                Debug.Log("TitleScreen: the game is ready");
                return;
            }
        }
        StartCoroutine(PollManager());
    }

    IEnumerator PollManager()
    {
        ++managerPolls;
        yield return new WaitForSeconds(ManagerPoll);
        WaitForManager();
    }

    // The entry the title's start button ("Tap to play") calls by name: a
    // game starts once the title is ready and no menu is moving; the busy
    // flag holds the menus until play is handed over.
    public void PressStart()
    {
        if (!StartAllowed("start button"))
            return;
        menuBusy = true;
        StartGame();
    }

    bool StartAllowed(string control)
    {
        if (!gameReady)
        {
            Debug.Log("TitleScreen: the " + control + " waits, the game is not ready yet");
            return false;
        }
        if (menuBusy)
        {
            Debug.Log("TitleScreen: the " + control + " waits, a menu is moving");
            return false;
        }
        return true;
    }

    public void StartGame()
    {
        Debug.Log("TitleScreen: the game starts");
        if (playManager != null)
            StartCoroutine(StartRoutine());
    }

    IEnumerator StartRoutine()
    {
        onTitle = false;
        if (fadeSprite != null)
        {
            if (fadeSprite.renderer != null)
                fadeSprite.renderer.enabled = true;
            if (spriteTweener != null)
                spriteTweener.FadeSprite(fadeSprite, fadeTime * 0.5f, false, 0f, 1f, 0f);
        }
        if (titleGroup != null)
            titleGroup.SetActiveRecursively(false);
        yield return new WaitForSeconds(fadeTime * 0.5f);

        if (soundSwitch != null)
            soundSwitch.Hide();
        if (crossingMover != null)
            crossingMover.StopCrossing();
        Tell(titlePartner, HideMessage);
        if (useAmbientAnimation && ambientAnimator != null)
            ambientAnimator.StopAnimation();
        if (titleAnimation != null)
            titleAnimation.Stop();

        if (progress == null || !progress.firstRun)
        {
            if (!fadeTitleTexts)
            {
                foreach (TextLabel text in Texts())
                {
                    text.color = clear;
                    SetRenderer(text, false);
                }
            }
            else
            {
                StartCoroutine(TitleTextFade());
            }
            playManager.Begin();
        }
        else
        {
            foreach (TextLabel text in Texts())
                SetRenderer(text, false);
            playManager.BeginFirstRun();
        }
        // The start is the transition the button began: play is handed
        // over, so the menus of play (the add button, the items) take input.
        menuBusy = false;
    }

    IEnumerator TitleTextFade()
    {
        titleTextFadeRunning = true;
        foreach (TextLabel text in Texts())
        {
            text.color = clear;
            SetRenderer(text, true);
        }
        yield return new WaitForSeconds(TextFadeWait);
        float alpha = 0f;
        while (alpha < 1f && titleTextFadeRunning)
        {
            alpha += TextFadeStep;
            foreach (TextLabel text in Texts())
                text.color = new Color(grey.r, grey.g, grey.b, alpha);
            yield return new WaitForSeconds(TextFadeTick);
        }
    }

    public void StopTitleFade()
    {
        if (fadeStopSource == null || !fadeStopSource.enabled)
            return;
        titleTextFadeRunning = false;
        foreach (TextLabel text in Texts())
            text.color = clear;
    }

    public void ReturnToTitle()
    {
        ++returns;
        Debug.Log("TitleScreen: back to the title");
        onTitle = true;
        if (titleGroup != null)
            titleGroup.SetActiveRecursively(true);
        Tell(titleCompanion, ShowMessage);
        if (crossingMover != null)
            crossingMover.ResetCrossing();
        if (useAmbientAnimation && ambientAnimator != null)
            ambientAnimator.StartAnimation();
        if (titlePanel != null)
            titlePanel.transform.localPosition = panelShownPosition;
        ShowFirstButton(true);
        EnableButtons();
        // The start button held the busy flag since the game began.
        ShowcasePage showcase = Find<ShowcasePage>(GameNames.Objects.ShowcasePage);
        if (showcase != null)
            showcase.ResetShowcase();
        FadeIn();
        ShowTitleTexts();
        Tell(titlePartner, ShowMessage);
        PlayTitleClip();
        StartCoroutine(SoundOff());
    }

    // The start of a game hid the texts or faded them out; the title
    // brings them back the same way, or the title would come back empty.
    void ShowTitleTexts()
    {
        if (fadeTitleTexts)
        {
            StartCoroutine(TitleTextFade());
            return;
        }
        foreach (TextLabel text in Texts())
        {
            text.color = white;
            SetRenderer(text, true);
        }
    }

    public void ReturnToFirstRun()
    {
        ++returns;
        Debug.Log("TitleScreen: back to the first-run title");
        onTitle = true;
        if (titleGroup != null)
            titleGroup.SetActiveRecursively(true);
        Tell(titleCompanion, ShowMessage);
        if (crossingMover != null)
            crossingMover.ResetCrossing();
        ShowFirstRunItems();
        if (titlePanel != null)
            titlePanel.transform.localPosition = panelHiddenPosition;
        DisableButtons();
        FadeIn();
        foreach (TextLabel text in Texts())
            SetRenderer(text, true);
        StartCoroutine(SoundOff());
    }

    void FadeIn()
    {
        if (fadeSprite != null && spriteTweener != null)
            spriteTweener.FadeSprite(fadeSprite, fadeTime * 0.5f, false, 0f, 1f, 0f);
    }

    IEnumerator SoundOff()
    {
        yield return new WaitForSeconds(fadeTime * 0.5f);
        if (soundSwitch != null)
            soundSwitch.Show();
        if (fadeSprite != null && fadeSprite.renderer != null)
            fadeSprite.renderer.enabled = false;
    }

    // The first-run button's entry. Before the game is ready a tap would
    // save the acknowledgement and start nothing, leaving the title without
    // its first-run button: it is refused until then.
    public void AcknowledgeFirstRun()
    {
        if (!StartAllowed("first-run button"))
            return;
        menuBusy = true;
        Debug.Log("TitleScreen: the first run is acknowledged");
        if (progress != null)
        {
            progress.firstRun = false;
            progress.RequestSave();
        }
        StartGame();
        StartCoroutine(FirstRunOff());
    }

    IEnumerator FirstRunOff()
    {
        yield return new WaitForSeconds(FirstRunOffWait);
        if (firstRunObject != null)
            firstRunObject.SetActiveRecursively(false);
    }

    public void DisableButtons()
    {
        SetCollider(firstButton, false);
        SetCollider(secondaryButtonA, false);
        SetCollider(secondaryButtonB, false);
    }

    public void EnableButtons()
    {
        SetCollider(firstButton, true);
        SetCollider(secondaryButtonA, true);
        SetCollider(secondaryButtonB, true);
    }

    public void EnableSecondaryButtons()
    {
        SetCollider(secondaryButtonA, true);
        SetCollider(secondaryButtonB, true);
    }

    public void EnableFirstButton()
    {
        SetCollider(firstButton, true);
        if (firstButtonGlow != null && spriteTweener != null)
            spriteTweener.FadeSprite(firstButtonGlow, 1f, true, 0f, 1f, 0.34f);
    }

    public void HideFirstRunItems()
    {
        ShowFirstRun(false);
    }

    public void ShowFirstRunItems()
    {
        ShowFirstRun(true);
    }

    void ShowFirstRun(bool on)
    {
        if (firstRunItems != null)
        {
            foreach (GameObject item in firstRunItems)
            {
                if (item != null && item.renderer != null)
                    item.renderer.enabled = on;
            }
        }
        SetCollider(firstRunButton, on);
        ShowFirstButton(!on);
    }

    // The first-run button takes the start button's place (and its label)
    // while the first-run items show: the start button then draws nothing.
    void ShowFirstButton(bool on)
    {
        if (firstButton != null && firstButton.renderer != null)
            firstButton.renderer.enabled = on;
        if (firstButtonGlow != null && firstButtonGlow.renderer != null)
            firstButtonGlow.renderer.enabled = on;
    }

    // The title texts that are set; null entries are skipped.
    TextLabel[] Texts()
    {
        if (titleTexts == null)
            return new TextLabel[0];
        int count = 0;
        foreach (TextLabel text in titleTexts)
        {
            if (text != null)
                ++count;
        }
        TextLabel[] set = new TextLabel[count];
        count = 0;
        foreach (TextLabel text in titleTexts)
        {
            if (text != null)
                set[count++] = text;
        }
        return set;
    }

    static void SetRenderer(Component component, bool on)
    {
        if (component.renderer != null)
            component.renderer.enabled = on;
    }

    static void SetCollider(GameObject target, bool on)
    {
        if (target != null && target.collider != null)
            target.collider.enabled = on;
    }

    static void Tell(MonoBehaviour target, string message)
    {
        if (target != null)
            target.SendMessage(message, null, SendMessageOptions.DontRequireReceiver);
    }
}
