using System.Collections;
using System.Collections.Generic;
using OrrexEngine;
using OrrexSaveData;

// Keeps the look of every placed item in a slot of its own (the file
// GameNames.Identifiers.Slot + id, one tag per value) and rebuilds the
// items of the last run from those slots at start-up. The ids and the count
// live in the progress store; slot saves and deletes go straight to the
// serializer, not through the progress store's debounced save.
public class PlacedItemStore : MonoBehaviour
{
    public GameObject itemPrefab;

    public GameEvents eventHub;
    public ProgressStore progress;
    // Indexes into itemIds of the slots the restore dropped.
    public List<int> badSlotIndexes;

    // Set once the restore (or the first run's clean-up) is over.
    public bool restoreDone;

    // Slot saves that failed wait, encoded, for the next save, the
    // application's pause or its quit; a later save of a slot goes after
    // its waiting one.
    readonly List<SaveBatch> m_Pending = new List<SaveBatch>();
    readonly List<string> m_PendingSlots = new List<string>();

    const float RestoreDelay = 1.5f;
    const float SlotDelay = 1.0f;
    const float BalanceDelay = 5.0f;
    const string CorruptRecord = ": corrupt record";
    static readonly Vector3 SpawnPosition = new Vector3(300f, 300f, -300f);

    // Waits for the progress store, which reads the saved progress first.
    IEnumerator Start()
    {
        GameObject store = GameObject.Find(GameNames.Objects.ProgressStore);
        progress = store != null ? store.GetComponent<ProgressStore>() : null;
        if (progress == null)
        {
            Debug.LogError("PlacedItemStore: no " + GameNames.Objects.ProgressStore + " found, nothing restored");
            yield break;
        }
        while (!progress.loaded)
            yield return null;
        Init();
    }

    public void Init()
    {
        GameObject store = GameObject.Find(GameNames.Objects.ProgressStore);
        progress = store != null ? store.GetComponent<ProgressStore>() : null;
        GameObject hub = GameObject.Find(GameNames.Objects.GameEvents);
        eventHub = hub != null ? hub.GetComponent<GameEvents>() : null;
        if (progress == null)
        {
            Debug.LogError("PlacedItemStore: no " + GameNames.Objects.ProgressStore + " found, nothing restored");
            return;
        }
        if (progress.fileCorrupt)
        {
            // The ids went with the progress file, the items' own slots did
            // not: they are taken back and checked as any restore checks them.
            KeepSlots();
            StartCoroutine(Restore());
        }
        else if (progress.firstRun && !progress.progressRead)
        {
            DeleteAllSlots();
            restoreDone = true;
        }
        else
        {
            StartCoroutine(Restore());
        }
        StartCoroutine(CheckBalance());
    }

    public static string SlotIdentifier(int itemId)
    {
        return GameNames.Identifiers.Slot + itemId;
    }

    // The six values in one write of the slot's file: a kill leaves the
    // slot as it was or whole.
    public void SaveItem(GameObject item, Texture2D texture)
    {
        Debug.Log("PlacedItemStore: saving an item");
        PlacedItem placed = item.GetComponent<PlacedItem>();
        string slot = SlotIdentifier(placed.itemId);
        SaveBatch batch = new SaveBatch();
        batch.Add(texture, slot + GameNames.Identifiers.SlotTexture);
        batch.Add(placed.partA.transform.localScale, slot + GameNames.Identifiers.SlotScaleA);
        batch.Add(placed.partB.transform.localScale, slot + GameNames.Identifiers.SlotScaleB);
        batch.Add(placed.partC.transform.localScale, slot + GameNames.Identifiers.SlotScaleC);
        batch.Add(placed.partA.transform.localEulerAngles, slot + GameNames.Identifiers.SlotRotation);
        batch.Add(placed.state.selected, slot + GameNames.Identifiers.SlotState);
        if (Write(slot, batch))
            Debug.Log("PlacedItemStore: saved " + slot);
    }

    public void SaveItemRotation(PlacedItem item)
    {
        string slot = SlotIdentifier(item.itemId);
        SaveBatch batch = new SaveBatch();
        batch.Add(item.partA.transform.localEulerAngles, slot + GameNames.Identifiers.SlotRotation);
        Write(slot, batch);
    }

    bool Write(string slot, SaveBatch batch)
    {
        m_Pending.Add(batch);
        m_PendingSlots.Add(slot);
        return WritePending() == 0;
    }

    // The number of saves still waiting.
    int WritePending()
    {
        while (m_Pending.Count > 0)
        {
            try
            {
                SaveData.Save(m_Pending[0]);
            }
            catch (SaveDataException failed)
            {
                Debug.LogError("PlacedItemStore: saving " + m_PendingSlots[0] +
                               " failed, it is tried again at the next save point: " + failed.Message);
                return m_Pending.Count;
            }
            m_Pending.RemoveAt(0);
            m_PendingSlots.RemoveAt(0);
        }
        return 0;
    }

    void OnApplicationPause(bool paused)
    {
        if (paused)
            WritePending();
    }

    void OnApplicationQuit()
    {
        WritePending();
    }

    public void DeleteItem(GameObject item)
    {
        PlacedItem placed = item.GetComponent<PlacedItem>();
        progress.itemIds.Remove(placed.itemId);
        string slot = SlotIdentifier(placed.itemId);
        for (int i = m_Pending.Count - 1; i >= 0; --i)
        {
            if (m_PendingSlots[i] == slot)
            {
                m_Pending.RemoveAt(i);
                m_PendingSlots.RemoveAt(i);
            }
        }
        if (SaveData.Exists(slot + GameNames.Identifiers.SlotScaleA))
            SaveData.Delete(slot);
        else
            Debug.Log("PlacedItemStore: no slot to delete for item " + placed.itemId);
    }

    public void DeleteAllSlots()
    {
        Debug.Log("PlacedItemStore: deleting every slot");
        for (int i = 0; i < progress.maxItems; ++i)
        {
            string slot = SlotIdentifier(i);
            if (SaveData.Exists(slot))
            {
                Debug.Log("PlacedItemStore: deleting " + slot);
                SaveData.Delete(slot);
            }
        }
    }

    // The slots a first run would clear become the item list again.
    void KeepSlots()
    {
        for (int i = 0; i < progress.maxItems; ++i)
        {
            if (SaveData.Exists(SlotIdentifier(i)) && progress.IsItemIdFree(i))
                progress.itemIds.Add(i);
        }
        progress.itemCount = progress.itemIds.Count;
        Debug.Log("PlacedItemStore: a new game over unreadable progress, " + progress.itemCount + " slots kept");
    }

    IEnumerator Restore()
    {
        yield return new WaitForSeconds(RestoreDelay);
        badSlotIndexes = new List<int>();
        if (progress.itemCount == 0)
        {
            Debug.Log("PlacedItemStore: no items stored");
            DeleteAllSlots();
            restoreDone = true;
            yield return null;
            yield break;
        }
        List<int> ids = progress.itemIds;
        Debug.Log("PlacedItemStore: " + progress.itemCount + " items stored");
        for (int i = 0; i < ids.Count; ++i)
            Debug.Log("PlacedItemStore: item " + i + " has id " + ids[i]);
        int restored = 0;
        if (ids.Count != progress.itemCount)
            Debug.Log("PlacedItemStore: " + ids.Count + " ids for a count of " + progress.itemCount);
        if (ids.Count == 0)
            Debug.Log("PlacedItemStore: the id list is empty");

        for (int i = 0; i < ids.Count; ++i)
        {
            string slot = SlotIdentifier(ids[i]);
            if (restored >= progress.maxItems)
            {
                Debug.Log("PlacedItemStore: " + slot + " is past the " + progress.maxItems + " items allowed");
                Drop(slot, i);
                continue;
            }
            SlotValues values;
            string unreadable;
            if (!SlotComplete(slot))
            {
                Drop(slot, i);
                continue;
            }
            if (!TryLoad(slot, out values, out unreadable))
            {
                // A slot that cannot be read goes the way of an incomplete one,
                // and the restore goes on with the next.
                Debug.LogError("PlacedItemStore: " + slot + " cannot be read, dropped: " + unreadable);
                Drop(slot, i);
                continue;
            }
            yield return new WaitForSeconds(SlotDelay);
            if (!values.Usable(slot))
            {
                Debug.Log("PlacedItemStore: " + slot + " is bad, dropped");
                Drop(slot, i);
                ++restored;
                Debug.Log("PlacedItemStore: " + restored + " slots done");
                continue;
            }
            GameObject clone = (GameObject)Object.Instantiate(itemPrefab, SpawnPosition, transform.rotation);
            // The prefab is stored inactive: loaded prefabs are live objects
            // in this engine, and an active one would run its behaviours and
            // keep its renderers in the scene.
            clone.SetActiveRecursively(true);
            yield return new WaitForSeconds(SlotDelay);
            PlacedItem item = clone.GetComponent<PlacedItem>();
            item.itemId = ids[i];
            item.partA.transform.localScale = values.scaleA;
            item.partB.transform.localScale = values.scaleB;
            item.partC.transform.localScale = values.scaleC;
            item.partA.transform.localEulerAngles = values.rotation;
            item.partB.transform.localEulerAngles = values.rotation;
            item.partC.transform.localEulerAngles = values.rotation;
            if (values.texture != null)
            {
                PhotoPicture.ShowOnPart(item.partA, values.texture);
                PhotoPicture.ShowInGarden(item.partB, values.texture);
                PhotoPicture.ShowOnPart(item.partC, values.texture);
            }
            else
            {
                item.partA.renderer.material.mainTexture = null;
                item.partB.renderer.material.mainTexture = null;
                item.partC.renderer.material.mainTexture = null;
            }
            ListItemToggle state = clone.GetComponent<ListItemToggle>();
            if (state != null)
                state.selected = values.state;
            item.Refresh(false);
            ++restored;
            Debug.Log("PlacedItemStore: restored " + slot + " (" + restored + ")");
        }

        Debug.Log("PlacedItemStore: every slot looked at");
        Debug.Log("PlacedItemStore: " + badSlotIndexes.Count + " slots dropped");
        for (int b = badSlotIndexes.Count - 1; b >= 0; --b)
        {
            int at = badSlotIndexes[b];
            Debug.Log("PlacedItemStore: removing id " + ids[at] + " at " + at);
            ids.RemoveAt(at);
        }
        Debug.Log("PlacedItemStore: ids " + Joined(ids) + ", " + ids.Count + " items");
        progress.itemCount = ids.Count;
        progress.NotifyItemsRestored();
        restoreDone = true;
        yield return null;
    }

    void Drop(string slot, int index)
    {
        badSlotIndexes.Add(index);
        if (SaveData.Exists(slot))
            SaveData.Delete(slot);
    }

    // Each of the six values present; each missing one is logged. A file
    // whose records cannot be read (the serializer hides the damaged part
    // from Exists) is one error line instead.
    static bool SlotComplete(string slot)
    {
        List<string> missing = new List<string>();
        foreach (string suffix in GameNames.Identifiers.SlotValues)
        {
            if (!SaveData.Exists(slot + suffix))
                missing.Add(slot + suffix);
        }
        if (missing.Count == 0)
            return true;
        string damage = Damage(missing[0]);
        if (damage != null)
        {
            Debug.LogError("PlacedItemStore: " + slot + " cannot be read, dropped: " + damage);
            return false;
        }
        foreach (string id in missing)
            Debug.Log("PlacedItemStore: " + id + " is missing");
        Debug.Log("PlacedItemStore: " + slot + " is incomplete, dropped");
        return false;
    }

    // The serializer's corrupt-record error for a value Exists did not see,
    // or null when the value is simply not there.
    static string Damage(string id)
    {
        try
        {
            SaveData.Load<bool>(id);
        }
        catch (SaveDataException failed)
        {
            return failed.Message.Contains(CorruptRecord) ? failed.Message : null;
        }
        return null;
    }

    static bool TryLoad(string slot, out SlotValues values, out string unreadable)
    {
        values = new SlotValues();
        unreadable = null;
        try
        {
            values.texture = SaveData.Load<Texture2D>(slot + GameNames.Identifiers.SlotTexture);
            values.scaleA = SaveData.Load<Vector3>(slot + GameNames.Identifiers.SlotScaleA);
            values.scaleB = SaveData.Load<Vector3>(slot + GameNames.Identifiers.SlotScaleB);
            values.scaleC = SaveData.Load<Vector3>(slot + GameNames.Identifiers.SlotScaleC);
            values.rotation = SaveData.Load<Vector3>(slot + GameNames.Identifiers.SlotRotation);
            values.state = SaveData.Load<bool>(slot + GameNames.Identifiers.SlotState);
            return true;
        }
        catch (SaveDataException failed)
        {
            unreadable = failed.Message;
            return false;
        }
    }

    struct SlotValues
    {
        public Texture2D texture;
        public Vector3 scaleA, scaleB, scaleC, rotation;
        public bool state;

        public bool Usable(string slot)
        {
            bool usable = true;
            if (texture == null)
            {
                Debug.Log("PlacedItemStore: " + slot + " has no texture");
                usable = false;
            }
            if (Negative(scaleA) || Negative(scaleB) || Negative(scaleC))
            {
                Debug.Log("PlacedItemStore: " + slot + " has a negative scale");
                usable = false;
            }
            return usable;
        }

        static bool Negative(Vector3 v)
        {
            return v.x < 0f || v.y < 0f || v.z < 0f;
        }
    }

    IEnumerator CheckBalance()
    {
        yield return new WaitForSeconds(BalanceDelay);
        Debug.Log("PlacedItemStore: " + progress.flagArrayTrueCount + " flags, " + progress.itemCount + " items");
        bool value = !((progress.flagArrayTrueCount >= 2 && progress.itemCount <= 0) ||
                       (progress.flagArrayTrueCount <= 0 && progress.itemCount >= 2));
        if (eventHub == null)
        {
            Debug.LogError("PlacedItemStore: no " + GameNames.Objects.GameEvents + " found to raise Event7 on");
            yield break;
        }
        eventHub.RaiseEvent7(value);
    }

    static string Joined(List<int> ids)
    {
        return string.Join(", ", ids.ConvertAll(i => i.ToString()).ToArray());
    }
}
