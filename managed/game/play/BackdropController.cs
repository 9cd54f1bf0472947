using System.Collections;
using System.IO;
using OrrexEngine;
using OrrexGuiKit;
using OrrexNativeKit;
using OrrexSaveData;
using OrrexSpriteKit;

// Makes a new placed item from a photo: checks the room left in the item
// list, clones the item prefab, asks the photo plug-in for a picture once
// the item has placed itself, fits the item's parts to the picture, loads
// it into a texture, puts it on the parts and stores the finished item.
// Also holds the item list (its entries, set in the scene, inserted at
// start in their order) and the two parents the items hang under.
public class BackdropController : MonoBehaviour
{
    public ItemSetupPanel setupPanel;
    public PlacedItemStore itemStore;
    public string stateLabel;
    public DeviceProfile deviceProfile;
    public GameEvents eventHub;
    public ItemPanel itemPanel;
    public TitleScreen titleScreen;
    public PickerSwitch pickerSwitch;
    public GuiScrollList list;
    public GuiListItem[] entries;
    public Transform firstParent;
    public Transform secondParent;
    public ProgressStore progress;
    public KitSprite logoSprite;
    public AnimatedSprite logoAnim;
    public ListItemToggle entryState;
    public Object itemPrefab;
    public GameObject newItemObject;
    public PlacedItem currentItem;
    public Texture2D currentTexture;
    public GameObject partA;
    public GameObject partC;
    public GameObject partB;
    public string photoPath;
    public bool introHeld;
    public float aspect;
    public Vector3 turnedAngles;
    public bool pickPending;
    public bool ready = true;
    public Vector3 spawnPosition;

    // Where the loaded photo waits between its load and the parts.
    const string PhotoIdentifier = "photo.sav?tag=texture";
    const string PathPrefix = "file://";
    // [Units: picture-well heights] The widest a turned part A may be on a
    // screen of kind 1 (1.4: 45 points). The parts here are pictures a
    // scale of 1 draws 32 points tall; the original value, 0.035, made in
    // other units, drew the tall phone's photo as a one-point line.
    public const float TurnedLimit = 1.4f;

    // Awake, so the entries are listed before their toggles look for them.
    void Awake()
    {
        if (list == null || entries == null)
            return;
        foreach (GuiListItem entry in entries)
        {
            if (entry != null)
                list.InsertItem(entry, -1);
        }
    }

    void Start()
    {
        setupPanel = Found<ItemSetupPanel>(GameNames.Objects.ItemSetupPanel);
        deviceProfile = Found<DeviceProfile>(GameNames.Objects.DeviceProfile);
        eventHub = Found<GameEvents>(GameNames.Objects.GameEvents);
        progress = Found<ProgressStore>(GameNames.Objects.ProgressStore);
        itemPanel = Found<ItemPanel>(GameNames.Objects.ItemPanel);
        titleScreen = Found<TitleScreen>(GameNames.Objects.TitleScreen);
        pickerSwitch = Found<PickerSwitch>(GameNames.Objects.PickerSwitch);
        itemStore = Found<PlacedItemStore>(GameNames.Objects.PlacedItemStore);
        // The angles that face a plane part of a scene seen from above to
        // its camera; the game's parts are quads facing the view already,
        // at the picture's proportion, so a turned part keeps its rotation.
        turnedAngles = Vector3.zero;
        spawnPosition = new Vector3(300f, 300f, -300f);
        pickPending = false;
        SetUpLogo();
        StartCoroutine(Intro());
    }

    void SetUpLogo()
    {
        int kind = deviceProfile != null ? deviceProfile.screenKind : 0;
        if (kind < 0 || kind > 2)
        {
            Debug.Log("BackdropController: no logo for screen kind " + kind);
            return;
        }
        if (logoAnim != null)
        {
            logoAnim.renderer.enabled = kind != 0;
            if (kind != 0)
                logoAnim.Play(kind == 1 ? GameNames.Clips.LogoSmall : GameNames.Clips.LogoLarge);
        }
        if (logoSprite != null)
        {
            if (kind == 0)
                logoSprite.SetSize(0.27f, 0.14f);
            else if (kind == 1)
                logoSprite.SetSize(0.21f, 0.09f);
            else
                logoSprite.SetSize(0.225f, 0.11f);
        }
    }

    static T Found<T>(string objectName) where T : Component
    {
        GameObject found = GameObject.Find(objectName);
        T component = found != null ? found.GetComponent<T>() : null;
        if (component == null)
            Debug.LogError("BackdropController: no " + typeof(T).Name + " on \"" + objectName + "\"");
        return component;
    }

    void OnEnable()
    {
        NativeKit.photoChosen += OnPhotoPath;
        NativeKit.pickerShown += OnPickerShown;
        NativeKit.pickerHidden += OnPickerHidden;
    }

    void OnDisable()
    {
        NativeKit.photoChosen -= OnPhotoPath;
        NativeKit.pickerShown -= OnPickerShown;
        NativeKit.pickerHidden -= OnPickerHidden;
    }

    public void OnPhotoPath(string path)
    {
        pickPending = true;
        photoPath = path;
    }

    public void OnPickerShown()
    {
        SetListTouchable(false);
    }

    public void OnPickerHidden()
    {
        SetListTouchable(true);
    }

    void SetListTouchable(bool on)
    {
        Collider listCollider = list != null ? list.gameObject.collider : null;
        if (listCollider != null)
            listCollider.enabled = on;
    }

    public void RestartIntro()
    {
        if (introHeld)
            return;
        if (entryState != null)
            entryState.selected = true;
        StartCoroutine(Intro());
    }

    // The player's add request.
    public void AddItem()
    {
        if (TitleScreen.menuBusy)
        {
            Debug.Log("BackdropController: a menu is busy, no new item");
            return;
        }
        Debug.Log("BackdropController: adding an item");
        TitleScreen.menuBusy = true;
        titleScreen.DisableButtons();
        eventHub.RaiseEvent5();
        currentTexture = null;
        int count = progress.flagArrayTrueCount + progress.itemCount;
        if (count < progress.maxItems)
        {
            setupPanel.Open();
            StartCoroutine(CreateItem());
        }
        else
        {
            Debug.Log("BackdropController: the list is full, " + count + " of " + progress.maxItems);
            itemPanel.OpenVariant();
        }
    }

    // From the new item's Place.
    public void ApplyPicked()
    {
        StartCoroutine(ApplyingPicked());
    }

    public void FitToImage(float width, float height, bool turned)
    {
        // A game that ended while the picker was up took its new item along.
        if (currentItem == null)
        {
            Debug.Log("BackdropController: the new item is gone, the picture of " + width + " x " + height + " is not used");
            return;
        }
        if (partA == null || width <= 0f || height <= 0f)
        {
            Debug.LogError("BackdropController: no item to fit to a picture of " + width + " x " + height);
            return;
        }
        Debug.Log("BackdropController: part A " + partA.transform.localScale + ", part C " + partC.transform.localScale);
        Label("fitting");
        aspect = width / height;
        if (height / width < 1.25f && width / height > 0.8f)
        {
            Debug.Log("BackdropController: nearly square");
            currentItem.Shrink();
            turned = true;
        }
        if (!turned)
        {
            float s = currentItem.scaleZ;
            partC.transform.localScale = new Vector3(s * aspect, 1f, s);
            float za = partA.transform.localScale.z;
            partA.transform.localScale = new Vector3(za * aspect, 1f, za);
            float zb = partB.transform.localScale.z;
            partB.transform.localScale = new Vector3(zb * aspect * 0.98f, 1f, zb * 0.98f);
            Debug.Log("BackdropController: scaled by the aspect " + aspect + ": " + partA.transform.localScale + " "
                      + partB.transform.localScale + " " + partC.transform.localScale);
            Label("scaled");
        }
        else
        {
            Debug.Log("BackdropController: turning the parts");
            bool small = deviceProfile.screenKind == 1;
            float b = currentItem.scaleXY + (small ? 0.5f : 0.2f);
            partC.transform.localScale = new Vector3(b * aspect, 1f, b);
            float xa = partA.transform.localScale.x;
            Vector3 scaleA = new Vector3(xa * aspect, 1f, xa);
            if (small && scaleA.x > TurnedLimit)
            {
                Debug.Log("BackdropController: part A " + scaleA + " too wide, limited");
                scaleA = new Vector3(TurnedLimit, 1f, TurnedLimit / aspect);
            }
            partA.transform.localScale = scaleA;
            float xb = partB.transform.localScale.x;
            partB.transform.localScale = new Vector3(xb * aspect, 1f, xb);
            Label("turned scales");
            partA.transform.localEulerAngles = turnedAngles;
            partB.transform.localEulerAngles = turnedAngles;
            partC.transform.localEulerAngles = turnedAngles;
            Debug.Log("BackdropController: parts turned to " + turnedAngles);
            Label("turned");
        }
        Debug.Log("BackdropController: part A " + partA.transform.localScale + ", part C " + partC.transform.localScale);
        StartCoroutine(LoadPhoto());
    }

    public void StorePhoto(Texture2D texture)
    {
        Debug.Log("BackdropController: photo loaded, " + texture.width + " x " + texture.height);
        Debug.Log("BackdropController: saving the photo");
        SaveData.Save(texture, PhotoIdentifier);
        currentTexture = texture;
        StartCoroutine(ApplyStored());
    }

    public void PhotoFailed(string message)
    {
        NativeKit.ShowAlert("Photo", message, "OK");
        Label("photo failed: " + message);
        Debug.Log(stateLabel);
        // The alert's words are the plug-in's; the panel says it in the
        // player's language.
        setupPanel.Refuse(message);
        setupPanel.Cancel();
    }

    public void ApplyToPartA(Texture texture)
    {
        Debug.Log("BackdropController: photo on part A");
        PhotoPicture.ShowOnPart(partA, texture);
        currentTexture = texture as Texture2D;
    }

    public void ApplyToPartB(Texture texture)
    {
        Debug.Log("BackdropController: photo on part B");
        PhotoPicture.ShowInGarden(partB, texture);
    }

    public void ApplyToPartC(Texture texture)
    {
        Debug.Log("BackdropController: photo on part C");
        PhotoPicture.ShowOnPart(partC, texture);
    }

    public void LogChoice(bool choice)
    {
        Debug.Log(choice ? "BackdropController: chosen yes" : "BackdropController: chosen no");
    }

    IEnumerator Intro()
    {
        introHeld = false;
        yield return new WaitForSeconds(2.0f);
        eventHub.RaiseEvent3();
        yield return new WaitForSeconds(1.5f);
        StartCoroutine(SecondIntro());
    }

    IEnumerator SecondIntro()
    {
        yield return new WaitForSeconds(3.0f);
        if (progress.itemCount > 1)
            eventHub.RaiseEvent7(false);
    }

    IEnumerator Ready()
    {
        yield return new WaitForSeconds(2.0f);
        ready = true;
    }

    IEnumerator CreateItem()
    {
        newItemObject = null;
        yield return new WaitForSeconds(0.5f);
        newItemObject = Object.Instantiate(itemPrefab, spawnPosition, transform.rotation) as GameObject;
        // The prefab is stored inactive (see PlacedItemStore).
        if (newItemObject != null)
            newItemObject.SetActiveRecursively(true);
        ++progress.itemCount;
        progress.RequestSave();
        StartCoroutine(Attach());
    }

    IEnumerator Attach()
    {
        yield return new WaitForSeconds(0.5f);
        if (newItemObject != null)
        {
            currentItem = newItemObject.GetComponent<PlacedItem>();
            currentItem.itemId = progress.AddNewItemId();
            setupPanel.item = currentItem;
            progress.RequestSave();
            currentItem.Refresh(true);
        }
        else
        {
            Debug.Log("BackdropController: the new item is not there yet");
            StartCoroutine(Attach());
        }
    }

    IEnumerator ApplyingPicked()
    {
        Debug.Log("BackdropController: applying the pick");
        Label("apply picked");
        partA = currentItem.partA;
        partC = currentItem.partC;
        partB = currentItem.partB;
        if (!string.IsNullOrEmpty(photoPath) && File.Exists(photoPath))
        {
            Debug.Log("BackdropController: clearing the last photo");
            Label("last photo cleared");
            partA.renderer.material.mainTexture = null;
            partC.renderer.material.mainTexture = null;
            partB.renderer.material.mainTexture = null;
            DeleteLastPhoto();
        }
        yield return new WaitForSeconds(1.0f);
        Resources.UnloadUnusedAssets();
        Label("assets unloaded");
        yield return new WaitForSeconds(1.0f);
        Label("picking");
        pickPending = false;
        if (pickerSwitch == null || !pickerSwitch.fixedSize)
        {
            float factor = progress.option5 && deviceProfile.qualityTier == 1 ? 1.0f : progress.photoScale;
            Debug.Log("BackdropController: photo size factor " + factor + " for the picker");
            NativeKit.PromptForPhoto(factor, NativeKit.SavedPhotosAlbum);
            yield break;
        }
        Debug.Log("BackdropController: no picker, a fixed size");
        FitToImage(480f, 640f, false);
        StartCoroutine(Finish());
        yield return new WaitForSeconds(2.0f);
        setupPanel.Close();
    }

    // The path comes through the plug-in's message queue: only a file in
    // the plug-in's own folder is ever deleted, reached through no link.
    void DeleteLastPhoto()
    {
        string folder = Path.GetFullPath(NativeKit.photoFolder);
        string file = Path.GetFullPath(photoPath);
        if (!file.StartsWith(folder + Path.DirectorySeparatorChar, System.StringComparison.Ordinal) || Linked(folder, file))
        {
            Debug.LogWarning("BackdropController: " + photoPath + " is not in " + NativeKit.photoFolder + "; not deleted");
            return;
        }
        try
        {
            File.Delete(file);
        }
        catch (IOException e)
        {
            Debug.LogError("BackdropController: cannot delete " + file + ": " + e.Message);
        }
    }

    // Whether the folder or any step from it down to the file is a
    // symbolic link (which could lead out of the folder).
    static bool Linked(string folder, string file)
    {
        for (string at = file; at != null && at.Length >= folder.Length; at = Path.GetDirectoryName(at))
        {
            if ((File.GetAttributes(at) & FileAttributes.ReparsePoint) != 0)
                return true;
        }
        return false;
    }

    IEnumerator LoadPhoto()
    {
        Debug.Log("BackdropController: loading the photo");
        yield return StartCoroutine(NativeKit.LoadTexture(PathPrefix + photoPath, StorePhoto, PhotoFailed));
        Debug.Log("BackdropController: photo load ended");
    }

    IEnumerator ApplyStored()
    {
        Label("applying the photo");
        yield return new WaitForSeconds(1.0f);
        Texture2D stored = null;
        try
        {
            stored = SaveData.Load<Texture2D>(PhotoIdentifier);
        }
        catch (SaveDataException unreadable)
        {
            Debug.LogError("BackdropController: the saved photo cannot be read, the loaded one is used: "
                           + unreadable.Message);
        }
        Debug.Log("BackdropController: stored photo " + (stored != null ? "loaded" : "missing"));
        if (stored == null)
            stored = currentTexture;
        Label("photo stored");
        yield return new WaitForSeconds(2.0f);
        ApplyToPartA(stored);
        yield return new WaitForSeconds(1.0f);
        ApplyToPartB(stored);
        yield return new WaitForSeconds(1.0f);
        ApplyToPartC(stored);
        yield return new WaitForSeconds(1.0f);
        StartCoroutine(Finish());
    }

    IEnumerator Finish()
    {
        currentItem.ShowParts();
        newItemObject.GetComponent<ListItemToggle>().ForceSelect();
        itemStore.SaveItem(newItemObject, currentTexture);
        pickPending = false;
        Label("finished");
        Debug.Log("BackdropController: finished, part A " + partA.transform.localScale.x + " "
                  + partA.transform.localScale.x);
        Debug.Log("BackdropController: the new item is stored");
        yield return new WaitForSeconds(2.0f);
    }

    void Label(string label)
    {
        stateLabel = label;
    }
}
