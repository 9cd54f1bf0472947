using System.Collections;
using OrrexEngine;
using OrrexGuiKit;
using OrrexSpriteKit;

// The carousel page with the game's six option switches. A switch flips on a
// tap or on a sideways drag toward its other side, once per gesture; each
// flip writes its option into the progress store and asks it to save. Two
// small information panels can be opened over the page, and a sprite shows
// the current language.
public class OptionsPage : MonoBehaviour, CarouselPage
{
    public const int SwitchCount = 6;
    // [Units: s] Before a gesture may flip its switch again, and before a
    // switched-off sound goes quiet.
    const float ReleaseWait = 0.5f;
    const float RefreshWait = 1.0f;

    public ProgressStore progress;
    public DeviceProfile deviceProfile;
    public SoundSwitch soundSwitch;

    public CreatureController switch1Target;
    public GameObject firstRunObject;
    public KitSprite card;
    public AnimatedSprite languageSprite;
    public GameObject menuButton;
    public TextLabel hintText;
    public TextLabel panelAText1;
    public TextLabel panelAText2;
    public TextLabel panelBText1;
    public TextLabel panelBText2;
    public GameObject panelAClose;
    public GameObject panelBClose;
    public GameObject panelABack;
    public GameObject panelBBack;
    public GameObject switch6Row;
    // Switches 1 to 6, in order.
    public GuiControl[] switchControls;
    public AnimatedSprite[] switchSprites;
    public AudioSource[] switchClicks;
    public TextLabel[] firstLabels;
    public TextLabel[] secondLabels;

    public float pressOffsetY = CardLook.PressOffsetY;
    public float pressOffsetX = CardLook.PressOffsetX;
    public Vector3 restPosition;
    public Vector3 selectedPosition;
    public Vector3 restScale = CardLook.RestScale;
    public Vector3 selectedScale = CardLook.SelectedScale;
    public Color selectedColor = CardLook.SelectedColor;
    public Color restColor = CardLook.RestColor;

    // Per switch: the gesture already flipped it; a drag start is recorded.
    public bool[] handled = new bool[SwitchCount];
    // Switch 3 starts tracking from the origin.
    public bool[] tracking = { false, false, true, false, false, false };
    public Vector3[] startPoints = new Vector3[SwitchCount];

    public bool selected;
    public Color shownColor;
    public Color hiddenColor;

    void Start()
    {
        // White on the page's dark card and panels: a mid grey, drawn at 14
        // pixels from the 24-pixel font, comes out too faint there to read.
        shownColor = Color.white;
        hiddenColor = new Color(1f, 1f, 1f, 0f);
        progress = Find<ProgressStore>(GameNames.Objects.ProgressStore);
        soundSwitch = Find<SoundSwitch>(GameNames.Objects.SoundSwitch);
        deviceProfile = Find<DeviceProfile>(GameNames.Objects.DeviceProfile);
        SetUp();
    }

    static T Find<T>(string objectName) where T : Component
    {
        GameObject found = GameObject.Find(objectName);
        T component = found != null ? found.GetComponent<T>() : null;
        if (component == null)
            Debug.LogError("OptionsPage: no " + objectName + " found");
        return component;
    }

    public void SetUp()
    {
        if (card != null)
            restPosition = card.gameObject.transform.localPosition;
        selectedPosition = CardLook.Pressed(restPosition, pressOffsetX, pressOffsetY);
        restScale = CardLook.RestScale;
        selectedScale = CardLook.SelectedScale;
        selectedColor = CardLook.SelectedColor;
        restColor = CardLook.RestColor;
        if (card != null)
            card.color = restColor;
        StartCoroutine(Refresh());
    }

    public void Select()
    {
        CardLook.Show(card, selectedPosition, selectedScale, selectedColor, "OptionsPage");
        for (int i = 0; i < SwitchCount; ++i)
            handled[i] = false;
        selected = true;
    }

    public void Deselect()
    {
        selected = false;
        CardLook.Show(card, restPosition, restScale, restColor, "OptionsPage");
    }

    public void SpareOperation1()
    {
    }

    public void SpareOperation2()
    {
    }

    public void HideFirstRunObject()
    {
        if (firstRunObject != null)
            firstRunObject.SetActiveRecursively(false);
    }

    // Option 1 changed elsewhere: show it, flip nothing.
    public void ShowSwitch1(bool on)
    {
        ShowSwitch(0, on);
    }

    public void ShowLanguage()
    {
        if (languageSprite == null || progress == null)
            return;
        languageSprite.Play(progress.languageCode);
    }

    public void ShowHint(bool show)
    {
        if (hintText != null)
            hintText.color = show ? shownColor : hiddenColor;
    }

    public void OpenPanelA()
    {
        TitleScreen.menuBusy = true;
        ShowPanel(panelAText1, panelAText2, panelAClose, panelABack, true);
    }

    public void ClosePanelA()
    {
        TitleScreen.menuBusy = false;
        ShowPanel(panelAText1, panelAText2, panelAClose, panelABack, false);
    }

    // A tablet-like screen has no room for panel B.
    public void OpenPanelB()
    {
        if (deviceProfile != null && deviceProfile.screenKind == 0)
            return;
        TitleScreen.menuBusy = true;
        ShowPanel(panelBText1, panelBText2, panelBClose, panelBBack, true);
    }

    public void ClosePanelB()
    {
        TitleScreen.menuBusy = false;
        ShowPanel(panelBText1, panelBText2, panelBClose, panelBBack, false);
    }

    void ShowPanel(TextLabel text1, TextLabel text2, GameObject close, GameObject back, bool open)
    {
        if (menuButton != null && menuButton.collider != null)
            menuButton.collider.enabled = !open;
        Color color = open ? shownColor : hiddenColor;
        if (text1 != null)
            text1.color = color;
        if (text2 != null)
            text2.color = color;
        if (close != null)
        {
            if (close.renderer != null)
                close.renderer.enabled = open;
            if (close.collider != null)
                close.collider.enabled = open;
        }
        if (back != null && back.renderer != null)
            back.renderer.enabled = open;
    }

    IEnumerator Refresh()
    {
        yield return new WaitForSeconds(RefreshWait);
        if (progress == null)
            yield break;
        if (firstRunObject != null)
            firstRunObject.SetActiveRecursively(progress.firstRun);
        ClosePanelA();
        ClosePanelB();
        ShowSwitch(3, ShownOn(3));
        ShowSwitch(1, ShownOn(1));
        ShowSwitch(2, ShownOn(2));
        ShowSwitch(4, ShownOn(4));
        ShowHint(false);
        if (deviceProfile != null && deviceProfile.qualityTier > 1)
        {
            if (switch6Row != null)
                switch6Row.SetActiveRecursively(false);
        }
        else
        {
            ShowSwitch(5, ShownOn(5));
        }
        AddHandlers();
        ShowLanguage();
    }

    void AddHandlers()
    {
        if (switchControls == null || switchControls.Length < SwitchCount)
        {
            Debug.LogError("OptionsPage: six switch controls are needed");
            return;
        }
        switchControls[0].AddInputDelegate(Switch1Input);
        switchControls[1].AddInputDelegate(Switch2Input);
        switchControls[2].AddInputDelegate(Switch3Input);
        switchControls[3].AddInputDelegate(Switch4Input);
        switchControls[4].AddInputDelegate(Switch5Input);
        switchControls[5].AddInputDelegate(Switch6Input);
    }

    void Switch1Input(GuiInput input) { HandleInput(0, input); }
    void Switch2Input(GuiInput input) { HandleInput(1, input); }
    void Switch3Input(GuiInput input) { HandleInput(2, input); }
    void Switch4Input(GuiInput input) { HandleInput(3, input); }
    void Switch5Input(GuiInput input) { HandleInput(4, input); }
    void Switch6Input(GuiInput input) { HandleInput(5, input); }

    // A drag flips only toward the switch's other side: right when its
    // option is set, left when it is clear.
    public void HandleInput(int index, GuiInput input)
    {
        switch (input.code)
        {
            case GuiInputCode.Move:
                if (handled[index])
                    return;
                if (!tracking[index])
                {
                    startPoints[index] = input.position;
                    tracking[index] = true;
                    return;
                }
                float dx = input.position.x - startPoints[index].x;
                bool option = Option(index);
                startPoints[index] = input.position;
                if ((dx > 0f && option) || (dx < 0f && !option))
                {
                    handled[index] = true;
                    Flip(index);
                    StartCoroutine(Release(index));
                }
                break;
            case GuiInputCode.Release:
                if (handled[index])
                    return;
                handled[index] = true;
                tracking[index] = false;
                Flip(index);
                StartCoroutine(Release(index));
                break;
            case GuiInputCode.ReleaseOff:
            case GuiInputCode.Cancelled:
                tracking[index] = false;
                break;
        }
    }

    IEnumerator Release(int index)
    {
        yield return new WaitForSeconds(ReleaseWait);
        handled[index] = false;
        Debug.Log("OptionsPage: switch " + (index + 1) + " released");
    }

    void Flip(int index)
    {
        if (TitleScreen.menuBusy || progress == null)
            return;
        if (switchClicks != null && index < switchClicks.Length && switchClicks[index] != null)
            switchClicks[index].Play();
        if (index == 0 && switch1Target == null)
        {
            Debug.Log("OptionsPage: no creature to switch");
            return;
        }
        if (index == 5)
            ShowHint(true);
        bool value = !Option(index);
        if (index == 3)
        {
            // Shown off at once; the listener goes quiet a moment later.
            ShowSwitch(3, value);
            if (value)
            {
                if (soundSwitch != null)
                    soundSwitch.Unmute();
                else
                    progress.soundOn = true;
            }
            else
            {
                progress.soundOn = false;
                StartCoroutine(MuteLater());
            }
            if (soundSwitch == null)
                progress.RequestSave();
            return;
        }
        SetOption(index, value);
        ShowSwitch(index, ShownOn(index));
        if (index == 0)
            switch1Target.creatureEnabled = value;
        else if (index == 5 && value && !progress.option6)
        {
            progress.option6 = true;
            OpenPanelA();
        }
        progress.RequestSave();
    }

    IEnumerator MuteLater()
    {
        yield return new WaitForSeconds(ReleaseWait);
        if (soundSwitch != null)
            soundSwitch.Mute();
        else
            AudioListener.volume = 0f;
    }

    bool Option(int index)
    {
        switch (index)
        {
            case 0: return progress.option1;
            case 1: return progress.option4;
            case 2: return progress.option2;
            case 3: return progress.soundOn;
            case 4: return progress.option3;
            default: return progress.option5;
        }
    }

    void SetOption(int index, bool value)
    {
        switch (index)
        {
            case 0: progress.option1 = value; break;
            case 1: progress.option4 = value; break;
            case 2: progress.option2 = value; break;
            case 3: progress.soundOn = value; break;
            case 4: progress.option3 = value; break;
            default: progress.option5 = value; break;
        }
    }

    // Switches 3 and 6 show on while their option is clear.
    bool ShownOn(int index)
    {
        bool option = Option(index);
        return index == 2 || index == 5 ? !option : option;
    }

    void ShowSwitch(int index, bool on)
    {
        if (switchSprites != null && index < switchSprites.Length && switchSprites[index] != null)
            switchSprites[index].Play(on ? GameNames.Clips.SwitchOn : GameNames.Clips.SwitchOff);
        if (firstLabels != null && index < firstLabels.Length && firstLabels[index] != null)
            firstLabels[index].color = on ? shownColor : hiddenColor;
        if (secondLabels != null && index < secondLabels.Length && secondLabels[index] != null)
            secondLabels[index].color = on ? hiddenColor : shownColor;
    }
}
