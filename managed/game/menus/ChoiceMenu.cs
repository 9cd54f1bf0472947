using System.Collections;
using OrrexEngine;

// The menu of the five critter choices: restores the remembered choice from
// the progress store, applies a choice to the play scene and saves it. The
// play manager hands itself over at its set-up and selects the saved one.
public class ChoiceMenu : MonoBehaviour
{
    public int[] choiceIds = { 0, 1, 2, 3, 4 };
    // Four choices open, the last locked, so both looks show.
    public static readonly bool[] Available = { true, true, true, true, false };
    public bool[] available = (bool[])Available.Clone();
    public ChoiceItem[] items = new ChoiceItem[5];
    public ProgressStore store;
    public PlayManager playManager;
    public LanguagePanel panel;
    public int currentIndex;
    public int currentId;
    public bool hasChosen;
    public bool initDone;
    public Color grey = new Color(0.545f, 0.545f, 0.545f, 1f);
    public Color clear = new Color(0.545f, 0.545f, 0.545f, 0f);

    const string SelectRoutine = "SelectLater";

    void Start()
    {
        StartCoroutine(InitLater());
    }

    IEnumerator InitLater()
    {
        yield return new WaitForSeconds(3f);
        Init();
    }

    public void Init()
    {
        choiceIds = new int[] { 0, 1, 2, 3, 4 };
        store = Find<ProgressStore>(GameNames.Objects.ProgressStore);
        panel = Find<LanguagePanel>(GameNames.Objects.LanguagePanel);
        available = (bool[])Available.Clone();
        for (int i = 0; i < choiceIds.Length; ++i)
        {
            ChoiceItem item = items != null && i < items.Length ? items[i] : null;
            if (item == null)
            {
                Debug.LogError("ChoiceMenu: no item " + i);
                continue;
            }
            if (!available[i])
                item.Disable();
            else
            {
                item.silent = true;
                item.Press();
            }
        }
        int remembered = store != null ? store.counter3 : 0;
        if (remembered < 0 || remembered >= choiceIds.Length)
        {
            Debug.LogError("ChoiceMenu: the remembered choice " + remembered + " is out of range, the first one taken");
            remembered = 0;
        }
        currentIndex = remembered;
        currentId = choiceIds[currentIndex];
        initDone = true;
    }

    static T Find<T>(string objectName) where T : Component
    {
        GameObject found = GameObject.Find(objectName);
        return found != null ? found.GetComponent<T>() : null;
    }

    public void Select(int id)
    {
        if (id == currentId && hasChosen)
            return;
        Debug.Log("ChoiceMenu: choice " + id);
        currentId = id;
        int index = System.Array.IndexOf(choiceIds, id);
        if (index < 0)
            Debug.Log("ChoiceMenu: no choice has the id " + id);
        else
        {
            currentIndex = index;
            if (store != null)
                store.counter3 = index;
        }
        if (store != null)
            store.RequestSave();
        for (int i = 0; items != null && i < items.Length; ++i)
        {
            if (items[i] != null && items[i].choiceId == id)
                items[i].Select();
        }
        CritterController[] choices = playManager != null ? playManager.critterChoices : null;
        CritterController chosen = choices != null && currentIndex < choices.Length ? choices[currentIndex] : null;
        if (chosen == null)
        {
            Debug.Log("ChoiceMenu: the critter of choice " + id + " is not there yet");
            StartCoroutine(SelectRoutine, id);
        }
        else
            playManager.SelectCritter(chosen);
        hasChosen = true;
    }

    IEnumerator SelectLater(int id)
    {
        yield return new WaitForSeconds(1f);
        // The first try already set hasChosen, which would turn the retry
        // away as the same choice again; a choice made since wins.
        if (currentId != id)
            yield break;
        hasChosen = false;
        Select(id);
    }

    public void OpenPanel()
    {
        if (panel != null)
            panel.OpenB();
        else
            Debug.Log("ChoiceMenu: no language panel to open");
    }

    public void ClosePanel()
    {
        if (panel != null)
            panel.CloseB();
        else
            Debug.Log("ChoiceMenu: no language panel to close");
    }
}
