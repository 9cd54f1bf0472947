using System.Collections;
using OrrexEngine;
using OrrexSpriteKit;

// The panel over the play screen for an opened item: a list entry or a
// placed item. It fades in, shows its buttons and the item's marker zoomed
// at a fixed place; use consumes the item, close puts everything back. The
// variant (no further creature may be added) shows other objects.
public class ItemPanel : MonoBehaviour
{
    public GameObject display1;
    public GameObject display2;
    public GameObject display3;
    public GameObject display4;
    public GameObject display5;
    public GameObject useButton;
    public GameObject closeButton;
    public GameObject variantButton;

    public SpriteTweens spriteTweens;
    public TitleScreen titleScreen;
    public ListItemToggle firstEntry;
    public ProgressStore progress;
    public GameEvents eventHub;
    public PlacedItemStore itemStore;
    public DeviceProfile deviceProfile;
    public KitSprite fadeSprite;
    // What the open panel shows of its item: the name, the entry's look or
    // the placed item's photo, enlarged in the well.
    public LocalizedLabel nameText;
    public GameObject[] looks;
    public GameObject photo;
    // Open (or opening) in either form; the root's collider then holds the
    // touches the panel's buttons do not take, so nothing under it answers.
    public bool open;

    public PlacedItem heldItem;
    public ListItemToggle listItem;
    public bool busy;
    public bool fromList;
    public Vector3 zoomPosition;
    public Vector3 savedPosition;
    public Vector3 savedScale;
    public Vector3 zoomedScale;

    const float OpenDelay = 1.0f;
    const float VariantDelay = 0.5f;
    const float ZoomFactor = 0.5f;
    // [Units: world units] The well's inner side the enlarged photo fits in.
    const float PhotoSide = 84f;

    void Start()
    {
        Setup();
    }

    void Setup()
    {
        GameObject title = GameObject.Find(GameNames.Objects.TitleScreen);
        spriteTweens = title != null ? title.GetComponent<SpriteTweens>() : null;
        titleScreen = title != null ? title.GetComponent<TitleScreen>() : null;
        firstEntry = Found<ListItemToggle>(GameNames.Objects.FirstListEntry);
        progress = Found<ProgressStore>(GameNames.Objects.ProgressStore);
        eventHub = Found<GameEvents>(GameNames.Objects.GameEvents);
        itemStore = Found<PlacedItemStore>(GameNames.Objects.PlacedItemStore);
        deviceProfile = Found<DeviceProfile>(GameNames.Objects.DeviceProfile);
        fadeSprite = GetComponent<KitSprite>();
        if (spriteTweens == null || titleScreen == null)
            Debug.LogError("ItemPanel: no SpriteTweens and TitleScreen on \"" + GameNames.Objects.TitleScreen + "\"");

        foreach (GameObject shown in new[] { display1, display2, display3, display4, display5 })
            SetRenderer(shown, false);
        SetButton(useButton, false);
        SetButton(closeButton, false);
        SetButton(variantButton, false);
        if (fadeSprite != null)
            fadeSprite.renderer.enabled = false;
        ShowSubject(-1, null);
        SetBlocker(false);
        zoomPosition = deviceProfile != null && deviceProfile.screenKind == 1
            ? new Vector3(1.4f, 1.045915f, -9.290567f)
            : new Vector3(1.42856f, 1.045915f, -9.290567f);
    }

    static T Found<T>(string objectName) where T : Component
    {
        GameObject found = GameObject.Find(objectName);
        T component = found != null ? found.GetComponent<T>() : null;
        if (component == null)
            Debug.LogError("ItemPanel: no " + typeof(T).Name + " on \"" + objectName + "\"");
        return component;
    }

    public void OpenItem(ListItemToggle item)
    {
        if (!Opening("\"" + (item != null ? item.name : "no entry") + "\""))
            return;
        fromList = true;
        eventHub.RaiseEvent5();
        listItem = item;
        FadeIn();
        busy = false;
        StartCoroutine(OpenListItem());
    }

    public void OpenHeldItem(PlacedItem item)
    {
        if (!Opening("the placed item \"" + (item != null ? item.name : "none") + "\""))
            return;
        fromList = false;
        eventHub.RaiseEvent5();
        heldItem = item;
        FadeIn();
        busy = false;
        StartCoroutine(OpenPlacedItem());
    }

    public void OpenVariant()
    {
        if (!Opening("the full list's notice"))
            return;
        eventHub.RaiseEvent5();
        FadeIn();
        StartCoroutine(OpenVariantPanel());
    }

    // One form at a time: a second open while the panel shows would leave
    // the first form's objects without a way to close them.
    bool Opening(string what)
    {
        if (open)
        {
            Debug.Log("ItemPanel: already open, " + what + " is not opened");
            return false;
        }
        Debug.Log("ItemPanel: opening " + what);
        open = true;
        SetBlocker(true);
        return true;
    }

    void Closed()
    {
        open = false;
        SetBlocker(false);
        ShowSubject(-1, null);
    }

    void SetBlocker(bool on)
    {
        if (collider != null)
            collider.enabled = on;
    }

    // The name and the enlarged look (0 to 2) or photo; -1 and no photo
    // hide them.
    void ShowSubject(int look, Texture picture)
    {
        for (int i = 0; looks != null && i < looks.Length; ++i)
            SetRenderer(looks[i], i == look);
        if (photo != null && picture != null)
        {
            float aspect = picture.height > 0 ? (float)picture.width / picture.height : 1f;
            float width = aspect >= 1f ? PhotoSide : PhotoSide * aspect;
            float height = aspect >= 1f ? PhotoSide / aspect : PhotoSide;
            PhotoPicture.Show(photo, picture, width, height);
        }
        SetRenderer(photo, picture != null);
    }

    void ShowName(string key)
    {
        if (nameText == null)
            return;
        nameText.key = key;
        if (nameText.label != null)
            nameText.label.key = key;
        nameText.Refresh();
    }

    // Without the tweens (logged at start-up) the panel works unfaded.
    void FadeIn()
    {
        fadeSprite.renderer.enabled = true;
        if (spriteTweens != null)
            spriteTweens.FadeSprite(fadeSprite, 0.5f, true, 0f, 1f, 0f);
    }

    void FadeOut()
    {
        if (spriteTweens != null)
            spriteTweens.FadeSprite(fadeSprite, 1.0f, false, 0f, 1f, 0f);
    }

    IEnumerator OpenListItem()
    {
        yield return new WaitForSeconds(OpenDelay);
        ShowButtons();
        ListItemToggle entry = listItem;
        EntryLook look = entry.GetComponent<EntryLook>();
        ShowName(look != null && look.look >= 0 ? look.names[look.look] : GameNames.Text.ItemPhoto);
        ShowSubject(look != null ? look.look : -1, null);
        Zoom(entry.marker);
        if (entry.compact)
        {
            SetRenderer(entry.altMarker, true);
            if (entry.styleRoot != null)
                entry.styleRoot.SetActiveRecursively(true);
            entry.ShowLabelColorA();
        }
    }

    IEnumerator OpenPlacedItem()
    {
        yield return new WaitForSeconds(OpenDelay);
        ShowButtons();
        ShowName(GameNames.Text.ItemPhoto);
        Renderer shown = heldItem.partA != null ? heldItem.partA.renderer : null;
        ShowSubject(-1, shown != null ? shown.material.mainTexture : null);
        Zoom(heldItem.state.marker);
    }

    IEnumerator OpenVariantPanel()
    {
        yield return new WaitForSeconds(VariantDelay);
        SetRenderer(display2, true);
        SetRenderer(display5, true);
        SetButton(variantButton, true);
    }

    void ShowButtons()
    {
        SetRenderer(display1, true);
        SetRenderer(display3, true);
        SetRenderer(display4, true);
        SetButton(useButton, true);
        SetButton(closeButton, true);
    }

    void HideButtons()
    {
        SetRenderer(display1, false);
        SetRenderer(display3, false);
        SetRenderer(display4, false);
        SetButton(useButton, false);
        SetButton(closeButton, false);
    }

    void Zoom(GameObject marker)
    {
        Transform zoomed = marker.transform;
        savedScale = zoomed.localScale;
        savedPosition = zoomed.localPosition;
        zoomedScale = new Vector3(savedScale.x * ZoomFactor, savedScale.y * ZoomFactor, savedScale.z * ZoomFactor);
        zoomed.localScale = zoomedScale;
        zoomed.localPosition = zoomPosition;
        SetRenderer(marker, true);
    }

    void PutBack(GameObject marker)
    {
        marker.transform.localPosition = savedPosition;
        marker.transform.localScale = savedScale;
    }

    // The close button.
    public void Close()
    {
        Debug.Log("ItemPanel: closed");
        HideButtons();
        if (!fromList)
        {
            if (heldItem != null)
            {
                PutBack(heldItem.state.marker);
                if (!heldItem.state.selected)
                    SetRenderer(heldItem.state.marker, false);
            }
        }
        else if (listItem != null)
        {
            PutBack(listItem.marker);
            if (!listItem.selected)
            {
                if (listItem.compact)
                {
                    SetRenderer(listItem.altMarker, false);
                    if (listItem.styleRoot != null)
                        listItem.styleRoot.SetActiveRecursively(false);
                }
                else
                {
                    SetRenderer(listItem.marker, false);
                }
                foreach (TextLabel label in listItem.primaryLabels)
                    label.color = listItem.labelColorB;
                foreach (TextLabel label in listItem.secondaryLabels)
                    label.color = listItem.clear;
            }
        }
        FadeOut();
        Closed();
        eventHub.RaiseEvent6();
        busy = false;
        titleScreen.EnableButtons();
        TitleScreen.menuBusy = false;
    }

    // The use button: consumes the opened item.
    public void Use()
    {
        Debug.Log("ItemPanel: use");
        if (busy)
        {
            Debug.Log("ItemPanel: already using an item");
            Release();
            return;
        }
        busy = true;
        if (!fromList)
        {
            if (heldItem != null)
                heldItem.Remove();
            else
                Debug.Log("ItemPanel: no held item to use");
        }
        else if (listItem == null)
        {
            Debug.Log("ItemPanel: no list entry to use");
        }
        else
        {
            UseListItem();
        }
        HideButtons();
        FadeOut();
        Closed();
        eventHub.RaiseEvent6();
        busy = false;
        Release();
    }

    void UseListItem()
    {
        --progress.flagArrayTrueCount;
        if (!listItem.selected)
        {
            Debug.Log("ItemPanel: \"" + listItem.name + "\" was not selected, the selection stays");
        }
        else
        {
            GameObject[] tagged = GameObject.FindGameObjectsWithTag(GameNames.Tags.ListEntry);
            if (progress.itemCount < 1)
            {
                if (progress.flagArrayTrueCount < 1)
                {
                    Debug.Log("ItemPanel: no entry left to select");
                }
                else
                {
                    Debug.Log("ItemPanel: selecting another list entry");
                    foreach (GameObject entry in tagged)
                    {
                        ListItemToggle other = entry.GetComponent<ListItemToggle>();
                        if (ListItemToggle.Selectable(other, itemStore) && !other.locked && other.isListEntry && other != listItem)
                        {
                            other.ForceSelect();
                            break;
                        }
                    }
                }
            }
            else
            {
                Debug.Log("ItemPanel: selecting a placed item");
                foreach (GameObject entry in tagged)
                {
                    ListItemToggle other = entry.GetComponent<ListItemToggle>();
                    if (!ListItemToggle.Selectable(other, itemStore))
                        continue;
                    Debug.Log("ItemPanel: looking at \"" + entry.name + "\"");
                    if (!other.isListEntry && !other.locked && !other.selected)
                    {
                        other.ForceSelect();
                        break;
                    }
                }
            }
        }
        listItem.locked = true;
        if (listItem.index >= 0 && listItem.index < progress.flagArray.Length)
            progress.flagArray[listItem.index] = false;
        listItem.Lock();
        Debug.Log("ItemPanel: \"" + listItem.name + "\" used");
        int items = progress.itemCount;
        int flags = progress.flagArrayTrueCount;
        if ((items < 1 && flags < 2) || (items < 2 && flags < 1))
            eventHub.RaiseEvent7(true);
        progress.RequestSave();
    }

    void Release()
    {
        titleScreen.EnableButtons();
        TitleScreen.menuBusy = false;
    }

    // The variant's close button.
    public void CloseVariant()
    {
        Debug.Log("ItemPanel: variant closed");
        FadeOut();
        SetRenderer(display2, false);
        SetRenderer(display5, false);
        SetButton(variantButton, false);
        Closed();
        eventHub.RaiseEvent6();
        Release();
    }

    // The object and what lies on it (a display's labels, a button's caption).
    static void SetRenderer(GameObject target, bool on)
    {
        if (target == null)
            return;
        foreach (Renderer shown in target.GetComponentsInChildren<Renderer>())
            shown.enabled = on;
    }

    static void SetButton(GameObject button, bool on)
    {
        if (button == null)
            return;
        SetRenderer(button, on);
        if (button.collider != null)
            button.collider.enabled = on;
    }
}
