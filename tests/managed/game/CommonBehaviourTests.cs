using OrrexEngine;
using OrrexTesting;
using Object = OrrexEngine.Object;

namespace GamePlayTests
{
    // The sound switch, the ambient voice and the blinker in the PlayChecks
    // scene.
    public class CommonBehaviourTests
    {
        [Test]
        public static void TheSoundStartsMutedAndTheStoredChoiceWinsOverHide()
        {
            Play.Ready();
            AudioListener.volume = 1f;
            new GameObject("FreshSwitch").AddComponent<SoundSwitch>();
            NativeFixtures.PlayFrames(1);
            float started = Time.time;
            Assert.AreEqual(0f, AudioListener.volume, "muted at start");
            Play.Until(() => AudioListener.volume == 1f, 1.2f, "sound on after 1 s with soundOn");
            Play.Near(1f, Time.time - started, 0.04f, "1 s after the start");
            SoundSwitch sound = Play.Find<SoundSwitch>("SoundSwitch");
            GameObject switchObject = sound.switchObject;
            sound.Mute();
            Assert.AreEqual(0f, AudioListener.volume);
            Assert.IsFalse(Play.Progress.soundOn, "stored off");
            sound.Hide();
            Assert.IsFalse(switchObject.active, "hidden");
            Assert.AreEqual(1f, AudioListener.volume, "Hide leaves the listener on");
            sound.Show();
            Assert.IsTrue(switchObject.active, "shown");
            Assert.AreEqual(0f, AudioListener.volume, "the stored choice: muted");
            sound.Unmute();
            Assert.AreEqual(1f, AudioListener.volume);
            Assert.IsTrue(Play.Progress.soundOn, "stored on");
            sound.Hide();
            sound.Show();
            Assert.AreEqual(1f, AudioListener.volume, "shown with the sound on");
        }

        static GameObject[] Members(int count)
        {
            var members = new GameObject[count];
            for (int i = 0; i < count; ++i)
            {
                // Copies of a sprite of the scene, for their renderers.
                members[i] = (GameObject)Object.Instantiate(GameObject.Find("PropB0"));
            }
            return members;
        }

        static int Shown(GameObject[] members)
        {
            int shown = 0;
            foreach (GameObject member in members)
                shown += member.renderer.enabled ? 1 : 0;
            return shown;
        }

        [Test]
        public static void TheBlinkerClampsItsCountToTheGroup()
        {
            Play.Ready();
            GameObject[] one = Members(4);
            RandomBlinker first = new GameObject("BlinkOne").AddComponent<RandomBlinker>();
            first.objects = one;
            first.count = 0;
            first.interval = 0.5f;
            GameObject[] all = Members(4);
            RandomBlinker every = new GameObject("BlinkAll").AddComponent<RandomBlinker>();
            every.objects = all;
            every.count = 9;
            every.interval = 0.5f;
            NativeFixtures.PlayFrames(2);
            Assert.AreEqual(1, first.count, "0 becomes 1");
            Assert.AreEqual(4, every.count, "9 of 4 becomes 4");
            Play.Seconds(0.6f);
            Assert.IsFalse(one[0].renderer.enabled, "the first one off");
            Assert.AreEqual(3, Shown(one), "the others untouched");
            Assert.AreEqual(4, Shown(all), "all shown at once");
            Play.Seconds(0.5f);
            Assert.AreEqual(4, Shown(one), "the first one back");
            Assert.AreEqual(0, Shown(all), "all hidden after the interval");
            every.Stop();
            Assert.AreEqual(4, Shown(all), "Stop shows them all");
            // A blink already under way finishes; the next one waits.
            Play.Seconds(1.2f);
            every.Stop();
            Play.Seconds(2f);
            Assert.AreEqual(4, Shown(all), "stopped: no blinking");
            string[] logged = NativeFixtures.CaptureLog(() => new GameObject("BlinkNone").AddComponent<RandomBlinker>().Begin());
            Assert.AreEqual(1, Play.Count(logged, "RandomBlinker: nothing to blink"));
        }

        [Test]
        public static void TheAmbientVoiceVariesPitchAndLoudnessByTheSoundSet()
        {
            Play.Ready();
            CritterController critter = Play.Critter;
            AmbientVoice voice = critter.ambientVoice;
            AudioSource source = voice.source;
            source.Stop();
            foreach (bool voiced in new bool[] { true, false })
            {
                Play.Progress.option4 = voiced;
                voice.StopRoutines();
                voice.Start();
                float low = 2f, high = -1f, lowPitch = 2f, highPitch = -1f;
                int changes = 0;
                float last = source.volume;
                float end = Time.time + 20f;
                while (Time.time < end)
                {
                    NativeFixtures.PlayFrames(1);
                    if (source.volume == last)
                        continue;
                    last = source.volume;
                    ++changes;
                    low = Mathf.Min(low, last);
                    high = Mathf.Max(high, last);
                    lowPitch = Mathf.Min(lowPitch, source.pitch);
                    highPitch = Mathf.Max(highPitch, source.pitch);
                }
                string set = voiced ? "voiced" : "plain";
                Assert.IsTrue(changes >= 6, set + ": a change every 1 to 3 s, " + changes);
                Assert.IsTrue(lowPitch >= 0.5f && highPitch <= 1.4f, set + ": pitch " + lowPitch + " to " + highPitch);
                if (voiced)
                    Assert.IsTrue(low >= 0.15f && high <= 1f && high > 0.3f, set + ": volume " + low + " to " + high);
                else
                    Assert.IsTrue(low >= 0.045f && high <= 0.3f, set + ": volume " + low + " to " + high);
                Assert.IsFalse(source.isPlaying, set + ": a stopped source stays stopped");
            }
            voice.StopRoutines();
            Play.Progress.option4 = true;
        }
    }
}
