using System.Collections;
using OrrexEngine;
using OrrexGuiKit;

// One item the player made and placed: three parts whose scales and
// rotation the store keeps, a holder, a handle whose collider follows
// Event7, and the kit controls that list it in the backdrop's list. It
// places and scales itself and removes itself with the progress store's
// bookkeeping.
public class PlacedItem : MonoBehaviour
{
    public GameObject holder;
    public GameObject partC;
    public GameObject partB;
    public GameObject partA;
    public GameObject handle;
    public ItemPanel itemPanel;
    public GuiControl handleControl;
    public AudioSource handleClickSound;
    public GuiControl ownControl;
    public GuiListItem listControl;
    public AudioSource listClickSound;
    public ProgressStore progress;
    public DeviceProfile deviceProfile;
    public BackdropController backdrop;
    public GameEvents eventHub;
    public TitleScreen titleScreen;
    public PlacedItemStore itemStore;
    public ListItemToggle state;
    public int itemId;
    public Vector3 originalScaleC;
    public Vector3 handleOffset;
    public Vector3 itemPosition;
    public Vector3 holderPosition;
    public Vector3 partBPosition;
    public float scaleXY;
    public float scaleZ = 1.5f;

    const float DestroyDelay = 0.15f;
    const float ScrollSeconds = 1.0f;
    bool m_Found;

    void Start()
    {
        Find();
    }

    // Refresh may come before Start (the store refreshes a clone in the
    // frame it was made), so both find what they need.
    void Find()
    {
        if (m_Found)
            return;
        m_Found = true;
        itemPanel = Found<ItemPanel>(GameNames.Objects.ItemPanel);
        handleClickSound = Found<AudioSource>(GameNames.Objects.HandleClickSound);
        listClickSound = Found<AudioSource>(GameNames.Objects.ListClickSound);
        progress = Found<ProgressStore>(GameNames.Objects.ProgressStore);
        deviceProfile = Found<DeviceProfile>(GameNames.Objects.DeviceProfile);
        backdrop = Found<BackdropController>(GameNames.Objects.BackdropController);
        eventHub = Found<GameEvents>(GameNames.Objects.GameEvents);
        titleScreen = Found<TitleScreen>(GameNames.Objects.TitleScreen);
        itemStore = Found<PlacedItemStore>(GameNames.Objects.PlacedItemStore);
        ownControl = GetComponent<GuiControl>();
        state = GetComponent<ListItemToggle>();
        handleControl = handle.GetComponent<GuiControl>();
    }

    static T Found<T>(string objectName) where T : Component
    {
        GameObject found = GameObject.Find(objectName);
        T component = found != null ? found.GetComponent<T>() : null;
        if (component == null)
            Debug.LogError("PlacedItem: no " + typeof(T).Name + " on \"" + objectName + "\"");
        return component;
    }

    void OnEnable()
    {
        GameEvents.Event7 += OnEvent7;
    }

    void OnDisable()
    {
        GameEvents.Event7 -= OnEvent7;
    }

    public void Refresh(bool isNew)
    {
        Find();
        Debug.Log("PlacedItem: refreshing item " + itemId);
        itemPosition = new Vector3(1.7146170139312744f, 1.1825629472732544f, -8.691052436828613f);
        holderPosition = new Vector3(4.824648857116699f, -50.16511917114258f, 6.3475189208984375f);
        partBPosition = new Vector3(1.2196170091629028f, 1.1025630235671997f, -8.535835266113281f);
        handleOffset = deviceProfile != null && deviceProfile.screenKind == 1
            ? new Vector3(0.055f, 0.13f, -0.065f)
            : new Vector3(0.07f, 0.11f, -0.065f);

        state.isListEntry = false;
        if (ownControl != null)
            ownControl.clickSound = listClickSound;
        handleControl.clickSound = handleClickSound;
        handleControl.scriptTarget = this;
        handleControl.methodName = GameNames.Methods.Tap;

        listControl = GetComponent<GuiListItem>();
        if (isNew)
            ApplyScreenScale();
        originalScaleC = partC.transform.localScale;
        Place(isNew);
    }

    public void ApplyScreenScale()
    {
        int kind = deviceProfile.screenKind;
        if (kind == 0)
            scaleXY = 1.125f;
        else if (kind == 2)
            scaleXY = 1.0f;
        else if (kind == 1)
            scaleXY = 0.84f;
        scaleZ = 1.5f;
        Debug.Log("PlacedItem: scaled for screen kind " + kind);
        partC.transform.localScale = new Vector3(scaleXY, 0f, scaleZ);
        Debug.Log("PlacedItem: part C scale " + partC.transform.localScale);
    }

    public void Place(bool isNew)
    {
        transform.localPosition = itemPosition;
        holder.transform.parent = backdrop.firstParent;
        partB.transform.parent = backdrop.secondParent;
        backdrop.list.InsertItem(listControl, -1);
        backdrop.list.ScrollToItem(listControl, ScrollSeconds);
        handle.transform.localPosition = handleOffset;
        holder.transform.localPosition = holderPosition;
        partB.transform.localPosition = partBPosition;
        if (isNew)
            backdrop.ApplyPicked();
        ShowParts();
    }

    public void ShowParts()
    {
        partB.renderer.enabled = true;
        partA.renderer.enabled = true;
    }

    // The handle's control.
    public void Tap()
    {
        Debug.Log("PlacedItem: \"" + name + "\" tapped");
        if (TitleScreen.menuBusy)
        {
            Debug.Log("PlacedItem: a menu is busy, the tap is ignored");
            return;
        }
        TitleScreen.menuBusy = true;
        titleScreen.DisableButtons();
        itemPanel.OpenHeldItem(this);
    }

    public void Shrink()
    {
        Debug.Log("PlacedItem: shrinking, scales " + partA.transform.localScale + " " + partB.transform.localScale);
        partA.transform.localScale = Flattened(partA.transform.localScale);
        partB.transform.localScale = Flattened(partB.transform.localScale);
        Debug.Log("PlacedItem: shrunk to " + partA.transform.localScale + " " + partB.transform.localScale);
    }

    static Vector3 Flattened(Vector3 scale)
    {
        return new Vector3(scale.x, scale.y, scale.z * 0.6f);
    }

    public void SetEnlarged(bool on)
    {
        partC.transform.localScale = on ? originalScaleC * 2.0f : originalScaleC;
    }

    void OnEvent7(bool value)
    {
        Debug.Log("PlacedItem: Event7 " + value);
        if (value)
        {
            Debug.Log("PlacedItem: the handle is off");
            handle.collider.enabled = false;
        }
        else
        {
            Debug.Log("PlacedItem: the handle is on");
            handle.collider.enabled = true;
        }
    }

    public void Remove()
    {
        --progress.itemCount;
        if (state.selected)
        {
            Debug.Log("PlacedItem: the removed item was selected");
            GameObject[] tagged = GameObject.FindGameObjectsWithTag(GameNames.Tags.ListEntry);
            if (progress.itemCount > 0)
            {
                Debug.Log("PlacedItem: selecting another placed item");
                foreach (GameObject entry in tagged)
                {
                    ListItemToggle other = entry.GetComponent<ListItemToggle>();
                    if (ListItemToggle.Selectable(other, itemStore) && !other.isListEntry && !other.locked && !other.selected)
                    {
                        other.ForceSelect();
                        break;
                    }
                }
            }
            else if (progress.flagArrayTrueCount > 0)
            {
                Debug.Log("PlacedItem: selecting a list entry");
                foreach (GameObject entry in tagged)
                {
                    ListItemToggle other = entry.GetComponent<ListItemToggle>();
                    if (ListItemToggle.Selectable(other, itemStore) && !other.locked && other.isListEntry)
                    {
                        other.ForceSelect();
                        break;
                    }
                }
            }
            else
            {
                Debug.Log("PlacedItem: nothing left to select");
            }
        }
        else
        {
            Debug.Log("PlacedItem: the removed item was not selected");
        }

        itemStore.DeleteItem(gameObject);
        Debug.Log("PlacedItem: destroying item " + itemId);
        StartCoroutine(DestroyLater());
        Debug.Log("PlacedItem: item " + itemId + " removed");

        int items = progress.itemCount;
        int flags = progress.flagArrayTrueCount;
        if (items <= 0 && flags <= 1)
        {
            Debug.Log("PlacedItem: the last item is gone");
            eventHub.RaiseEvent7(true);
        }
        else if (items <= 1 && flags <= 0)
        {
            Debug.Log("PlacedItem: one item left and no entry");
            eventHub.RaiseEvent7(true);
        }
        else
        {
            Debug.Log("PlacedItem: items " + items + ", entries " + flags);
        }
        progress.RequestSave();
    }

    public IEnumerator DestroyLater()
    {
        Object.Destroy(holder);
        Object.Destroy(partB);
        if (backdrop != null && backdrop.list != null && listControl != null)
            backdrop.list.RemoveItem(listControl, false);
        yield return new WaitForSeconds(DestroyDelay);
        Object.Destroy(gameObject);
    }
}
