using System;
using System.Collections.Generic;
using System.Diagnostics;
using System.IO;
using OrrexEngine;
using OrrexSaveData;
using OrrexTesting;

namespace SaveDataTests
{
    // Records each file step of a write, in order.
    internal sealed class RecordingFiles : SaveFileSystem
    {
        public readonly List<string> steps = new List<string>();

        internal override Stream CreateFile(string path)
        {
            steps.Add("create " + Path.GetFileName(path).Split('.')[0]);
            return base.CreateFile(path);
        }

        internal override void SyncFile(Stream stream)
        {
            steps.Add("sync");
            base.SyncFile(stream);
        }

        internal override void Rename(string from, string to)
        {
            steps.Add("rename " + Path.GetFileName(to));
            base.Rename(from, to);
        }

        internal override void SyncFolder(string folder)
        {
            steps.Add("sync folder");
            base.SyncFolder(folder);
        }
    }

    // Many values in one write per file, and damage that costs only the
    // records it touches.
    public static class BatchAndDamageTests
    {
        // The same saves one by one and as one batch: the same bytes, the
        // batch writing each file once.
        [Test]
        public static void ABatchLeavesTheBytesOfItsSavesOneByOneAndWritesEachFileOnce()
        {
            using (SaveFolder folder = new SaveFolder())
            {
                foreach (string file in new[] { "single", "batch" })
                {
                    SaveData.Save(1, folder.Id(file + "?tag=A"));
                    SaveData.Save("kept", folder.Id(file + "?tag=B"));
                    SaveData.Save(new Vector3(1f, 2f, 3f), folder.Id(file + "?tag=C"));
                }
                Action<string, Action<object, string>> saves = (file, save) =>
                {
                    save(2, folder.Id(file + "?tag=A"));
                    save("new", folder.Id(file + "?tag=D"));
                    save(false, folder.Id(file + "?tag=A"));
                    save(new[] { true, false }, folder.Id(file + "?tag=E"));
                    save(new List<int> { 7, 3 }, folder.Id(file + "?tag=F"));
                    save(5, folder.Id(file + "-whole"));
                    save(6, folder.Id(file + "-whole?tag=G"));
                };
                saves("single", (value, id) => SaveData.Save(value, id));
                SaveBatch batch = new SaveBatch();
                saves("batch", (value, id) => batch.Add(value, id));
                Assert.AreEqual(7, batch.count, "seven values");
                RecordingFiles files = new RecordingFiles();
                Files.With(files, () => SaveData.Save(batch));

                Bytes.Same(folder.Bytes("single"), folder.Bytes("batch"), "a file with records before");
                Bytes.Same(folder.Bytes("single-whole"), folder.Bytes("batch-whole"), "a file saved whole, then a tag");
                Assert.AreEqual("create batch, sync, rename batch, sync folder, " +
                                    "create batch-whole, sync, rename batch-whole, sync folder",
                                string.Join(", ", files.steps.ToArray()), "one write of each file");
                Assert.AreEqual("B C D A E F", string.Join(" ", Tags(folder.Bytes("batch"))), "the order of the records");
            }
        }

        [Test]
        public static void AValueABatchCannotTakeRaisesBeforeAnythingIsWritten()
        {
            using (SaveFolder folder = new SaveFolder())
            {
                SaveData.Save(1, folder.Id("p?tag=A"));
                byte[] before = folder.Bytes("p");
                SaveBatch batch = new SaveBatch();
                batch.Add(2, folder.Id("p?tag=A"));
                Expect.Failure(() => batch.Add((object)null, folder.Id("p?tag=B")), folder.PathOf("p"), "null value");
                Expect.Failure(() => batch.Add((List<int>)null, folder.Id("p?tag=B")), folder.PathOf("p"), "null value");
                Expect.Failure(() => batch.Add(2.5, folder.Id("p?tag=B")), folder.PathOf("p"), "Double");
                Bytes.Same(before, folder.Bytes("p"), "nothing written yet");
                SaveData.Save(batch);
                Assert.AreEqual(2, SaveData.Load<int>(folder.Id("p?tag=A")), "what was added is saved");
            }
        }

        // A damaged length or tag in one record: the records after it read,
        // that one does not, and a save keeps the readable ones.
        [Test]
        public static void ADamagedRecordCostsThatRecordAlone()
        {
            byte[] whole;
            int[] starts = new int[5];
            using (SaveFolder folder = new SaveFolder())
            {
                string[] tags = { "A", "B", "C", "D", "E" };
                for (int i = 0; i < tags.Length; ++i)
                    SaveData.Save(10 + i, folder.Id("p?tag=" + tags[i]));
                whole = folder.Bytes("p");
                int recordSize = whole.Length / tags.Length;
                for (int i = 0; i < tags.Length; ++i)
                    starts[i] = i * recordSize;

                var cases = new[] {
                    new { name = "A's length past the end", at = 3, value = 0x7F, lost = "A" },
                    new { name = "A's length negative", at = 6, value = 0xFF, lost = "A" },
                    new { name = "A's length one longer", at = 3, value = 7, lost = "A" },
                    new { name = "A's length zero", at = 3, value = 0, lost = "A" },
                    new { name = "A's length into C", at = 3, value = 6 + recordSize, lost = "A" },
                    new { name = "A's tag length", at = 1, value = 9, lost = "A" },
                    new { name = "A's marker", at = 0, value = 0x7D, lost = "A" },
                    new { name = "C's length", at = starts[2] + 3, value = 0x40, lost = "C" },
                    new { name = "E's length", at = starts[4] + 3, value = 0x40, lost = "E" },
                };
                foreach (var c in cases)
                {
                    byte[] damaged = (byte[])whole.Clone();
                    damaged[c.at] = (byte)c.value;
                    folder.Put("p", damaged);
                    for (int i = 0; i < tags.Length; ++i)
                    {
                        string id = folder.Id("p?tag=" + tags[i]);
                        if (tags[i] == c.lost)
                        {
                            Assert.IsFalse(SaveData.Exists(id), c.name + ": " + tags[i] + " is gone");
                            Expect.Failure(() => SaveData.Load<int>(id), folder.PathOf("p"), "corrupt record");
                        }
                        else
                        {
                            Assert.IsTrue(SaveData.Exists(id), c.name + ": " + tags[i] + " is there");
                            Assert.AreEqual(10 + i, SaveData.Load<int>(id), c.name + ": " + tags[i] + " reads");
                        }
                    }
                    string[] log = NativeFixtures.CaptureLog(() => SaveData.Save(20, folder.Id("p?tag=F")));
                    Assert.AreEqual(1, log.Length, c.name + ": one warning");
                    Assert.IsTrue(log[0].Contains("dropped " + recordSize + " unreadable bytes"), c.name + ": " + log[0]);
                    List<string> kept = new List<string>(tags);
                    kept.Remove(c.lost);
                    kept.Add("F");
                    Assert.AreEqual(string.Join(" ", kept.ToArray()), string.Join(" ", Tags(folder.Bytes("p"))),
                                    c.name + ": the readable records and the new one");
                }
            }
        }

        [Test]
        public static void LeftoversOfEndedProcessesAreRemovedOnRequest()
        {
            using (SaveFolder folder = new SaveFolder())
            {
                string own = ".tmp." + Process.GetCurrentProcess().Id;
                // No process has an ID above the kernel's largest (2^22).
                foreach (string name in new[] { "p.tmp.4194305", "slot3.tmp.4194304", "p.tmp.1", "p.tmp.x", "p" + own, "p" })
                    folder.Put(name, new byte[] { 1 });
                SaveData.RemoveLeftovers(folder.Id("p?tag=A"));
                string[] kept = { "p", "p" + own, "p.tmp.1", "p.tmp.x" };
                Array.Sort(kept, StringComparer.Ordinal);
                Assert.AreEqual(string.Join(" ", kept), folder.Listing(),
                                "the temporaries of every file whose process has ended");
                SaveData.RemoveLeftovers(folder.Id("missing/p"));
            }
        }

        private static List<string> Tags(byte[] file)
        {
            List<string> tags = new List<string>();
            int at = 0;
            while (at < file.Length)
            {
                int tagLength = file[at + 1];
                tags.Add(System.Text.Encoding.UTF8.GetString(file, at + 2, tagLength));
                at += 2 + tagLength + 4 + BitConverter.ToInt32(file, at + 2 + tagLength);
            }
            return tags;
        }
    }
}
