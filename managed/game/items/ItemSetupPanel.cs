using System.Collections;
using OrrexEngine;
using OrrexNativeKit;
using OrrexSpriteKit;

// The overlay of one set-up pass with a new placed item: a fade, three
// timed hints while a bar fills, then buttons to turn the item by 90
// degrees and to confirm (which saves its rotation). A cancel takes the
// item back out of the count. Closing makes the items' handles touchable
// again and gives the title's buttons back.
public class ItemSetupPanel : MonoBehaviour
{
    public PlacedItem item;
    public GameObject backdrop;
    public KitSprite fadeSprite;
    public GameObject startHint;
    public GameObject hint1;
    public GameObject hint2;
    public GameObject hint3;
    public GameObject decor1;
    public GameObject decor2;
    public GameObject turnButton;
    public GameObject confirmButton;
    public SpriteTweens tweens;
    public ProgressStore progress;
    public PlacedItemStore itemStore;
    public TitleScreen titleScreen;
    public GameEvents eventHub;
    public DeviceProfile deviceProfile;
    public KitSprite markA;
    public KitSprite markB;
    public bool busy;
    public bool finishing;
    public bool stopped;
    public float totalTime = 12.0f;
    public float gapTime = 0.5f;
    public Vector3 markFullScale = new Vector3(1.8f, 0.03f, 1.0f);
    public Vector3 markScale = new Vector3(0.0f, 0.03f, 1.0f);
    public Vector3 zoomPosition;
    public Vector3 savedPosition;
    public Vector3 savedScale;
    public Vector3 zoomedScale;
    // The notice that a picked file could not be used, and its OK button;
    // play comes back once the player has read it (or after noticeTime).
    public GameObject refusal;
    public GameObject refusalButton;
    public bool refused;
    public float noticeTime = 8.0f;
    // The new item as the panel shows it: a picture where its photo goes,
    // then the photo.
    public GameObject well;
    public GameObject wellPicture;
    public GameObject wellPhoto;
    Texture m_WellShows;
    // Counts the closes: a sequence under way ends when the panel closes
    // before it is done, so that its buttons never come up over play for an
    // item that was cancelled.
    int m_Closes;

    // [Units: world units] The well's inner side the photo fits in.
    const float WellSide = 84f;

    void Start()
    {
        // Tweens of its own: kept tweens would go on fading the marks after
        // a level load destroyed them.
        tweens = GetComponent<SpriteTweens>();
        if (tweens == null)
            Debug.LogError("ItemSetupPanel: no SpriteTweens beside it");
        progress = Found<ProgressStore>(GameNames.Objects.ProgressStore);
        titleScreen = Found<TitleScreen>(GameNames.Objects.TitleScreen);
        eventHub = Found<GameEvents>(GameNames.Objects.GameEvents);
        itemStore = Found<PlacedItemStore>(GameNames.Objects.PlacedItemStore);
        deviceProfile = Found<DeviceProfile>(GameNames.Objects.DeviceProfile);
        fadeSprite = backdrop.GetComponent<KitSprite>();
        zoomPosition = deviceProfile != null && deviceProfile.screenKind == 1
            ? new Vector3(1.4f, 1.0459150075912476f, -9.290567398071289f)
            : new Vector3(1.4285600185394287f, 1.0459150075912476f, -9.290567398071289f);
        Show(backdrop, false);
        Show(hint1, false);
        Show(hint2, false);
        Show(hint3, false);
        Show(startHint, false);
        Show(decor1, false);
        Show(decor2, false);
        Show(turnButton, false);
        Show(confirmButton, false);
        turnButton.collider.enabled = false;
        confirmButton.collider.enabled = false;
        Show(refusal, false);
        SetRefusalButton(false);
        Show(well, false);
        FadeOutMarks();
    }

    // The photo reaches the item's parts one at a time; the well shows it
    // once the first has it.
    void Update()
    {
        if (well == null || well.renderer == null || !well.renderer.enabled)
            return;
        Renderer part = item != null && item.partA != null ? item.partA.renderer : null;
        Texture photo = part != null ? part.material.mainTexture : null;
        // Before its photo the part draws the atlas, as the well's picture does.
        Texture atlas = wellPicture != null && wellPicture.renderer != null ? wellPicture.renderer.sharedMaterial.mainTexture : null;
        if (photo == m_WellShows || photo == null || photo == atlas)
            return;
        m_WellShows = photo;
        float aspect = photo.height > 0 ? (float)photo.width / photo.height : 1f;
        PhotoPicture.Show(wellPhoto, photo, aspect >= 1f ? WellSide : WellSide * aspect, aspect >= 1f ? WellSide / aspect : WellSide);
        Show(wellPicture, false);
        Show(wellPhoto, true);
    }

    void ShowWell(bool on)
    {
        m_WellShows = null;
        Show(well, on);
        Show(wellPhoto, false);
    }

    void OnEnable()
    {
        NativeKit.photoChosen += OnPhotoChosen;
        NativeKit.photoRefused += Refuse;
        NativeKit.pickerCancelled += Cancel;
    }

    void OnDisable()
    {
        NativeKit.photoChosen -= OnPhotoChosen;
        NativeKit.photoRefused -= Refuse;
        NativeKit.pickerCancelled -= Cancel;
    }

    void OnPhotoChosen(string path)
    {
        StartSequence();
    }

    static T Found<T>(string objectName) where T : Component
    {
        GameObject found = GameObject.Find(objectName);
        T component = found != null ? found.GetComponent<T>() : null;
        if (component == null)
            Debug.LogError("ItemSetupPanel: no " + typeof(T).Name + " on \"" + objectName + "\"");
        return component;
    }

    // A hint's caption is a label beneath it, shown and hidden with it.
    static void Show(GameObject shown, bool on)
    {
        if (shown == null)
            return;
        foreach (Renderer part in shown.GetComponentsInChildren<Renderer>())
            part.enabled = on;
    }

    // The item's display object: its own list entry's marker.
    GameObject Display
    {
        get { return item != null && item.state != null ? item.state.marker : null; }
    }

    // Without the tweens (logged at start) the panel still works, unfaded.
    void Fade(KitSprite sprite, float duration, bool reverse, float delay, float from, float to)
    {
        if (tweens != null && sprite != null)
            tweens.FadeSprite(sprite, duration, reverse, delay, from, to);
    }

    public void Open()
    {
        Show(backdrop, true);
        ShowWell(true);
        Fade(fadeSprite, 0.5f, true, 0f, 1f, 0f);
        busy = false;
        finishing = false;
        StartCoroutine(ShowStartHint());
    }

    IEnumerator ShowStartHint()
    {
        yield return new WaitForSeconds(0.5f);
        Show(startHint, true);
    }

    public void StartSequence()
    {
        if (markA != null)
            markA.scale = markScale;
        StartCoroutine(Marks());
    }

    public void Confirm()
    {
        Debug.Log("ItemSetupPanel: confirm");
        if (busy)
            return;
        if (item == null)
        {
            Debug.Log("ItemSetupPanel: no item to confirm");
            return;
        }
        busy = true;
        HideButtons();
        GameObject display = Display;
        if (display != null)
        {
            display.transform.localPosition = savedPosition;
            display.transform.localScale = savedScale;
        }
        itemStore.SaveItemRotation(item);
        item = null;
        busy = false;
        Close();
        Debug.Log("ItemSetupPanel: confirmed");
    }

    void HideButtons()
    {
        turnButton.collider.enabled = false;
        confirmButton.collider.enabled = false;
        Show(turnButton, false);
        Show(confirmButton, false);
        Show(decor1, false);
        Show(decor2, false);
    }

    public void Turn()
    {
        Debug.Log("ItemSetupPanel: turn");
        if (busy)
        {
            Debug.Log("ItemSetupPanel: busy, no turn");
            return;
        }
        busy = true;
        turnButton.collider.enabled = false;
        confirmButton.collider.enabled = false;
        int pass = m_Closes;
        GameObject display = Display;
        float y = display != null ? display.transform.localEulerAngles.y : -1000f;
        Debug.Log("ItemSetupPanel: turning from y " + y);
        if (y >= 175f && y <= 185f)
            SetItemRotation(new Vector3(0f, 0f, -90f));
        else if (y >= 265f && y <= 275f)
            SetItemRotation(new Vector3(-90f, 90f, 0f));
        else if (y >= -5f && y <= 5f)
            SetItemRotation(new Vector3(0f, 180f, 90f));
        else if (y >= 85f && y <= 95f)
            SetItemRotation(new Vector3(90f, 270f, 0f));
        else
        {
            Debug.Log("ItemSetupPanel: no turn from y " + y + ", closing");
            Close();
        }
        busy = false;
        // A turn that closed the panel leaves its hidden buttons untouchable.
        if (pass == m_Closes)
        {
            turnButton.collider.enabled = true;
            confirmButton.collider.enabled = true;
        }
        Debug.Log("ItemSetupPanel: turned");
    }

    public void SetItemRotation(Vector3 angles)
    {
        Debug.Log("ItemSetupPanel: rotation " + angles);
        GameObject display = Display;
        if (display != null)
            display.transform.localEulerAngles = angles;
        if (item != null && item.state != null && item.state.tintTarget != null)
            item.state.tintTarget.transform.localEulerAngles = angles;
        if (item != null && item.partC != null)
            item.partC.transform.localEulerAngles = angles;
    }

    public void Cancel()
    {
        if (markA != null)
            markA.renderer.enabled = false;
        if (markB != null)
            markB.renderer.enabled = false;
        --progress.itemCount;
        progress.RequestSave();
        if (refused)
            StartCoroutine(CloseAfterNotice());
        else
            Close();
    }

    // The picked file could not be read (a cancel follows): the panel says
    // so in the player's language before play comes back.
    public void Refuse(string reason)
    {
        Debug.Log("ItemSetupPanel: the photo is refused: " + reason);
        refused = true;
        Show(startHint, false);
        Show(hint1, false);
        Show(hint2, false);
        Show(hint3, false);
        ShowWell(false);
        Show(refusal, true);
        SetRefusalButton(true);
    }

    // The notice's OK button.
    public void DismissNotice()
    {
        Debug.Log("ItemSetupPanel: notice read");
        refused = false;
    }

    IEnumerator CloseAfterNotice()
    {
        float shown = 0f;
        while (refused && shown < noticeTime)
        {
            shown += Time.deltaTime;
            yield return null;
        }
        refused = false;
        Show(refusal, false);
        SetRefusalButton(false);
        Close();
    }

    void SetRefusalButton(bool on)
    {
        Show(refusalButton, on);
        if (refusalButton != null && refusalButton.collider != null)
            refusalButton.collider.enabled = on;
    }

    public void Close()
    {
        eventHub.RaiseEvent7(false);
        titleScreen.fadeTitleTexts = false;
        Debug.Log("ItemSetupPanel: closing");
        ++m_Closes;
        HideButtons();
        stopped = false;
        busy = false;
        Show(hint1, false);
        Show(hint2, false);
        Show(hint3, false);
        Show(startHint, false);
        ShowWell(false);
        Fade(fadeSprite, 1.0f, false, 1.0f, 1.0f, 0.0f);
        StartCoroutine(Closing());
    }

    IEnumerator Closing()
    {
        yield return new WaitForSeconds(1.0f);
        Show(backdrop, false);
        titleScreen.EnableButtons();
        eventHub.RaiseEvent6();
        TitleScreen.menuBusy = false;
    }

    public void FadeOutMarks()
    {
        Fade(markA, 1.0f, false, 0f, 1f, 0f);
        Fade(markB, 1.0f, false, 0f, 1f, 0f);
        StartCoroutine(MarksFaded());
    }

    IEnumerator MarksFaded()
    {
        yield return new WaitForSeconds(1.0f);
        if (markA != null)
        {
            markA.scale = markScale;
            markA.renderer.enabled = false;
        }
        if (markB != null)
            markB.renderer.enabled = false;
        stopped = false;
    }

    IEnumerator Marks()
    {
        int pass = m_Closes;
        yield return new WaitForSeconds(1.0f);
        if (stopped || pass != m_Closes)
            yield break;
        if (markA != null && markB != null)
        {
            markA.scale = markScale;
            markB.color = new Color(1f, 1f, 1f, 0f);
            markA.color = new Color(1f, 1f, 1f, 0f);
            markB.renderer.enabled = true;
            markA.renderer.enabled = true;
            Fade(markB, 0.5f, true, 0f, 1f, 0f);
            Fade(markA, 0.5f, true, 0f, 1f, 0f);
            if (tweens != null)
                tweens.ScaleSprite(markA, markFullScale, totalTime, true, 1.0f, 0, 1.0f);
        }
        StartCoroutine(Hints());
    }

    IEnumerator Hints()
    {
        float s = (totalTime - 3f * gapTime) / 3f;
        int pass = m_Closes;
        if (stopped)
            yield break;
        Show(startHint, false);
        yield return new WaitForSeconds(gapTime);
        if (pass != m_Closes)
            yield break;
        Show(hint1, true);
        yield return new WaitForSeconds(s);
        Show(hint1, false);
        if (pass != m_Closes)
            yield break;
        yield return new WaitForSeconds(gapTime);
        if (pass != m_Closes)
            yield break;
        Show(hint2, true);
        yield return new WaitForSeconds(s + 1.0f);
        Show(hint2, false);
        if (pass != m_Closes)
            yield break;
        yield return new WaitForSeconds(gapTime);
        if (pass != m_Closes)
            yield break;
        Show(hint3, true);
        yield return new WaitForSeconds(s - 1.0f);
        Show(hint3, false);
        if (pass != m_Closes)
            yield break;
        yield return new WaitForSeconds(gapTime);
        if (pass != m_Closes)
            yield break;
        StartCoroutine(Finishing());
    }

    IEnumerator Finishing()
    {
        Debug.Log("ItemSetupPanel: sequence done");
        if (finishing)
            yield break;
        finishing = true;
        int pass = m_Closes;
        FadeOutMarks();
        yield return new WaitForSeconds(1.0f);
        if (pass != m_Closes)
            yield break;
        Show(turnButton, true);
        Show(confirmButton, true);
        turnButton.collider.enabled = true;
        confirmButton.collider.enabled = true;
        Show(decor1, true);
        Show(decor2, true);
        GameObject display = Display;
        if (display != null)
        {
            savedScale = display.transform.localScale;
            savedPosition = display.transform.localPosition;
            zoomedScale = savedScale * 0.5f;
            display.transform.localScale = zoomedScale;
            display.transform.localPosition = zoomPosition;
            Show(display, true);
        }
        Debug.Log("ItemSetupPanel: the buttons are up");
        Debug.Log("ItemSetupPanel: turn the item or confirm it");
        Debug.Log("ItemSetupPanel: waiting for the player");
    }
}
