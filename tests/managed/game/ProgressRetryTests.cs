using System.IO;
using OrrexEngine;
using OrrexTesting;

namespace GameProgressTests
{
    // A save that cannot write waits for the next save point: each try is
    // logged, and the first that can write saves without a new request.
    public class ProgressRetryTests
    {
        static void PlaySeconds(float seconds)
        {
            float until = Time.time + seconds;
            while (Time.time < until)
                NativeFixtures.PlayFrames(1);
        }

        [Test]
        public static void AFailedSaveIsTriedAgainAtThePauseAndAtQuitAndLoggedEachTime()
        {
            using (StoreFixture fixture = new StoreFixture(true))
            {
                // A file where the store's folder goes refuses the write, as
                // a read-only folder or a full disk does.
                Directory.CreateDirectory(Path.GetDirectoryName(fixture.FullFolder));
                File.WriteAllText(fixture.FullFolder, "in the way");
                NativeFixtures.BeginLogCapture();
                ProgressStore store = fixture.Start(false);
                PlaySeconds(3.2f);
                Assert.IsTrue(store.savePending, "the new game's save failed");
                store.gameObject.SendMessage("OnApplicationPause", true);
                store.gameObject.SendMessage("OnApplicationPause", false);
                string[] logged = NativeFixtures.EndLogCapture();
                Assert.AreEqual(2, Logs.Errors(logged, "ProgressStore: the save failed"), Logs.Joined(logged));
                Assert.AreEqual(2, Logs.Count(logged, fixture.Saving), "tried at the request and at the pause only");

                File.Delete(fixture.FullFolder);
                NativeFixtures.BeginLogCapture();
                store.gameObject.SendMessage("OnApplicationQuit");
                logged = NativeFixtures.EndLogCapture();
                Assert.IsFalse(store.savePending, "saved at quit");
                Assert.AreEqual(0, Logs.Errors(logged, "ProgressStore: the save failed"), Logs.Joined(logged));
                Assert.AreEqual(ProgressFile.AllTags, ProgressFile.Tags(File.ReadAllBytes(fixture.FilePath)), "saved whole");

                // Nothing waits any more: the next quit writes nothing.
                NativeFixtures.BeginLogCapture();
                store.gameObject.SendMessage("OnApplicationQuit");
                Assert.AreEqual(0, Logs.Count(NativeFixtures.EndLogCapture(), fixture.Saving), "no second save");
            }
        }
    }
}
