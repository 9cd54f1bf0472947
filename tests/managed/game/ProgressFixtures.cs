using System;
using System.Collections.Generic;
using System.IO;
using System.Text;
using OrrexEngine;
using OrrexTesting;
using Object = OrrexEngine.Object;

namespace GameProgressTests
{
    // A progress store of one test's own: its file in a folder of its own
    // under the documents folder, its own intro director, started as after
    // a first run or as after an earlier one.
    public sealed class StoreFixture : IDisposable
    {
        static int s_Count;
        public readonly string folder;
        public readonly GameObject root;
        public readonly IntroDirector director;
        public ProgressStore store;

        public StoreFixture(bool saveEnabled)
        {
            // lastSaveTime starts at 0, so a store's first save waits until
            // game time is past minSaveInterval: start the tests later.
            while (Time.time < 4f)
                NativeFixtures.PlayFrames(1);
            folder = "ProgressTests/" + (++s_Count);
            if (Directory.Exists(FullFolder))
                Directory.Delete(FullFolder, true);
            root = new GameObject("StoreFixture" + s_Count);
            director = root.AddComponent<IntroDirector>();
            director.saveEnabled = saveEnabled;
        }

        public string FullFolder
        {
            get { return Path.Combine(Application.persistentDataPath, folder); }
        }

        public string FilePath
        {
            get { return Path.Combine(FullFolder, "progress.sav"); }
        }

        // The log line of one save of this store.
        public string Saving
        {
            get { return "ProgressStore: saving the progress (" + Prefix + ")"; }
        }

        public string Prefix
        {
            get { return folder + "/" + GameNames.Identifiers.Progress; }
        }

        // Awake runs when the object turns active, after the settings are in.
        public ProgressStore Start(bool hasRun)
        {
            PlayerPrefs.SetInt(GameNames.Keys.HasRun, hasRun ? 1 : 0);
            GameObject holder = new GameObject("Store");
            holder.active = false;
            holder.transform.parent = root.transform;
            store = holder.AddComponent<ProgressStore>();
            store.saveIdentifierPrefix = Prefix;
            store.director = director;
            holder.active = true;
            return store;
        }

        public void Put(byte[] bytes)
        {
            Directory.CreateDirectory(FullFolder);
            File.WriteAllBytes(FilePath, bytes);
        }

        public void Dispose()
        {
            Object.DestroyImmediate(root);
            if (Directory.Exists(FullFolder))
                Directory.Delete(FullFolder, true);
        }
    }

    // The test's own reading of a progress file: the records in file order,
    // each tag with its payload.
    public static class ProgressFile
    {
        public static List<KeyValuePair<string, byte[]>> Records(byte[] file)
        {
            List<KeyValuePair<string, byte[]>> records = new List<KeyValuePair<string, byte[]>>();
            int at = 0;
            while (at < file.Length)
            {
                Assert.AreEqual((byte)0x7E, file[at++], "record marker");
                int tagLength = 0;
                for (int shift = 0;; shift += 7)
                {
                    byte b = file[at++];
                    tagLength |= (b & 0x7F) << shift;
                    if ((b & 0x80) == 0)
                        break;
                }
                string tag = Encoding.UTF8.GetString(file, at, tagLength);
                at += tagLength;
                int length = BitConverter.ToInt32(file, at);
                at += 4;
                byte[] payload = new byte[length];
                Array.Copy(file, at, payload, 0, length);
                at += length;
                records.Add(new KeyValuePair<string, byte[]>(tag, payload));
            }
            return records;
        }

        public static string Tags(byte[] file)
        {
            List<string> tags = new List<string>();
            foreach (KeyValuePair<string, byte[]> record in Records(file))
                tags.Add(record.Key);
            return string.Join(" ", tags.ToArray());
        }

        public static string Payload(byte[] file, string tag)
        {
            foreach (KeyValuePair<string, byte[]> record in Records(file))
            {
                if (record.Key == tag)
                    return Hex(record.Value);
            }
            return null;
        }

        public static string Hex(byte[] bytes)
        {
            StringBuilder text = new StringBuilder();
            foreach (byte b in bytes)
                text.Append(text.Length == 0 ? "" : " ").Append(b.ToString("X2"));
            return text.ToString();
        }

        public static byte[] Bytes(string hex)
        {
            string[] parts = hex.Split(new[] { ' ' }, StringSplitOptions.RemoveEmptyEntries);
            byte[] bytes = new byte[parts.Length];
            for (int i = 0; i < parts.Length; ++i)
                bytes[i] = Convert.ToByte(parts[i], 16);
            return bytes;
        }

        // One record around a payload given in hex.
        public static byte[] Record(string tag, string payloadHex)
        {
            byte[] tagBytes = Encoding.UTF8.GetBytes(tag);
            byte[] payload = Bytes(payloadHex);
            MemoryStream record = new MemoryStream();
            record.WriteByte(0x7E);
            record.WriteByte((byte)tagBytes.Length);
            record.Write(tagBytes, 0, tagBytes.Length);
            record.Write(BitConverter.GetBytes(payload.Length), 0, 4);
            record.Write(payload, 0, payload.Length);
            return record.ToArray();
        }

        // The table's 19 tags in the order of a save.
        public const string AllTags = "firstRun counter1 counter2 soundOn itemCount languageCode nextItemId itemIds " +
                                      "option1 option2 flagArray option3 counter3 option4 option5 counter4 counter5 " +
                                      "option6 option7";
    }

    public static class Logs
    {
        public static int Count(string[] entries, string text)
        {
            int count = 0;
            foreach (string entry in entries)
            {
                if (entry.Contains(text))
                    ++count;
            }
            return count;
        }

        public static string Joined(string[] entries)
        {
            return string.Join("\n", entries);
        }

        // The entries at a script's error level (Debug.LogError, mode
        // 0x4100) that contain the text.
        public static int Errors(string[] entries, string text)
        {
            int count = 0;
            foreach (string entry in entries)
            {
                if (entry.Contains(text) && IsError(entry))
                    ++count;
            }
            return count;
        }

        static bool IsError(string entry)
        {
            int mode = Convert.ToInt32(entry.Substring(0, entry.IndexOf('|')), 16);
            return mode == 0x4100;
        }
    }
}
