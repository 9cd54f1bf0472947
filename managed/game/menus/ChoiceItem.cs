using System;
using OrrexEngine;
using OrrexGuiKit;
using OrrexSpriteKit;
using Object = OrrexEngine.Object;

// One choice of the critter menu: a button, a selected and a normal look
// and its decorations. Items hear each other's selection and highlight
// through GameEvents' Event8 and Event9, which carry the item's kind.
public class ChoiceItem : MonoBehaviour
{
    public int choiceId;
    // 1 to 4 in the menu; kind 2 keeps one of two decoration sets.
    public int kind;
    // While false every operation does nothing.
    public new bool enabled = true;
    public bool pressed = true;
    // A silent press only sets the look.
    public bool silent;
    public bool variantChosen;
    public GameObject button;
    public GameObject selectedLook;
    public GameObject normalLook;
    public TextLabel[] tinted = new TextLabel[3];
    public GameObject[] variantA = new GameObject[3];
    public GameObject[] variantB = new GameObject[3];
    public GameObject[] shown;
    // Shown while selected; a ChoiceItemLink may set it.
    public GameObject extra;
    public GameObject hiddenWhenDisabled;
    // What the choice hands to the list: contentB is kind 2's on tiers 2 and 3.
    public Object contentA;
    public Object contentB;
    public ChoiceMenu menu;
    // Written by ChoiceItemLink; nothing here reads them.
    public Component linkedComponent;
    public PlayManager manager;

    public GameEvents events;
    public DeviceProfile profile;
    public GuiScrollList listTarget;
    public AudioSource clickSound;
    public ProgressStore store;
    public Color highlight = new Color(0.545f, 0.545f, 0.545f, 1f);
    public Color highlightOff = new Color(0.545f, 0.545f, 0.545f, 0f);
    public Color white = Color.white;
    public Color clearWhite = new Color(1f, 1f, 1f, 0f);

    bool m_Subscribed;

    void Awake()
    {
        SetUp();
    }

    void Start()
    {
        if (!enabled || m_Subscribed)
            return;
        GameEvents.Event8 += OnOtherSelected;
        GameEvents.Event9 += OnOtherHighlighted;
        m_Subscribed = true;
    }

    void OnDestroy()
    {
        Unsubscribe();
    }

    public void Reinit()
    {
        SetUp();
    }

    void SetUp()
    {
        events = Find<GameEvents>(GameNames.Objects.GameEvents);
        profile = Find<DeviceProfile>(GameNames.Objects.DeviceProfile);
        listTarget = Find<GuiScrollList>(GameNames.Objects.ChoiceList);
        clickSound = Find<AudioSource>(GameNames.Objects.ChoiceClick);
        store = Find<ProgressStore>(GameNames.Objects.ProgressStore);
        highlight = new Color(0.545f, 0.545f, 0.545f, 1f);
        highlightOff = new Color(0.545f, 0.545f, 0.545f, 0f);
        white = Color.white;
        clearWhite = new Color(1f, 1f, 1f, 0f);
        if (kind == 2)
            ChooseVariant(profile != null && profile.qualityTier > 1);
        else if (shown == null || shown.Length == 0)
            shown = variantA;
    }

    static T Find<T>(string objectName) where T : Component
    {
        GameObject found = GameObject.Find(objectName);
        return found != null ? found.GetComponent<T>() : null;
    }

    public void ChooseVariant(bool second)
    {
        shown = second ? variantB : variantA;
        GameObject[] other = second ? variantA : variantB;
        for (int i = 0; other != null && i < other.Length; ++i)
        {
            if (other[i] != null)
                Object.Destroy(other[i]);
        }
        variantChosen = true;
    }

    public void Select()
    {
        if (!enabled)
            return;
        Debug.Log("ChoiceItem: kind " + kind + " selected");
        if (events != null)
            events.RaiseEvent8(kind);
        SetRenderer(selectedLook, true);
        SetRenderer(normalLook, false);
        SetCollider(button, false);
        SetShown(0, true);
        SetShown(1, true);
        if (extra != null)
            extra.SetActiveRecursively(true);
        if (listTarget == null)
            return;
        if (kind == 2)
        {
            bool low = profile == null || profile.qualityTier < 2;
            Debug.Log("ChoiceItem: kind 2 hands the list its " + (low ? "first" : "second") + " content");
            listTarget.content = low ? contentA : contentB;
        }
        else
        {
            Debug.Log("ChoiceItem: kind " + kind + " hands the list its content");
            listTarget.content = contentA;
        }
    }

    public void OnOtherSelected(int otherKind)
    {
        if (otherKind == kind)
            return;
        SetRenderer(selectedLook, false);
        SetRenderer(normalLook, true);
        SetCollider(button, true);
        SetShown(0, false);
        SetShown(1, false);
        if (extra != null)
            extra.SetActiveRecursively(false);
    }

    public void Press()
    {
        if (!enabled)
            return;
        pressed = true;
        if (menu != null && menu.currentId == choiceId)
        {
            SetCollider(button, false);
            return;
        }
        SetCollider(button, true);
        if (silent)
            return;
        if (clickSound != null)
            clickSound.Play();
        if (store != null)
            store.RequestSave();
        if (menu != null)
            menu.Select(choiceId);
    }

    public void Release()
    {
        if (enabled)
            pressed = false;
    }

    public void Highlight()
    {
        if (!enabled)
            return;
        if (events != null)
            events.RaiseEvent9(kind);
        Tint(highlight);
        SetShown(2, true);
        if (menu != null)
            menu.OpenPanel();
    }

    public void OnOtherHighlighted(int otherKind)
    {
        if (otherKind == kind)
            return;
        Tint(highlightOff);
        SetShown(2, false);
    }

    public void Disable()
    {
        enabled = false;
        Unsubscribe();
        OnOtherSelected(1000);
        OnOtherHighlighted(1000);
        SetCollider(button, false);
        if (hiddenWhenDisabled != null)
            hiddenWhenDisabled.SetActiveRecursively(false);
        Collider own = collider;
        if (own != null)
            own.enabled = false;
    }

    void Unsubscribe()
    {
        if (!m_Subscribed)
            return;
        GameEvents.Event8 -= OnOtherSelected;
        GameEvents.Event9 -= OnOtherHighlighted;
        m_Subscribed = false;
    }

    void Tint(Color colour)
    {
        for (int i = 0; tinted != null && i < tinted.Length; ++i)
        {
            if (tinted[i] != null)
                tinted[i].color = colour;
        }
    }

    void SetShown(int index, bool on)
    {
        if (shown != null && index < shown.Length && shown[index] != null)
            shown[index].SetActiveRecursively(on);
    }

    static void SetRenderer(GameObject target, bool on)
    {
        Renderer renderer = target != null ? target.renderer : null;
        if (renderer != null)
            renderer.enabled = on;
    }

    static void SetCollider(GameObject target, bool on)
    {
        Collider found = target != null ? target.collider : null;
        if (found != null)
            found.enabled = on;
    }
}
