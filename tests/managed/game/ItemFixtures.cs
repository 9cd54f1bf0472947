using System;
using System.Collections.Generic;
using System.IO;
using OrrexEngine;
using OrrexSaveData;
using OrrexTesting;
using Object = OrrexEngine.Object;

namespace GameItemsTests
{
    // The ItemChecks scene: its services, the item list's three entries,
    // the store and the panel, settled past the start-up's own balance
    // check (5 s) before a test drives them.
    public static class ItemScene
    {
        public static T Named<T>(string name) where T : Component
        {
            GameObject found = GameObject.Find(name);
            Assert.IsTrue(found != null, name + " in the scene");
            return found.GetComponent<T>();
        }

        public static ProgressStore Progress { get { return Named<ProgressStore>(GameNames.Objects.ProgressStore); } }
        public static PlacedItemStore Store { get { return Named<PlacedItemStore>(GameNames.Objects.PlacedItemStore); } }
        public static ItemPanel Panel { get { return Named<ItemPanel>(GameNames.Objects.ItemPanel); } }
        public static TitleScreen Title { get { return Named<TitleScreen>(GameNames.Objects.TitleScreen); } }
        public static DeviceProfile Profile { get { return Named<DeviceProfile>(GameNames.Objects.DeviceProfile); } }

        public static ListItemToggle Entry(int i)
        {
            return Named<ListItemToggle>(i == 0 ? GameNames.Objects.FirstListEntry : "ListEntry" + i);
        }

        public static void Settle()
        {
            while (Time.time < 6f)
                NativeFixtures.PlayFrames(1);
        }

        // Settled, with no placed item and no slot left by another test.
        public static void Begin()
        {
            Settle();
            ClearPlacedItems();
            Slots.Clear();
            NativeFixtures.PlayFrames(1);
        }

        // Within a thousandth in each component: re-parenting keeps the
        // world scale, not the stored bits.
        public static void Near(Vector3 expected, Vector3 actual, string what)
        {
            Assert.IsTrue((expected - actual).magnitude < 1e-3f, what + ": expected " + expected + " but was " + actual);
        }

        public static void PlaySeconds(float seconds)
        {
            float until = Time.time + seconds;
            while (Time.time < until)
                NativeFixtures.PlayFrames(1);
        }

        // The placed items in the scene; the tag search also returns the
        // store's prefab, which is no item.
        public static List<PlacedItem> PlacedItems()
        {
            List<PlacedItem> items = new List<PlacedItem>();
            GameObject prefab = Store.itemPrefab;
            foreach (GameObject tagged in GameObject.FindGameObjectsWithTag(GameNames.Tags.ListEntry))
            {
                PlacedItem item = tagged.GetComponent<PlacedItem>();
                if (item != null && tagged != prefab)
                    items.Add(item);
            }
            return items;
        }

        public static void ClearPlacedItems()
        {
            foreach (PlacedItem item in PlacedItems())
            {
                Object.DestroyImmediate(item.holder);
                Object.DestroyImmediate(item.partB);
                Object.DestroyImmediate(item.gameObject);
            }
        }

        // A game after an earlier run: these ids, their count, every flag true.
        public static ProgressStore Stored(params int[] ids)
        {
            ProgressStore progress = Progress;
            progress.firstRun = false;
            progress.itemIds = new List<int>(ids);
            progress.itemCount = ids.Length;
            progress.maxItems = 5;
            progress.flagArray = new[] { true, true, true };
            progress.flagArrayTrueCount = 3;
            return progress;
        }
    }

    // The tests' own writer of a slot: one record per value through the
    // serializer, any of them left out, or a file of other bytes.
    public static class Slots
    {
        public static string FilePath(int id)
        {
            return Path.Combine(Application.persistentDataPath, GameNames.Identifiers.Slot + id);
        }

        public static Texture2D Picture(Color color)
        {
            Texture2D picture = new Texture2D(4, 4);
            Color[] pixels = new Color[16];
            for (int i = 0; i < pixels.Length; ++i)
                pixels[i] = color;
            picture.SetPixels(pixels);
            picture.Apply();
            return picture;
        }

        public static Vector3 ScaleA(int id) { return new Vector3(1f + id, 2f, 3f); }
        public static Vector3 ScaleB(int id) { return new Vector3(2f, 1f + id, 3f); }
        public static Vector3 ScaleC(int id) { return new Vector3(3f, 2f, 1f + id); }
        public static Vector3 Rotation(int id) { return new Vector3(0f, 0f, 10f * id); }
        public static Color Tint(int id) { return new Color(id / 10f, 1f - id / 10f, 0.5f, 1f); }

        public static void Write(int id, string leftOut = null, Vector3? scaleB = null)
        {
            string slot = GameNames.Identifiers.Slot + id;
            Put(slot, GameNames.Identifiers.SlotTexture, leftOut, Picture(Tint(id)));
            Put(slot, GameNames.Identifiers.SlotScaleA, leftOut, ScaleA(id));
            Put(slot, GameNames.Identifiers.SlotScaleB, leftOut, scaleB ?? ScaleB(id));
            Put(slot, GameNames.Identifiers.SlotScaleC, leftOut, ScaleC(id));
            Put(slot, GameNames.Identifiers.SlotRotation, leftOut, Rotation(id));
            Put(slot, GameNames.Identifiers.SlotState, leftOut, id % 2 == 1);
        }

        static void Put(string slot, string suffix, string leftOut, object value)
        {
            if (suffix != leftOut)
                SaveData.Save(value, slot + suffix);
        }

        public static void WriteBytes(int id, byte[] bytes)
        {
            File.WriteAllBytes(FilePath(id), bytes);
        }

        public static bool Exists(int id)
        {
            return File.Exists(FilePath(id));
        }

        public static void Clear()
        {
            foreach (string file in Directory.GetFiles(Application.persistentDataPath, GameNames.Identifiers.Slot + "*"))
                File.Delete(file);
        }
    }

    // Every Event7 raised while it listens.
    public sealed class Event7Recorder : IDisposable
    {
        public readonly List<bool> values = new List<bool>();

        public Event7Recorder()
        {
            GameEvents.Event7 += Heard;
        }

        void Heard(bool value)
        {
            values.Add(value);
        }

        public string Text()
        {
            return string.Join(" ", values.ConvertAll(v => v.ToString()).ToArray());
        }

        public void Dispose()
        {
            GameEvents.Event7 -= Heard;
        }
    }
}
