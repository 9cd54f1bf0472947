using System.Collections;
using System.Collections.Generic;
using OrrexEngine;
using OrrexSaveData;

// The player's saved progress: options, counters, the language and the ids
// of the placed items. Other behaviours change the fields and call
// RequestSave; requests within minSaveInterval collapse into one save, and
// nothing is saved until the intro director enables saving. Each value is
// one record of saveIdentifierPrefix + its field name.
//
// A value that cannot be read (a damaged file, a record of another type) is
// logged and takes its default, so a bad file never keeps the game from
// starting; the next save writes every value again. A file whose item
// records cannot be read at all is corrupt: one line says so, and the new
// game that follows leaves the placed items' slots alone.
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
    public bool firstRun = true;
    public int counter1;
    public int counter2;
    public bool soundOn = true;
    public int itemCount;
    public string languageCode;
    public int nextItemId;
    public List<int> itemIds;
    public bool option1;
    public bool option2;
    public bool[] flagArray;
    public bool option3;
    public int counter3;
    public bool option4;
    public bool option5;
    public int counter4;
    public int counter5;
    public bool option6;
    public bool option7;

    public bool loaded;
    // The progress file is there but its item records cannot be read: the
    // new game started over it is not a true first run.
    public bool fileCorrupt;
    public int flagArrayTrueCount;
    public float lastSaveTime;

    const string SaveLaterRoutine = "SaveLater";
    const int CandidateTries = 20;
    const int RandomIdDraws = 100;
    const int FirstRandomId = 10000;
    const int FirstScannedId = 100000;
    const string CorruptRecord = ": corrupt record";

    bool m_DirectorMissingLogged;
    bool m_CorruptSeen;
    // Whether the progress file is there: in it, a value that does not
    // read back (missing, damaged, of another type) is logged.
    bool m_FileFound;

    void Awake()
    {
        if (forceFirstRun)
            Debug.Log("ProgressStore: every start is a first run (forceFirstRun)");
        if (PlayerPrefs.GetInt(GameNames.Keys.HasRun, 0) == 0 || forceFirstRun)
        {
            Debug.Log("ProgressStore: first run");
            PlayerPrefs.SetInt(GameNames.Keys.HasRun, 1);
            PlayerPrefs.Save();
            firstRun = true;
            ResetAll();
        }
        else
        {
            Debug.Log("ProgressStore: the game has run before");
            Debug.Log("ProgressStore: loading the progress");
            firstRun = false;
            LoadAll();
        }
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

    void LoadAll()
    {
        // Without the item list (or with one that cannot be read) there is
        // no game to go on with.
        string file = saveIdentifierPrefix;
        int parameters = file.IndexOf('?');
        if (parameters >= 0)
            file = file.Substring(0, parameters);
        try
        {
            m_FileFound = SaveData.Exists(file);
        }
        catch (SaveDataException unreadable)
        {
            LogUnreadable(file, unreadable);
        }
        List<int> ids;
        SaveDataException damage;
        if (!TryLoadList("itemIds", out ids, out damage))
        {
            if (damage != null && IsCorrupt(damage))
            {
                fileCorrupt = true;
                Debug.LogError("ProgressStore: \"" + file + "\" is corrupt, starting a new game over it: " + damage.Message);
            }
            else
            {
                if (damage != null)
                    LogUnreadable(Identifier("itemIds"), damage);
                Debug.Log("ProgressStore: no item list saved, starting a new game");
            }
            firstRun = true;
            ResetAll();
            return;
        }
        Debug.Log("ProgressStore: reading the saved values");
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
        if (TryLoadFlags(out flags))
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

        int count, next;
        if (TryLoad("itemCount", out count) && TryLoad("nextItemId", out next))
        {
            itemCount = count;
            nextItemId = next;
            itemIds = ids;
            Localization.SwitchLanguage(languageCode);
            loaded = true;
            return;
        }
        Debug.Log("ProgressStore: the item counters are not saved, starting a new game");
        fileCorrupt = m_CorruptSeen;
        firstRun = true;
        ResetAll();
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
    // there, that is logged with the identifier.
    bool TryLoad<T>(string field, out T value)
    {
        value = default(T);
        string id = Identifier(field);
        try
        {
            if (!m_FileFound)
                return false;
            value = SaveData.Load<T>(id);
            return true;
        }
        catch (SaveDataException unreadable)
        {
            LogUnreadable(id, unreadable);
            return false;
        }
    }

    // The error is handed back, not logged: the caller tells a corrupt file
    // from a missing or mistyped list.
    bool TryLoadList(string field, out List<int> value, out SaveDataException damage)
    {
        value = null;
        damage = null;
        try
        {
            if (!m_FileFound)
                return false;
            value = SaveData.LoadList<int>(Identifier(field));
            return true;
        }
        catch (SaveDataException unreadable)
        {
            damage = unreadable;
            return false;
        }
    }

    static bool IsCorrupt(SaveDataException unreadable)
    {
        return unreadable.Message.Contains(CorruptRecord);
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
            return true;
        }
        catch (SaveDataException unreadable)
        {
            LogUnreadable(id, unreadable);
            return false;
        }
    }

    void LogUnreadable(string id, SaveDataException unreadable)
    {
        m_CorruptSeen |= IsCorrupt(unreadable);
        Debug.LogError("ProgressStore: cannot read \"" + id + "\", its default is used: " + unreadable.Message);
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
            SaveData.Save(firstRun, Identifier("firstRun"));
            SaveData.Save(counter1, Identifier("counter1"));
            SaveData.Save(counter2, Identifier("counter2"));
            SaveData.Save(soundOn, Identifier("soundOn"));
            SaveData.Save(itemCount, Identifier("itemCount"));
            SaveData.Save(languageCode, Identifier("languageCode"));
            SaveData.Save(nextItemId, Identifier("nextItemId"));
            SaveData.Save(itemIds, Identifier("itemIds"));
            SaveData.Save(option1, Identifier("option1"));
            SaveData.Save(option2, Identifier("option2"));
            SaveData.Save(flagArray, Identifier("flagArray"));
            SaveData.Save(option3, Identifier("option3"));
            SaveData.Save(counter3, Identifier("counter3"));
            SaveData.Save(option4, Identifier("option4"));
            SaveData.Save(option5, Identifier("option5"));
            SaveData.Save(counter4, Identifier("counter4"));
            SaveData.Save(counter5, Identifier("counter5"));
            SaveData.Save(option6, Identifier("option6"));
            SaveData.Save(option7, Identifier("option7"));
        }
        catch (SaveDataException failed)
        {
            // The file keeps what the failed write did not replace; the next
            // request tries again.
            Debug.LogError("ProgressStore: the save failed: " + failed.Message);
            return;
        }
        lastSaveTime = Time.time;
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
