using System.Collections;
using System.Collections.Generic;
using OrrexEngine;
using OrrexSaveData;

// The player's saved progress: options, counters, the language and the ids
// of the placed items. Other behaviours change the fields and call
// RequestSave; requests within minSaveInterval collapse into one save, and
// nothing is saved until the intro director enables saving. Each value is
// one record of saveIdentifierPrefix + its field name, and a save writes
// all of them in one crash-safe replacement of the file: a kill leaves the
// old file or the new one, never a mix.
//
// The saved progress, not the run-before preference alone, says whether
// the game has run: a progress file that is there is read even when the
// preferences were lost or damaged. A value that cannot be read (a damaged
// record, one of another type, one missing) is logged and takes its
// default, and the records after it still read; itemCount takes the item
// list's length. Only a file of which nothing reads is corrupt: one line
// says so, and the new game that follows leaves the placed items' slots
// alone. A save that fails (a full disk, a folder that refuses the write)
// is logged and tried again at the next request, when the application
// pauses and when it quits.
public class ProgressStore : MonoBehaviour
{
    // Settings, set in the scene.
    public string saveIdentifierPrefix;
    public IntroDirector director;
    public bool forceFirstRun;
    public int maxItems = 5;
    public float photoScale = 0.5f;
    public float minSaveInterval = 3.0f;

    // The stored values, in the order of a save; the start-up sets them
    // all (defaults or what was saved).
    // The counterN and optionN names are the save records' tags. The
    // switches are the options page's, numbered from 1.
    public bool firstRun = true;
    // The critters in a game: the main one and counter1 - 1 extras.
    public int counter1;
    // The critters' appear delay in seconds.
    public int counter2;
    public bool soundOn = true;
    public int itemCount;
    public string languageCode;
    public int nextItemId;
    public List<int> itemIds;
    // The creature is shown (switch 1).
    public bool option1;
    // The critters wait for the first touch on the touch target (switch 3,
    // shown on while clear).
    public bool option2;
    public bool[] flagArray;
    // The crowd's critters take random looks rather than the chosen one
    // (switch 5).
    public bool option3;
    // The choice menu's last choice, an index into its choices.
    public int counter3;
    // Loud voices: the critters' louder calls, grunts and cries, and the
    // louder ambient voice (switch 2).
    public bool option4;
    // On a quality-tier-1 device the photo is picked at full size rather
    // than at photoScale (switch 6, shown on while clear).
    public bool option5;
    // The critters' size index, 0 to 6.
    public int counter4;
    // The creature's size index, 0 to 6.
    public int counter5;
    // Switch 6 has opened panel A; saved, but read back false.
    public bool option6;
    // The critter size slider's largest step has opened panel B; saved, but
    // read back false.
    public bool option7;

    public bool loaded;
    // The values came from the progress file (at least one of them), not
    // from a new game.
    public bool progressRead;
    // The progress file is there but its item list cannot be read (or
    // nothing of it can): the placed items' slots are taken back rather
    // than cleared.
    public bool fileCorrupt;
    public int flagArrayTrueCount;
    public float lastSaveTime;
    // The last save failed and waits for the next save point.
    public bool savePending;

    const string SaveLaterRoutine = "SaveLater";
    const int CandidateTries = 20;
    const int RandomIdDraws = 100;
    const int FirstRandomId = 10000;
    const int FirstScannedId = 100000;

    bool m_DirectorMissingLogged;
    // Whether the progress file is there: in it, a value that does not
    // read back (missing, damaged, of another type) is logged.
    bool m_FileFound;
    int m_ValuesRead;
    string m_FirstFault;
    // Held until the load knows whether anything read: a file of which
    // nothing reads gets one line instead.
    readonly List<string> m_Unreadable = new List<string>();

    void Awake()
    {
        RemoveLeftovers();
        if (forceFirstRun)
            Debug.Log("ProgressStore: every start is a first run (forceFirstRun)");
        bool hasRun = PlayerPrefs.GetInt(GameNames.Keys.HasRun, 0) != 0;
        if (forceFirstRun || (!hasRun && !ProgressFileThere()))
        {
            Debug.Log("ProgressStore: first run");
            PlayerPrefs.SetInt(GameNames.Keys.HasRun, 1);
            PlayerPrefs.Save();
            firstRun = true;
            ResetAll();
            return;
        }
        if (!hasRun)
        {
            // The preferences were lost or damaged; the progress was not.
            Debug.Log("ProgressStore: the preferences hold no earlier run, but the saved progress is there");
            PlayerPrefs.SetInt(GameNames.Keys.HasRun, 1);
            PlayerPrefs.Save();
        }
        Debug.Log("ProgressStore: the game has run before");
        Debug.Log("ProgressStore: loading the progress");
        firstRun = false;
        LoadAll();
    }

    // The defaults of a new game, saved (once saving is enabled); only
    // while firstRun is set.
    public void ResetAll()
    {
        if (!firstRun)
        {
            Debug.Log("ProgressStore: not a first run, nothing reset");
            return;
        }
        flagArray = new bool[] { true, true, true };
        flagArrayTrueCount = 3;
        counter1 = 1;
        counter2 = 10;
        soundOn = true;
        itemCount = 0;
        option1 = true;
        option2 = false;
        option3 = true;
        option4 = true;
        option5 = false;
        counter4 = 3;
        counter5 = 3;
        option6 = false;
        option7 = false;
        counter3 = 0;
        languageCode = Localization.GetCurrentLanguage().ToString();
        nextItemId = 0;
        itemIds = new List<int>();
        RequestSave();
        loaded = true;
    }

    // The file of the progress, without the record's parameters.
    string FileIdentifier()
    {
        string file = saveIdentifierPrefix;
        int parameters = file.IndexOf('?');
        return parameters >= 0 ? file.Substring(0, parameters) : file;
    }

    // Temporaries of saves that a kill or a crash cut short.
    void RemoveLeftovers()
    {
        try
        {
            SaveData.RemoveLeftovers(FileIdentifier());
        }
        catch (SaveDataException failed)
        {
            Debug.LogError("ProgressStore: " + failed.Message);
        }
    }

    bool ProgressFileThere()
    {
        try
        {
            m_FileFound = SaveData.Exists(FileIdentifier());
        }
        catch (SaveDataException unreadable)
        {
            Debug.LogError("ProgressStore: cannot read \"" + FileIdentifier() + "\": " + unreadable.Message);
        }
        return m_FileFound;
    }

    void LoadAll()
    {
        ProgressFileThere();
        List<int> ids;
        bool idsRead = TryLoadList("itemIds", out ids);
        firstRun = LoadOr("firstRun", true);
        counter1 = LoadOr("counter1", 1);
        counter2 = LoadOr("counter2", 10);
        soundOn = LoadOr("soundOn", true);
        languageCode = LoadOr("languageCode", Localization.GetCurrentLanguage().ToString());
        option1 = LoadOr("option1", true);
        option2 = LoadOr("option2", false);
        option3 = LoadOr("option3", true);
        option4 = LoadOr("option4", true);
        counter4 = LoadOr("counter4", 3);
        counter5 = LoadOr("counter5", 3);
        option5 = LoadOr("option5", false);
        counter3 = LoadOr("counter3", 0);
        option6 = false;
        option7 = false;
        bool[] flags;
        bool flagsRead = TryLoadFlags(out flags);
        int count, next;
        bool countRead = TryLoad("itemCount", out count);
        bool nextRead = TryLoad("nextItemId", out next);

        if (m_ValuesRead == 0)
        {
            if (m_FileFound)
            {
                fileCorrupt = true;
                Debug.LogError("ProgressStore: \"" + FileIdentifier() + "\" is corrupt, starting a new game over it" +
                               (m_FirstFault != null ? ": " + m_FirstFault : ""));
            }
            else
            {
                Debug.Log("ProgressStore: no progress saved, starting a new game");
            }
            firstRun = true;
            ResetAll();
            return;
        }
        Debug.Log("ProgressStore: reading the saved values");
        foreach (string unreadable in m_Unreadable)
            Debug.LogError(unreadable);

        if (flagsRead)
        {
            flagArray = flags;
            flagArrayTrueCount = 0;
            foreach (bool flag in flagArray)
            {
                if (flag)
                    ++flagArrayTrueCount;
            }
        }
        else
        {
            flagArray = new bool[] { true, true, true };
            flagArrayTrueCount = 3;
        }
        itemIds = idsRead ? ids : new List<int>();
        // Without the list the slots are still there: they are taken back.
        fileCorrupt = !idsRead;
        itemCount = count;
        if (!countRead)
        {
            itemCount = itemIds.Count;
            Debug.Log("ProgressStore: the item count is the item list's length, " + itemCount);
        }
        nextItemId = nextRead ? next : 0;
        progressRead = true;
        Localization.SwitchLanguage(languageCode);
        loaded = true;
    }

    string Identifier(string field)
    {
        return saveIdentifierPrefix + field;
    }

    T LoadOr<T>(string field, T fallback)
    {
        T value;
        return TryLoad(field, out value) ? value : fallback;
    }

    // False when the value is missing or cannot be read; in a file that is
    // there, that is noted with the identifier.
    bool TryLoad<T>(string field, out T value)
    {
        value = default(T);
        string id = Identifier(field);
        try
        {
            if (!m_FileFound)
                return false;
            value = SaveData.Load<T>(id);
            ++m_ValuesRead;
            return true;
        }
        catch (SaveDataException unreadable)
        {
            NoteUnreadable(id, unreadable);
            return false;
        }
    }

    bool TryLoadList(string field, out List<int> value)
    {
        value = null;
        string id = Identifier(field);
        try
        {
            if (!m_FileFound)
                return false;
            value = SaveData.LoadList<int>(id);
            ++m_ValuesRead;
            return true;
        }
        catch (SaveDataException unreadable)
        {
            NoteUnreadable(id, unreadable);
            return false;
        }
    }

    bool TryLoadFlags(out bool[] value)
    {
        value = null;
        string id = Identifier("flagArray");
        try
        {
            if (!m_FileFound)
                return false;
            value = SaveData.LoadArray<bool>(id);
            ++m_ValuesRead;
            return true;
        }
        catch (SaveDataException unreadable)
        {
            NoteUnreadable(id, unreadable);
            return false;
        }
    }

    void NoteUnreadable(string id, SaveDataException unreadable)
    {
        if (m_FirstFault == null)
            m_FirstFault = unreadable.Message;
        m_Unreadable.Add("ProgressStore: cannot read \"" + id + "\", its default is used: " + unreadable.Message);
    }

    // Asks for a save minSaveInterval seconds from now; a later request
    // moves it on. Ignored while saving is not enabled.
    public void RequestSave()
    {
        if (director == null)
        {
            if (!m_DirectorMissingLogged)
                Debug.LogError("ProgressStore: no intro director set, so saving stays off");
            m_DirectorMissingLogged = true;
            return;
        }
        if (!director.saveEnabled)
            return;
        StopCoroutine(SaveLaterRoutine);
        StartCoroutine(SaveLaterRoutine);
    }

    IEnumerator SaveLater()
    {
        yield return new WaitForSeconds(minSaveInterval);
        SaveTick();
    }

    void SaveTick()
    {
        StopCoroutine(SaveLaterRoutine);
        if (Time.time - lastSaveTime <= minSaveInterval)
            StartCoroutine(SaveLaterRoutine);
        else
            SaveAll();
    }

    void SaveAll()
    {
        Debug.Log("ProgressStore: saving the progress (" + saveIdentifierPrefix + ")");
        try
        {
            SaveBatch batch = new SaveBatch();
            batch.Add(firstRun, Identifier("firstRun"));
            batch.Add(counter1, Identifier("counter1"));
            batch.Add(counter2, Identifier("counter2"));
            batch.Add(soundOn, Identifier("soundOn"));
            batch.Add(itemCount, Identifier("itemCount"));
            batch.Add(languageCode, Identifier("languageCode"));
            batch.Add(nextItemId, Identifier("nextItemId"));
            batch.Add(itemIds, Identifier("itemIds"));
            batch.Add(option1, Identifier("option1"));
            batch.Add(option2, Identifier("option2"));
            batch.Add(flagArray, Identifier("flagArray"));
            batch.Add(option3, Identifier("option3"));
            batch.Add(counter3, Identifier("counter3"));
            batch.Add(option4, Identifier("option4"));
            batch.Add(option5, Identifier("option5"));
            batch.Add(counter4, Identifier("counter4"));
            batch.Add(counter5, Identifier("counter5"));
            batch.Add(option6, Identifier("option6"));
            batch.Add(option7, Identifier("option7"));
            SaveData.Save(batch);
        }
        catch (SaveDataException failed)
        {
            // The file stays as it was.
            savePending = true;
            Debug.LogError("ProgressStore: the save failed, it is tried again at the next save point: " +
                           failed.Message);
            return;
        }
        savePending = false;
        lastSaveTime = Time.time;
    }

    // Save points of a save that failed: the application leaving the
    // foreground, and quitting.
    void OnApplicationPause(bool paused)
    {
        if (paused && savePending)
            SaveAll();
    }

    void OnApplicationQuit()
    {
        if (savePending)
            SaveAll();
    }

    // Reserves a free item id and adds it to itemIds.
    public int AddNewItemId()
    {
        int id = NextFreeItemId();
        itemIds.Add(id);
        return id;
    }

    // nextItemId or the first free id of the 20 after it; past those, a
    // free random id from 10000 to 99999, or failing that the first free id
    // from 100000 up (a taken id would make two items share one slot).
    public int NextFreeItemId()
    {
        int candidate = nextItemId;
        for (int i = 0; i < CandidateTries; ++i, ++candidate)
        {
            if (IsItemIdFree(candidate))
            {
                nextItemId = candidate + 1;
                Debug.Log("ProgressStore: new item id " + candidate);
                return candidate;
            }
            Debug.Log("ProgressStore: item id " + candidate + " is taken");
        }
        for (int i = 0; i < RandomIdDraws; ++i)
        {
            int drawn = Random.Range(FirstRandomId, FirstScannedId);
            if (IsItemIdFree(drawn))
            {
                Debug.Log("ProgressStore: new item id " + drawn + " (drawn)");
                return drawn;
            }
        }
        int scanned = FirstScannedId;
        while (!IsItemIdFree(scanned))
            ++scanned;
        Debug.Log("ProgressStore: new item id " + scanned + " (scanned)");
        return scanned;
    }

    public bool IsItemIdFree(int candidate)
    {
        foreach (int id in itemIds)
        {
            if (id == candidate)
                return false;
        }
        return true;
    }

    // After the placed items are rebuilt: tells the event hub's listeners.
    public void NotifyItemsRestored()
    {
        Debug.Log("ProgressStore: the placed items are restored");
        GameObject hub = GameObject.Find(GameNames.Objects.GameEvents);
        GameEvents events = hub != null ? hub.GetComponent<GameEvents>() : null;
        if (events == null)
        {
            Debug.LogError("ProgressStore: no " + GameNames.Objects.GameEvents + " object to tell");
            return;
        }
        events.RaiseEvent3();
    }
}
