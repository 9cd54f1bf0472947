using System.Collections;
using OrrexEngine;
using OrrexSpriteKit;

// Sorts the device once at start, from the screen's aspect, its width and
// the device generation, into a screen kind (0 tablet-like, 1 tall, 2
// classic phone) and a quality tier (1 strongest to 3), applies the tier's
// quality level and the progress store's item budget and photo scale, and
// later, when the title asks, moves the title's objects into place for the
// screen kind.
public class DeviceProfile : MonoBehaviour
{
    public ProgressStore progress;
    public int qualityTier = 3;
    public bool smallScreen;
    public int screenKind;
    public bool oldDevice;
    public int qualityIndexTier2;
    public int qualityIndexTier1;
    public int qualityIndexTier3;
    public int itemBudget = 6;
    public int budgetLow = 4;
    public int budgetMid = 5;
    public int budgetHigh = 7;
    public bool ready;

    const float LayoutPoll = 1.5f;

    void Start()
    {
        GameObject store = GameObject.Find(GameNames.Objects.ProgressStore);
        progress = store != null ? store.GetComponent<ProgressStore>() : null;
        if (progress == null)
            Debug.LogError("DeviceProfile: no " + GameNames.Objects.ProgressStore + " found, its item budget is left");
        Classify();
    }

    public int GetScreenKind()
    {
        return screenKind;
    }

    void Classify()
    {
        int width = Screen.width;
        int height = Screen.height;
        int generation = (int)iPhone.generation;
        float aspect = (float)width / (float)height;
        Debug.Log("DeviceProfile: screen " + width + " x " + height + ", aspect " + aspect);
        // Float literals: 600 / 1000 and 700 / 1000 land exactly on them.
        if (aspect >= 0.7f)
        {
            Debug.Log("DeviceProfile: a wide screen");
            screenKind = 0;
            if (generation == 7 || generation == 10 || generation == 15)
            {
                SetProgressBudget(budgetMid, 0.3f);
                itemBudget = 4;
                Debug.Log("DeviceProfile: a first-generation tablet");
                qualityTier = 3;
            }
            else if (width < 1031)
            {
                smallScreen = true;
                SetProgressBudget(budgetHigh, 0.8f);
                qualityTier = 1;
            }
            else
            {
                Debug.Log("DeviceProfile: a high-resolution tablet");
                itemBudget = generation == 12 ? 5 : 6;
                SetProgressBudget(budgetHigh, 0.8f);
                qualityTier = 1;
            }
        }
        else if (aspect > 0.6f)
        {
            Debug.Log("DeviceProfile: a classic phone screen");
            screenKind = 2;
            if (IsOldPhone(generation))
            {
                SetProgressBudget(budgetLow, 0.3f);
                itemBudget = 4;
                Debug.Log("DeviceProfile: an old phone");
                qualityTier = 3;
                oldDevice = true;
            }
            else
            {
                itemBudget = generation == 8 ? 4 : 5;
                SetProgressBudget(budgetMid, 0.4f);
                Debug.Log("DeviceProfile: a newer phone");
                qualityTier = 2;
            }
        }
        else
        {
            Debug.Log("DeviceProfile: a tall screen");
            screenKind = 1;
            itemBudget = 6;
            SetProgressBudget(budgetHigh, 0.8f);
            Debug.Log("DeviceProfile: a tall phone");
            qualityTier = 1;
        }
        ApplyQuality();
        ready = true;
    }

    static bool IsOldPhone(int generation)
    {
        return generation == 1 || generation == 2 || generation == 3 || generation == 4 || generation == 5 ||
               generation == 6 || generation == 9;
    }

    void SetProgressBudget(int items, float scale)
    {
        if (progress == null)
            return;
        progress.maxItems = items;
        progress.photoScale = scale;
    }

    void ApplyQuality()
    {
        string[] names = QualitySettings.names;
        int index;
        if (qualityTier == 3)
            index = qualityIndexTier3 = QualityIndex(names, GameNames.Quality.Tier3);
        else if (qualityTier == 2)
            index = qualityIndexTier2 = QualityIndex(names, GameNames.Quality.Tier2);
        else
            index = qualityIndexTier1 = QualityIndex(names, GameNames.Quality.Tier1);
        QualitySettings.SetQualityLevel(index);
        Debug.Log("DeviceProfile: quality tier " + qualityTier + ", level " + index);
    }

    // The index of the last level of that name, 0 when none has it.
    public static int QualityIndex(string[] names, string name)
    {
        int found = 0;
        for (int i = 0; names != null && i < names.Length; ++i)
        {
            if (names[i] == name)
                found = i;
        }
        return found;
    }

    // Moves the title's objects into place once the title is there.
    public void StartLayout()
    {
        StartCoroutine(Layout());
    }

    public void Nudge(GameObject target, Vector3 offset)
    {
        if (target == null)
        {
            Debug.LogError("DeviceProfile: nothing to move by " + offset);
            return;
        }
        Transform moved = target.transform;
        moved.localPosition = moved.localPosition + offset;
    }

    IEnumerator Layout()
    {
        yield return new WaitForSeconds(LayoutPoll);
        GameObject titleObject = GameObject.Find(GameNames.Objects.TitleScreen);
        if (titleObject == null)
        {
            StartCoroutine(Layout());
            yield break;
        }
        // The two pushed-back objects are taken by their transforms: only
        // their objects are moved.
        Transform backA = FindComponent<Transform>(GameNames.Objects.LayoutBackA);
        Transform backB = FindComponent<Transform>(GameNames.Objects.LayoutBackB);
        TitleScreen title = titleObject.GetComponent<TitleScreen>();
        if (title == null)
        {
            Debug.LogError("DeviceProfile: the " + GameNames.Objects.TitleScreen + " object has no TitleScreen");
            yield break;
        }
        if (screenKind == 1)
            LayoutTall(title, backA, backB);
        else if (screenKind == 2)
            SetLocalY(GameObject.Find(GameNames.Objects.LayoutDropA), -0.47f, false);
        else
            LayoutWide(title);
    }

    void LayoutTall(TitleScreen title, Transform backA, Transform backB)
    {
        Vector3 back = new Vector3(0f, 0f, -0.1f);
        Nudge(backA != null ? backA.gameObject : null, back);
        Nudge(backB != null ? backB.gameObject : null, back);
        Vector3 raise = new Vector3(0f, 100f, 0f);
        Nudge(GameObject.Find(GameNames.Objects.LayoutRaiseA), raise);
        Nudge(GameObject.Find(GameNames.Objects.LayoutRaiseB), raise);
        Nudge(GameObject.Find(GameNames.Objects.LayoutRaiseC), raise);
        Nudge(GameObject.Find(GameNames.Objects.LayoutRaiseD), raise);
        Nudge(GameObject.Find(GameNames.Objects.LayoutRaiseE), raise);
        Nudge(GameObject.Find(GameNames.Objects.LayoutRaiseF), raise);
        if (title.firstRunItems != null)
        {
            foreach (GameObject item in title.firstRunItems)
                Nudge(item, new Vector3(0f, 0.095f, 0f));
        }
        Nudge(GameObject.Find(GameNames.Objects.LayoutTuneA), new Vector3(0f, -0.08f, -0.03f));
        Nudge(GameObject.Find(GameNames.Objects.LayoutTuneB), new Vector3(0f, -0.15f, 0f));
        Nudge(GameObject.Find(GameNames.Objects.LayoutTuneC), new Vector3(0f, 0.091f, 0f));
        Nudge(GameObject.Find(GameNames.Objects.LayoutTuneD), new Vector3(-0.03f, 0f, 0f));
        Nudge(GameObject.Find(GameNames.Objects.LayoutTuneE), new Vector3(0.03f, 0f, 0f));
        if (title.titlePanel != null)
            title.titlePanel.transform.localPosition = new Vector3(327.35211f, 347.0f, 0.1582222f);
        else
            Debug.LogError("DeviceProfile: the title screen has no title panel to place");
    }

    void LayoutWide(TitleScreen title)
    {
        KitSprite button = title.firstButton != null ? title.firstButton.GetComponent<KitSprite>() : null;
        if (button != null)
            button.scale = new Vector3(0.38f, 0.38f, 0.38f);
        else
            Debug.LogError("DeviceProfile: the title screen's first button has no sprite to scale");
        if (title.firstRunObject != null)
            title.firstRunObject.transform.localScale = new Vector3(0.1f, 0.1f, 0.1f);
        else
            Debug.LogError("DeviceProfile: the title screen has no first-run object to scale");
        SetLocalY(GameObject.Find(GameNames.Objects.LayoutDropA), -0.45f, true);
        SetLocalY(GameObject.Find(GameNames.Objects.LayoutDropB), -0.4f, true);
    }

    static void SetLocalY(GameObject target, float y, bool required)
    {
        if (target == null)
        {
            if (required)
                Debug.LogError("DeviceProfile: nothing to lower to " + y);
            return;
        }
        Vector3 position = target.transform.localPosition;
        position.y = y;
        target.transform.localPosition = position;
    }

    static T FindComponent<T>(string name) where T : Component
    {
        GameObject found = GameObject.Find(name);
        T component = found != null ? found.GetComponent<T>() : null;
        if (component == null)
            Debug.LogError("DeviceProfile: no " + name + " to move");
        return component;
    }
}
