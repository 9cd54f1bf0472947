using System.Collections.Generic;
using System.IO;
using OrrexEngine;
using OrrexTesting;

namespace GameProgressTests
{
    // The event hub of the ProgressChecks scene.
    public class GameEventsTests
    {
        static GameEvents Hub()
        {
            NativeFixtures.PlayFrames(1);
            return GameObject.Find(GameNames.Objects.GameEvents).GetComponent<GameEvents>();
        }

        [Test]
        public static void EventsWithoutSubscribersDoNothingAndEachSubscriptionRunsOnce()
        {
            GameEvents hub = Hub();
            hub.RaiseLanguageChosen("FR");
            hub.RaiseEvent2();
            hub.RaiseEvent3();
            hub.RaiseEvent4();
            hub.RaiseEvent5();
            hub.RaiseEvent6();
            hub.RaiseEvent7(true);
            hub.RaiseEvent8(1);
            hub.RaiseEvent9(2);

            int runs = 0;
            System.Action handler = () => ++runs;
            GameEvents.Event5 += handler;
            GameEvents.Event5 += handler;
            hub.RaiseEvent5();
            Assert.AreEqual(2, runs, "subscribed twice: runs twice");
            GameEvents.Event5 -= handler;
            hub.RaiseEvent5();
            Assert.AreEqual(3, runs, "unsubscribed once: runs once");
            GameEvents.Event5 -= handler;
            hub.RaiseEvent5();
            Assert.AreEqual(3, runs, "unsubscribed");

            List<int> values = new List<int>();
            System.Action<int> eight = v => values.Add(8 * 100 + v);
            System.Action<int> nine = v => values.Add(9 * 100 + v);
            GameEvents.Event8 += eight;
            GameEvents.Event9 += nine;
            hub.RaiseEvent8(5);
            hub.RaiseEvent9(6);
            GameEvents.Event8 -= eight;
            GameEvents.Event9 -= nine;
            Assert.AreEqual("805 906", string.Join(" ", values.ConvertAll(v => v.ToString()).ToArray()),
                            "each event reaches its own handlers with the value");
        }

        [Test]
        public static void Event7LogsBeforeItsHandlersRun()
        {
            GameEvents hub = Hub();
            System.Action<bool> handler = value => Debug.Log("handler saw " + value);
            GameEvents.Event7 += handler;
            string[] logged = NativeFixtures.CaptureLog(() => hub.RaiseEvent7(true));
            GameEvents.Event7 -= handler;
            Assert.AreEqual(2, logged.Length, Logs.Joined(logged));
            Assert.IsTrue(logged[0].Contains("GameEvents: Event7 True"), "the hub's line first: " + Logs.Joined(logged));
            Assert.IsTrue(logged[1].Contains("handler saw True"), "then the handler");
        }

        // With listeners the language they switched to is saved; without,
        // nothing happens, not even the save.
        [Test]
        public static void ChooseLanguageSavesTheLanguageOnlyWhenSomeoneListens()
        {
            GameEvents hub = Hub();
            ProgressStore sceneStore = hub.progress;
            Assert.IsTrue(sceneStore != null, "the hub found the scene's store");
            Localization.SwitchLanguage("EN");
            using (StoreFixture fixture = new StoreFixture(false))
            {
                ProgressStore store = fixture.Start(false);
                fixture.director.saveEnabled = true;
                hub.progress = store;
                try
                {
                    hub.ChooseLanguage("DE");
                    Assert.AreEqual("EN", store.languageCode, "no listener: unchanged");
                    NativeFixtures.PlayFrames(100);
                    Assert.IsFalse(File.Exists(fixture.FilePath), "no listener: no save");

                    string heard = null;
                    System.Action<string> button = code => { heard = code; Localization.SwitchLanguage(code); };
                    GameEvents.LanguageChosen += button;
                    hub.ChooseLanguage("de");
                    GameEvents.LanguageChosen -= button;
                    Assert.AreEqual("de", heard, "the listener got the text");
                    Assert.AreEqual("DE", store.languageCode, "the current language's code");
                    NativeFixtures.PlayFrames(100);
                    Assert.AreEqual("01 02 44 45 7B",
                                    ProgressFile.Payload(File.ReadAllBytes(fixture.FilePath), "languageCode"), "saved");
                }
                finally
                {
                    hub.progress = sceneStore;
                    Localization.SwitchLanguage("EN");
                }
            }
        }
    }
}
