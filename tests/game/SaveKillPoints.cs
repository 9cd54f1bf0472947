using System;
using System.Collections.Generic;
using System.Diagnostics;
using System.IO;
using OrrexEngine;
using OrrexSaveData;
using OrrexTesting;

namespace GameEndToEndTests
{
    // Driven by save-kill-points.sh: the game's store saves progress A
    // whole, then progress B, and this process kills itself with SIGKILL at
    // point ORREX_KILL_POINT of B's save (0: no kill). Copies of the file
    // after A (and after B, when not killed) go to the folder
    // ORREX_KILL_COPIES.
    public class SaveKillPoints
    {
        const float SavedWithin = 60f;

        [Test]
        public static void SavesAThenBAndIsKilledAtOnePointOfB()
        {
            int point = int.Parse(Environment.GetEnvironmentVariable("ORREX_KILL_POINT") ?? "0");
            NativeFixtures.PlayFrames(1);
            ProgressStore store = GameObject.Find(GameNames.Objects.ProgressStore).GetComponent<ProgressStore>();
            IntroDirector director = GameObject.Find(GameNames.Objects.IntroDirector).GetComponent<IntroDirector>();
            while (!(store.loaded && director.saveEnabled) && Time.time < SavedWithin)
                NativeFixtures.PlayFrames(1);
            Assert.IsTrue(store.loaded && director.saveEnabled, "loaded, and saving on");
            store.minSaveInterval = 0.1f;
            string file = Path.Combine(Application.persistentDataPath, "progress.sav");
            string beside = Environment.GetEnvironmentVariable("ORREX_KILL_COPIES");
            Assert.IsTrue(!string.IsNullOrEmpty(beside), "ORREX_KILL_COPIES names a folder");

            SetProgress(store, false);
            SaveAndWait(store);
            File.Copy(file, Path.Combine(beside, "progress.A"), true);

            SetProgress(store, true);
            SaveFileSystem.current = new KillingFiles(point);
            Console.WriteLine("save-kill-points: saving B, killed at point " + point);
            Console.Out.Flush();
            SaveAndWait(store);
            Assert.AreEqual(0, point, "not killed at point " + point + " of " + KillingFiles.Points);
            File.Copy(file, Path.Combine(beside, "progress.B"), true);
            Console.WriteLine("save-kill-points: saved B");
        }

        static void SaveAndWait(ProgressStore store)
        {
            float before = store.lastSaveTime;
            store.RequestSave();
            while (store.lastSaveTime == before && Time.time < before + SavedWithin)
                NativeFixtures.PlayFrames(1);
            Assert.IsTrue(store.lastSaveTime != before && !store.savePending, "saved");
        }

        // Every stored value set, so that the two files differ in each.
        static void SetProgress(ProgressStore store, bool b)
        {
            store.firstRun = false;
            store.counter1 = b ? 3 : 2;
            store.counter2 = b ? 14 : 11;
            store.soundOn = b;
            store.itemCount = b ? 3 : 2;
            store.languageCode = b ? "FR" : "EN";
            store.nextItemId = b ? 9 : 5;
            store.itemIds = b ? new List<int> { 1, 4, 8 } : new List<int> { 1, 4 };
            store.option1 = !b;
            store.option2 = b;
            store.flagArray = b ? new[] { true, false, false } : new[] { true, true, false };
            store.option3 = !b;
            store.counter3 = b ? 2 : 1;
            store.option4 = !b;
            store.option5 = b;
            store.counter4 = b ? 5 : 4;
            store.counter5 = b ? 1 : 2;
            store.option6 = b;
            store.option7 = !b;
        }
    }

    // The save's file steps, with a SIGKILL of this process at one of
    // them: 1 before the temporary is made, 2 once it is, 3 to 11 after
    // each tenth of the bytes (handed to the system), 12 before the sync,
    // 13 before the rename, 14 after it, 15 after the folder's sync.
    internal sealed class KillingFiles : SaveFileSystem
    {
        internal const int Points = 15;
        const int BytePoints = 9;
        readonly int m_Point;

        internal KillingFiles(int point)
        {
            m_Point = point;
        }

        internal void At(int point)
        {
            if (point == m_Point)
                Process.GetCurrentProcess().Kill();
        }

        internal override Stream CreateFile(string path)
        {
            At(1);
            Stream stream = base.CreateFile(path);
            At(2);
            return new KillingStream(stream, this);
        }

        internal override void SyncFile(Stream stream)
        {
            At(12);
            base.SyncFile(((KillingStream)stream).Inner);
        }

        internal override void Rename(string from, string to)
        {
            At(13);
            base.Rename(from, to);
            At(14);
        }

        internal override void SyncFolder(string folder)
        {
            base.SyncFolder(folder);
            At(15);
        }

        // Writes the bytes a tenth at a time, each flushed to the system,
        // with the kill points between them.
        sealed class KillingStream : WriteThroughStream
        {
            readonly KillingFiles m_Files;

            internal KillingStream(Stream inner, KillingFiles files) : base(inner)
            {
                m_Files = files;
            }

            public override void Write(byte[] buffer, int offset, int count)
            {
                int written = 0;
                for (int tenth = 1; tenth <= BytePoints; ++tenth)
                {
                    int upTo = count * tenth / (BytePoints + 1);
                    Inner.Write(buffer, offset + written, upTo - written);
                    Inner.Flush();
                    written = upTo;
                    m_Files.At(2 + tenth);
                }
                Inner.Write(buffer, offset + written, count - written);
            }
        }
    }
}
