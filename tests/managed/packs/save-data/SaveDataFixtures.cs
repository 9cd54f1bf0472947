using System;
using System.IO;
using System.Text;
using OrrexEngine;
using OrrexSaveData;
using OrrexTesting;

namespace SaveDataTests
{
    // A folder of one test's own under the persistent data folder (itself
    // the run's temporary documents folder), removed when the test is done.
    public sealed class SaveFolder : IDisposable
    {
        private static int s_Count;
        public readonly string relative;
        public readonly string full;

        public SaveFolder()
        {
            relative = "SaveDataTests/" + (++s_Count);
            full = Path.Combine(Application.persistentDataPath, relative);
            if (Directory.Exists(full))
                Directory.Delete(full, true);
        }

        // The identifier of a file (and its parameters) in this folder.
        public string Id(string identifier)
        {
            return relative + "/" + identifier;
        }

        public string PathOf(string file)
        {
            return Path.Combine(full, file);
        }

        public byte[] Bytes(string file)
        {
            return File.ReadAllBytes(PathOf(file));
        }

        public void Put(string file, byte[] bytes)
        {
            Directory.CreateDirectory(Path.GetDirectoryName(PathOf(file)));
            File.WriteAllBytes(PathOf(file), bytes);
        }

        // Every file in the folder and below, by name relative to it, sorted.
        public string Listing()
        {
            if (!Directory.Exists(full))
                return "";
            string[] files = Directory.GetFiles(full, "*", SearchOption.AllDirectories);
            for (int i = 0; i < files.Length; ++i)
                files[i] = files[i].Substring(full.Length + 1);
            Array.Sort(files, StringComparer.Ordinal);
            return string.Join(" ", files);
        }

        public void Dispose()
        {
            if (Directory.Exists(full))
                Directory.Delete(full, true);
        }
    }

    public static class Bytes
    {
        // "7E 01 61" into its bytes.
        public static byte[] Hex(string text)
        {
            string[] parts = text.Split(new[] { ' ' }, StringSplitOptions.RemoveEmptyEntries);
            byte[] bytes = new byte[parts.Length];
            for (int i = 0; i < parts.Length; ++i)
                bytes[i] = Convert.ToByte(parts[i], 16);
            return bytes;
        }

        public static string Show(byte[] bytes)
        {
            StringBuilder text = new StringBuilder();
            foreach (byte b in bytes)
                text.Append(text.Length == 0 ? "" : " ").Append(b.ToString("X2"));
            return text.ToString();
        }

        public static byte[] Concat(params byte[][] parts)
        {
            MemoryStream all = new MemoryStream();
            foreach (byte[] part in parts)
                all.Write(part, 0, part.Length);
            return all.ToArray();
        }

        public static void Same(byte[] expected, byte[] actual, string what)
        {
            Assert.AreEqual(Show(expected), Show(actual), what);
        }

        // A file's only record: 0x7E, the tag, the length; its payload back.
        public static byte[] OnlyPayload(byte[] file, string tag)
        {
            byte[] head = Concat(Hex("7E"), new[] { (byte)Encoding.UTF8.GetByteCount(tag) }, Encoding.UTF8.GetBytes(tag));
            Same(head, Slice(file, 0, head.Length), "the record head");
            int length = BitConverter.ToInt32(file, head.Length);
            Assert.AreEqual(file.Length - head.Length - 4, length, "the record's length is the rest of the file");
            return Slice(file, head.Length + 4, length);
        }

        // A record of that tag around a payload, as the file holds it.
        public static byte[] Record(string tag, byte[] payload)
        {
            byte[] tagBytes = Encoding.UTF8.GetBytes(tag);
            return Concat(Hex("7E"), new[] { (byte)tagBytes.Length }, tagBytes, BitConverter.GetBytes(payload.Length),
                          payload);
        }

        public static byte[] Slice(byte[] bytes, int start, int count)
        {
            byte[] part = new byte[Math.Max(0, Math.Min(count, bytes.Length - start))];
            Array.Copy(bytes, start, part, 0, part.Length);
            return part;
        }
    }

    internal static class Files
    {
        // The action with the file seam replaced, restored after.
        internal static void With(SaveFileSystem files, Action action)
        {
            SaveFileSystem previous = SaveFileSystem.current;
            SaveFileSystem.current = files;
            try
            {
                action();
            }
            finally
            {
                SaveFileSystem.current = previous;
            }
        }
    }

    public static class Expect
    {
        // The SaveDataException an action raises, its message naming the
        // file and holding the reason.
        public static SaveDataException Failure(Action action, string file, string reason)
        {
            SaveDataException raised = Assert.Throws<SaveDataException>(action);
            Assert.IsTrue(raised.Message.Contains(reason), "reason \"" + reason + "\" in: " + raised.Message);
            Assert.IsTrue(raised.Message.Contains(file), "file \"" + file + "\" in: " + raised.Message);
            return raised;
        }
    }
}
