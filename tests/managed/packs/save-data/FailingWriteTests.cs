using System;
using System.IO;
using OrrexSaveData;
using OrrexTesting;

namespace SaveDataTests
{
    // Writes through a file seam that fails at one step.
    internal sealed class FailingFiles : SaveFileSystem
    {
        public string step;
        public int bytesBeforeFailure;

        internal override Stream CreateFile(string path)
        {
            if (step == "create")
                throw new UnauthorizedAccessException("create refused");
            Stream stream = base.CreateFile(path);
            return step == "write" ? new FailingStream(stream, bytesBeforeFailure) : stream;
        }

        internal override void SyncFile(Stream stream)
        {
            if (step == "sync")
                throw new IOException("sync refused");
            base.SyncFile(stream);
        }

        internal override void Rename(string from, string to)
        {
            if (step == "rename")
                throw new IOException("rename refused");
            base.Rename(from, to);
        }
    }

    // Takes that many bytes, then fails as a full disk does.
    internal sealed class FailingStream : WriteThroughStream
    {
        private int m_Room;

        public FailingStream(Stream inner, int room) : base(inner)
        {
            m_Room = room;
        }

        public override void Write(byte[] buffer, int offset, int count)
        {
            int taken = Math.Min(count, m_Room);
            Inner.Write(buffer, offset, taken);
            m_Room -= taken;
            if (taken < count)
                throw new IOException("No space left on device");
        }
    }

    public static class FailingWriteTests
    {
        [Test]
        public static void AFailedWriteLeavesTheOldFile()
        {
            string[] steps = { "create", "write", "write", "sync", "rename" };
            int[] room = { 0, 0, 10, 0, 0 };
            for (int i = 0; i < steps.Length; ++i)
            {
                string what = steps[i] + " fails after " + room[i] + " bytes";
                using (SaveFolder folder = new SaveFolder())
                {
                    SaveData.Save(1, folder.Id("p?tag=A"));
                    SaveData.Save("kept", folder.Id("p?tag=B"));
                    byte[] before = folder.Bytes("p");
                    FailingFiles files = new FailingFiles { step = steps[i], bytesBeforeFailure = room[i] };
                    Files.With(files, () =>
                    {
                        Expect.Failure(() => SaveData.Save(2, folder.Id("p?tag=A")), folder.PathOf("p"), "write failed");
                        Expect.Failure(() => SaveData.Save(new bool[40], folder.Id("p")), folder.PathOf("p"), "write failed");
                        Expect.Failure(() => SaveData.Delete(folder.Id("p?tag=B")), folder.PathOf("p"), "write failed");
                        Expect.Failure(() => SaveData.Save(3, folder.Id("new?tag=A")), folder.PathOf("new"), "write failed");
                    });
                    Bytes.Same(before, folder.Bytes("p"), what + ": the old file byte for byte");
                    Assert.AreEqual("p", folder.Listing(), what + ": no temporary and no new file left");
                    Assert.AreEqual(1, SaveData.Load<int>(folder.Id("p?tag=A")), what + ": A as it was");
                }
            }
        }

        [Test]
        public static void TemporariesOfEndedProcessesAreRemoved()
        {
            using (SaveFolder folder = new SaveFolder())
            {
                // No process has an ID above the kernel's largest (2^22).
                folder.Put("p.tmp.4194305", new byte[] { 1 });
                folder.Put("p.tmp.1", new byte[] { 1 });
                folder.Put("p.tmp.x", new byte[] { 1 });
                folder.Put("q.tmp.4194305", new byte[] { 1 });
                SaveData.Save(1, folder.Id("p?tag=A"));
                Assert.AreEqual("p p.tmp.1 p.tmp.x q.tmp.4194305", folder.Listing(),
                                "the ended process's temporary of this file only");
            }
        }
    }
}
