using System.Collections;
using OrrexEngine;
using OrrexGuiKit;
using OrrexSaveData;
using OrrexSpriteKit;

// One selectable entry of the item list, of a placed item or of an added
// creature: selected or not, a look per screen kind, locked for good by the
// progress store's flagArray (and then taken out of the list), its selected
// flag saved per entry, and the list-wide signals of the event hub.
public class ListItemToggle : MonoBehaviour
{
    public GameObject frame;
    public GameObject body;
    public GameObject tintTarget;
    public AnimatedSprite sprite;
    public VisibilityGroup companion;
    public GameObject marker;
    public GameObject altMarker;
    public Collider hitCollider;
    public GameObject selectedBadge;
    // Each holds the objects of screen kinds 0, 2 and 1, in that order.
    public GameObject[] styleRootA;
    public GameObject[] styleRootB;
    public GameObject[] styleRootC;
    public TextLabel[] primaryLabels;
    public TextLabel[] secondaryLabels;
    public bool recolorLabels;
    public Color labelColorA;
    public Color labelColorB;
    public bool isListEntry;
    public bool compact;

    public Color clear, white, whiteHalf, grey, greyHalf;
    public Vector3 scaleNormal, scaleLarge;
    public Vector3 bodyPositionKind0, bodyPositionKind2, bodyPositionKind1;

    public GuiScrollList scrollList;
    public GuiListManager listManager;
    public GameEvents eventHub;
    public DeviceProfile deviceProfile;
    public ItemPanel itemPanel;
    public TitleScreen titleScreen;
    public ProgressStore progress;
    public AudioSource bodyClickSound;
    public GuiListItem listItem;

    public bool locked;
    public int index = -1;
    public bool selected;
    public GameObject styleRoot;
    public KitSprite styleSprite;
    public GameObject styleBadge;
    // Not a stored field, so a clone of a subscribed entry subscribes itself.
    bool m_Subscribed;

    public bool subscribed
    {
        get { return m_Subscribed; }
    }

    const float LockDelay = 1.5f;
    bool m_Started;

    // Whether a selection search may pick this entry: the tag search also
    // returns the placed-item prefab the store clones (loaded prefabs are
    // live objects in this engine), which is no item.
    public static bool Selectable(ListItemToggle entry, PlacedItemStore store)
    {
        return entry != null && (store == null || entry.gameObject != store.itemPrefab);
    }

    void Start()
    {
        clear = new Color(1f, 1f, 1f, 0f);
        white = new Color(1f, 1f, 1f, 1f);
        whiteHalf = new Color(1f, 1f, 1f, 0.5f);
        grey = new Color(0.502f, 0.502f, 0.502f, 1f);
        greyHalf = new Color(0.502f, 0.502f, 0.502f, 0.5f);
        scaleNormal = new Vector3(0.2f, 0.2f, 0.2f);
        scaleLarge = new Vector3(0.215f, 0.215f, 0.215f);
        bodyPositionKind0 = new Vector3(0.1056606f, 0.14566059f, -0.01336002f);
        bodyPositionKind2 = new Vector3(0.0913191f, 0.1380025f, -0.01336002f);
        bodyPositionKind1 = new Vector3(0.08163594f, 0.1515146f, -0.01336002f);
        Setup();
        m_Started = true;
        // Subscribed only once Setup knows whether the entry is locked, so a
        // locked entry never is.
        Subscribe();
    }

    void OnEnable()
    {
        if (m_Started)
            Subscribe();
    }

    void OnDisable()
    {
        if (locked || !m_Subscribed)
            return;
        GameEvents.Event2 -= OnEvent2;
        GameEvents.Event3 -= OnEvent3;
        GameEvents.Event4 -= OnEvent4;
        GameEvents.Event5 -= OnEvent5;
        GameEvents.Event6 -= OnEvent6;
        GameEvents.Event7 -= OnEvent7;
        m_Subscribed = false;
    }

    void Subscribe()
    {
        if (locked || m_Subscribed)
            return;
        GameEvents.Event2 += OnEvent2;
        GameEvents.Event3 += OnEvent3;
        GameEvents.Event4 += OnEvent4;
        GameEvents.Event5 += OnEvent5;
        GameEvents.Event6 += OnEvent6;
        GameEvents.Event7 += OnEvent7;
        m_Subscribed = true;
    }

    // The body's button.
    public void Press()
    {
        if (TitleScreen.menuBusy)
        {
            Debug.Log("ListItemToggle: \"" + name + "\" pressed while a menu is busy");
            return;
        }
        eventHub.RaiseEvent2();
        selected = true;
        eventHub.RaiseEvent3();
    }

    // The entry's own button: opens the item panel for it.
    public void Open()
    {
        if (TitleScreen.menuBusy)
        {
            Debug.Log("ListItemToggle: \"" + name + "\" opened while a menu is busy");
            return;
        }
        if (!isListEntry || locked)
            return;
        TitleScreen.menuBusy = true;
        titleScreen.DisableButtons();
        itemPanel.OpenItem(this);
    }

    public void ForceSelect()
    {
        eventHub.RaiseEvent2();
        selected = true;
        listManager.pending = true;
        titleScreen.fadeTitleTexts = compact;
        eventHub.RaiseEvent3();
    }

    public void ShowLabelColorA()
    {
        if (!recolorLabels)
            return;
        foreach (TextLabel label in secondaryLabels)
            label.color = labelColorA;
    }

    static T Found<T>(string objectName) where T : Component
    {
        GameObject found = GameObject.Find(objectName);
        T component = found != null ? found.GetComponent<T>() : null;
        if (component == null)
            Debug.LogError("ListItemToggle: no " + typeof(T).Name + " on \"" + objectName + "\"");
        return component;
    }

    void Setup()
    {
        scrollList = Found<GuiScrollList>(GameNames.Objects.ItemList);
        listManager = Found<GuiListManager>(GameNames.Objects.ItemList);
        eventHub = Found<GameEvents>(GameNames.Objects.GameEvents);
        deviceProfile = Found<DeviceProfile>(GameNames.Objects.DeviceProfile);
        itemPanel = Found<ItemPanel>(GameNames.Objects.ItemPanel);
        titleScreen = Found<TitleScreen>(GameNames.Objects.TitleScreen);
        progress = Found<ProgressStore>(GameNames.Objects.ProgressStore);
        bodyClickSound = Found<AudioSource>(GameNames.Objects.ListClickSound);
        listItem = GetComponent<GuiListItem>();
        GuiControl bodyButton = body != null ? body.GetComponent<GuiControl>() : null;
        if (bodyButton != null)
            bodyButton.clickSound = bodyClickSound;

        if (isListEntry)
        {
            index = -1;
            GuiListItem[] items = scrollList != null ? scrollList.items : new GuiListItem[0];
            for (int i = 0; i < items.Length; ++i)
            {
                if (items[i] != null && items[i].gameObject == gameObject)
                {
                    index = i;
                    break;
                }
            }
            if (index < 0)
                Debug.Log("ListItemToggle: \"" + name + "\" is not in the item list");
            else
                locked = !(index < progress.flagArray.Length && progress.flagArray[index]);
        }

        if (locked)
        {
            StartCoroutine(LockLater());
            return;
        }
        int kind = deviceProfile.screenKind;
        if (compact)
        {
            int column = Column(kind);
            if (column < 0)
            {
                Debug.Log("ListItemToggle: no look for screen kind " + kind);
            }
            else
            {
                for (int i = 0; i < 3; ++i)
                {
                    styleRootA[i].SetActiveRecursively(i == column);
                    styleRootB[i].SetActiveRecursively(i == column);
                    styleRootC[i].SetActiveRecursively(i == column);
                }
                styleRoot = styleRootB[column];
                styleBadge = styleRootC[column];
                styleSprite = styleRootA[column].GetComponent<KitSprite>();
                body.transform.localPosition = BodyPosition(kind);
            }
        }
        else if (isListEntry)
        {
            KitSprite tint = tintTarget.GetComponent<KitSprite>();
            if (kind == 0)
                tint.scale = scaleLarge;
            else if (kind == 1 || kind == 2)
                tint.scale = scaleNormal;
            if (Column(kind) >= 0)
                body.transform.localPosition = BodyPosition(kind);
        }
        if (!compact)
            HideCompactMarks();
        string neutral = NeutralClip(kind);
        if (neutral == null)
            Debug.Log("ListItemToggle: no clip for screen kind " + kind);
        else
            sprite.Play(neutral);
        if (!progress.firstRun)
            LoadSelected();
    }

    // The place of a kind's object in each style triple.
    static int Column(int kind)
    {
        switch (kind)
        {
            case 0: return 0;
            case 2: return 1;
            case 1: return 2;
            default: return -1;
        }
    }

    Vector3 BodyPosition(int kind)
    {
        return kind == 0 ? bodyPositionKind0 : kind == 2 ? bodyPositionKind2 : bodyPositionKind1;
    }

    static string NeutralClip(int kind)
    {
        switch (kind)
        {
            case 0: return GameNames.Clips.EntryNeutral0;
            case 2: return GameNames.Clips.EntryNeutral2;
            case 1: return GameNames.Clips.EntryNeutral1;
            default: return null;
        }
    }

    static string AlternateClip(int kind)
    {
        return kind == 0 ? GameNames.Clips.EntryAlternate0
             : kind == 2 ? GameNames.Clips.EntryAlternate2 : GameNames.Clips.EntryAlternate1;
    }

    IEnumerator LockLater()
    {
        yield return new WaitForSeconds(LockDelay);
        Lock();
    }

    void OnEvent2()
    {
        selected = false;
    }

    void OnEvent3()
    {
        if (selected)
            ShowSelected();
        else
            ShowDeselected();
    }

    void OnEvent4()
    {
        if (!locked)
            ShowDeselected();
    }

    void OnEvent5()
    {
        if (!locked && hitCollider != null)
            hitCollider.enabled = false;
    }

    void OnEvent6()
    {
        if (!locked && hitCollider != null)
            hitCollider.enabled = true;
    }

    void OnEvent7(bool value)
    {
        if (locked)
            return;
        Collider bodyCollider = body != null ? body.collider : null;
        if (isListEntry && bodyCollider != null)
            bodyCollider.enabled = !value;
        // Kinds other than 0 and 2 take kind 1's clips.
        int kind = deviceProfile.screenKind;
        sprite.Play(value ? AlternateClip(kind) : (NeutralClip(kind) ?? GameNames.Clips.EntryNeutral1));
    }

    void ShowDeselected()
    {
        if (locked)
            return;
        if (compact)
        {
            if (styleBadge != null)
                styleBadge.SetActiveRecursively(false);
            selectedBadge.active = true;
        }
        else if (isListEntry)
        {
            tintTarget.GetComponent<KitSprite>().color = whiteHalf;
        }
        else
        {
            tintTarget.renderer.material.SetColor(GameNames.Properties.Color, greyHalf);
        }
        if (hitCollider != null)
            hitCollider.enabled = true;
        if (companion != null)
            companion.HideGroup();
        if (compact)
        {
            SetRenderer(altMarker, false);
            if (styleRoot != null)
                styleRoot.SetActiveRecursively(false);
        }
        else
        {
            SetRenderer(marker, false);
        }
        if (recolorLabels)
        {
            SetColors(primaryLabels, labelColorB);
            SetColors(secondaryLabels, clear);
        }
        SaveSelected();
    }

    void ShowSelected()
    {
        if (locked)
            return;
        if (compact)
        {
            if (styleBadge != null)
                styleBadge.SetActiveRecursively(true);
            selectedBadge.active = false;
            titleScreen.fadeTitleTexts = true;
        }
        else if (isListEntry)
        {
            tintTarget.GetComponent<KitSprite>().color = white;
            titleScreen.fadeTitleTexts = false;
        }
        else
        {
            Material tint = tintTarget.renderer.material;
            tint.SetColor(GameNames.Properties.Color, grey);
            Debug.Log("ListItemToggle: \"" + name + "\" tinted " + tint.GetColor(GameNames.Properties.Color));
            titleScreen.fadeTitleTexts = false;
        }
        if (hitCollider != null)
            hitCollider.enabled = false;
        if (companion != null)
            companion.ShowGroup();
        if (compact)
        {
            SetRenderer(altMarker, true);
            if (styleRoot != null)
                styleRoot.SetActiveRecursively(true);
        }
        else
        {
            SetRenderer(marker, true);
        }
        if (recolorLabels)
        {
            SetColors(primaryLabels, labelColorA);
            SetColors(secondaryLabels, labelColorA);
        }
        SaveSelected();
    }

    // The list entries' flags go by their object names, the others' by the
    // index their list item holds.
    public string SelectedIdentifier()
    {
        string entry = isListEntry ? name
                     : GameNames.Identifiers.EntryPrefix + (listItem != null ? listItem.index : -1);
        return entry + GameNames.Identifiers.Selected;
    }

    void SaveSelected()
    {
        try
        {
            SaveData.Save(selected, SelectedIdentifier());
        }
        catch (SaveDataException failed)
        {
            Debug.LogError("ListItemToggle: cannot save \"" + name + "\": " + failed.Message);
        }
    }

    void LoadSelected()
    {
        string id = SelectedIdentifier();
        try
        {
            if (SaveData.Exists(id))
                selected = SaveData.Load<bool>(id);
        }
        catch (SaveDataException failed)
        {
            Debug.LogError("ListItemToggle: cannot read \"" + id + "\": " + failed.Message);
        }
    }

    public void Lock()
    {
        selected = false;
        locked = true;
        if (compact)
            titleScreen.fadeTitleTexts = false;
        Debug.Log("ListItemToggle: \"" + name + "\" is locked");
        if (listManager != null && listManager.list != null && listItem != null)
            listManager.list.RemoveItem(listItem, true);
        if (compact)
        {
            if (frame != null)
                frame.active = false;
            SetRenderer(selectedBadge, false);
            SetRenderer(altMarker, false);
            foreach (GameObject[] triple in new[] { styleRootA, styleRootB, styleRootC })
            {
                foreach (GameObject style in triple)
                    style.active = false;
            }
            SetVisible(secondaryLabels, false);
        }
        else
        {
            if (tintTarget != null)
                tintTarget.active = false;
            if (sprite != null)
                sprite.gameObject.active = false;
            SetRenderer(marker, false);
            if (recolorLabels)
                SetVisible(secondaryLabels, false);
        }
        if (companion != null)
            companion.HideGroup();
    }

    // The compact variant's marker, badge and styles mean nothing in the
    // normal variant, whose looks never show or hide them: they stay hidden.
    void HideCompactMarks()
    {
        SetRenderer(altMarker, false);
        if (selectedBadge != null)
            selectedBadge.active = false;
        foreach (GameObject[] triple in new[] { styleRootA, styleRootB, styleRootC })
        {
            if (triple == null)
                continue;
            foreach (GameObject style in triple)
            {
                if (style != null)
                    style.SetActiveRecursively(false);
            }
        }
    }

    static void SetRenderer(GameObject target, bool on)
    {
        if (target != null && target.renderer != null)
            target.renderer.enabled = on;
    }

    static void SetColors(TextLabel[] labels, Color color)
    {
        foreach (TextLabel label in labels)
            label.color = color;
    }

    static void SetVisible(TextLabel[] labels, bool on)
    {
        foreach (TextLabel label in labels)
        {
            if (label.renderer != null)
                label.renderer.enabled = on;
        }
    }
}
