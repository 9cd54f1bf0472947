using System;
using System.Collections.Generic;
using OrrexEngine;
using OrrexSaveData;
using OrrexTesting;
using Object = OrrexEngine.Object;
using Random = System.Random;

namespace SaveDataTests
{
    // One file's bytes served from memory, so the fuzzing reads no disk.
    internal sealed class FileInMemory : SaveFileSystem
    {
        public string path;
        public byte[] bytes;

        internal override bool FileExists(string file)
        {
            return file == path || base.FileExists(file);
        }

        internal override byte[] ReadFile(string file)
        {
            return file == path ? bytes : base.ReadFile(file);
        }
    }

    // Seeded random and mutated files: Exists and every load give a value
    // or SaveDataException, never another exception.
    public static class SaveDataFuzzTests
    {
        private const int MutatedFiles = 4000;
        private const int RandomFiles = 1000;
        private static readonly string[] s_Tags = { "b", "i", "s", "v", "t", "a", "l", "" };
        private static readonly byte[] s_HeaderBytes = { 0x51, 0x52, 0x53, 0x56, 0x64, 0x65, 0x7B, 0x7C, 0x7E, 0x7F, 0x00, 0x11 };
        private static readonly int[] s_Counts = { int.MaxValue, -1, int.MinValue, 0x10000, 255, 0 };

        private static readonly Func<string, object>[] s_Loads =
        {
            id => SaveData.Load<bool>(id), id => SaveData.Load<int>(id), id => SaveData.Load<string>(id),
            id => SaveData.Load<Vector3>(id), id => SaveData.Load<Texture2D>(id), id => SaveData.LoadArray<bool>(id),
            id => SaveData.LoadList<int>(id),
        };

        private static byte[] Mutate(byte[] source, Random random)
        {
            List<byte> bytes = new List<byte>(source);
            int steps = 1 + random.Next(3);
            for (int step = 0; step < steps && bytes.Count > 0; ++step)
            {
                int at = random.Next(bytes.Count);
                switch (random.Next(6))
                {
                    case 0:
                        bytes[at] = (byte)random.Next(256);
                        break;
                    case 1:
                        bytes.RemoveRange(at, bytes.Count - at);
                        break;
                    case 2:
                        for (int n = 1 + random.Next(8); n > 0; --n)
                            bytes.Insert(at, (byte)random.Next(256));
                        break;
                    case 3:
                        bytes.RemoveRange(at, Math.Min(bytes.Count - at, 1 + random.Next(12)));
                        break;
                    case 4:
                        byte[] count = BitConverter.GetBytes(s_Counts[random.Next(s_Counts.Length)]);
                        for (int k = 0; k < 4 && at + k < bytes.Count; ++k)
                            bytes[at + k] = count[k];
                        break;
                    default:
                        bytes[at] = s_HeaderBytes[random.Next(s_HeaderBytes.Length)];
                        break;
                }
            }
            return bytes.ToArray();
        }

        private static void Probe(SaveFolder folder, FileInMemory files, byte[] file, string what)
        {
            files.bytes = file;
            foreach (string tag in s_Tags)
            {
                string id = folder.Id(tag.Length > 0 ? "fuzz?tag=" + tag : "fuzz");
                try
                {
                    SaveData.Exists(id);
                    foreach (Func<string, object> load in s_Loads)
                    {
                        try
                        {
                            Texture2D texture = load(id) as Texture2D;
                            if (texture != null)
                                Object.DestroyImmediate(texture);
                        }
                        catch (SaveDataException)
                        {
                        }
                    }
                }
                catch (SaveDataException)
                {
                }
                catch (Exception other)
                {
                    throw new AssertionException(what + ", tag \"" + tag + "\": " + other.GetType().Name + " " +
                                                 other.Message + " for " + Bytes.Show(file));
                }
            }
        }

        [Test]
        public static void DamagedFilesOnlyEverRaiseSaveDataException()
        {
            Texture2D texture = new Texture2D(2, 2);
            texture.SetPixels32(new[] { new Color32(1, 2, 3, 4), new Color32(5, 6, 7, 8), new Color32(9, 10, 11, 12),
                                        new Color32(13, 14, 15, 16) });
            texture.Apply();
            Random random = new Random(7301);
            using (SaveFolder folder = new SaveFolder())
            {
                SaveData.Save(true, folder.Id("fuzz?tag=b"));
                SaveData.Save(-7, folder.Id("fuzz?tag=i"));
                SaveData.Save("h\u00e9llo", folder.Id("fuzz?tag=s"));
                SaveData.Save(new Vector3(1f, -2f, 3.5f), folder.Id("fuzz?tag=v"));
                SaveData.Save(texture, folder.Id("fuzz?tag=t"));
                SaveData.Save(new[] { true, false, true }, folder.Id("fuzz?tag=a"));
                SaveData.Save(new List<int> { 3, 1, 4 }, folder.Id("fuzz?tag=l"));
                SaveData.Save(9, folder.Id("fuzz?tag="));
                byte[] source = folder.Bytes("fuzz");
                Assert.AreEqual(-7, SaveData.Load<int>(folder.Id("fuzz?tag=i")), "the source file reads");

                FileInMemory files = new FileInMemory { path = folder.PathOf("fuzz") };
                SaveFileSystem previous = SaveFileSystem.current;
                SaveFileSystem.current = files;
                try
                {
                    NativeFixtures.CaptureLog(() =>
                    {
                        for (int i = 0; i < MutatedFiles; ++i)
                            Probe(folder, files, Mutate(source, random), "mutation " + i);
                        for (int i = 0; i < RandomFiles; ++i)
                        {
                            byte[] noise = new byte[random.Next(64)];
                            random.NextBytes(noise);
                            if (noise.Length > 0 && random.Next(2) == 0)
                                noise[0] = 0x7E;
                            Probe(folder, files, noise, "random file " + i);
                        }
                    });
                }
                finally
                {
                    SaveFileSystem.current = previous;
                }
            }
            Object.DestroyImmediate(texture);
        }
    }
}
