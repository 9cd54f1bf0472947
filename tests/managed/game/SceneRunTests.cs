using System;
using System.Collections.Generic;
using OrrexEngine;
using OrrexGuiKit;
using OrrexTesting;

namespace GameSceneRunTests
{
    // End to end over the game bundle: German chosen in the title's language
    // panel reaches every localized label a tenth of a second later, the
    // play level the title loads has its full-screen touch pad and scene
    // link, both found by the play manager, and its critter zones answer
    // the critters' trigger watches under physics.
    public class SceneRunTests
    {
        static T Find<T>(string name) where T : Component
        {
            GameObject found = GameObject.Find(name);
            return found != null ? found.GetComponent<T>() : null;
        }

        static void Until(Func<bool> condition, float seconds, string what)
        {
            float end = Time.time + seconds;
            while (!condition() && Time.time < end)
                NativeFixtures.PlayFrames(1);
            Assert.IsTrue(condition(), what + " within " + seconds + " s");
        }

        static void Seconds(float seconds)
        {
            float end = Time.time + seconds;
            while (Time.time < end)
                NativeFixtures.PlayFrames(1);
        }

        [Test]
        public static void GermanChosenInThePanelReachesEveryLabelAndThePlayLevelHasItsPad()
        {
            Until(() => Find<LanguagePanel>(GameNames.Objects.LanguagePanel) != null, 30f, "the title's language panel");
            LanguagePanel panel = Find<LanguagePanel>(GameNames.Objects.LanguagePanel);
            Until(() => Find<PlayManager>(GameNames.Objects.PlayManager) != null, 30f, "the play level under the title");
            Seconds(1f);

            LocalizedLabel[] labels = (LocalizedLabel[])OrrexEngine.Object.FindObjectsOfType(typeof(LocalizedLabel));
            Assert.IsTrue(labels.Length >= 5, "the title's and the intro's labels: " + labels.Length);
            var english = new Dictionary<LocalizedLabel, string>();
            foreach (LocalizedLabel label in labels)
            {
                Assert.AreEqual(Localization.GetText(label.key), label.text, label.name + " in English");
                english[label] = label.text;
            }

            panel.SelectLanguage("DE");
            Assert.AreEqual(LanguageCode.DE, Localization.GetCurrentLanguage());
            NativeFixtures.PlayFrames(1);
            foreach (LocalizedLabel label in labels)
                Assert.AreEqual(english[label], label.text, label.name + " not before a tenth of a second");
            Seconds(0.1f);
            int changed = 0;
            foreach (LocalizedLabel label in labels)
            {
                Assert.AreEqual(Localization.GetText(label.key), label.text, label.name + " in German");
                Assert.AreEqual(label.text, label.label.text, label.name + " shows it");
                if (label.text != english[label])
                    ++changed;
            }
            Assert.IsTrue(changed >= 3, "German texts differ from the English ones: " + changed);
            LocalizedLabel note = Find<LocalizedLabel>(GameNames.Objects.LanguageNote);
            Assert.IsTrue(note.renderer.enabled, "the note shown for German");

            // The pad: a full-screen kit control of the play level.
            GameObject pad = GameObject.Find(GameNames.Objects.TouchPad);
            Assert.IsTrue(pad != null && pad.GetComponent<TouchPad>() != null, "the touch pad");
            Assert.IsTrue(pad.GetComponent<GuiControl>() != null, "a kit control");
            BoxCollider box = pad.GetComponent<BoxCollider>();
            Assert.IsTrue(box.size.x >= 320f && box.size.y >= 480f, "covering the screen: " + box.size);
            Assert.IsTrue(pad.GetComponent<TouchPad>().scene == Find<PlayManager>(GameNames.Objects.PlayManager), "its play manager found");

            // The manager found the pad and its scene link at set-up, and
            // handed the link itself; the link, not started, keeps the two
            // corners that end a game.
            PlayManager manager = Find<PlayManager>(GameNames.Objects.PlayManager);
            Assert.IsTrue(manager.touchPad == pad.GetComponent<TouchPad>(), "the manager's pad");
            SceneLink link = Find<SceneLink>(GameNames.Objects.SceneLink);
            Assert.IsTrue(link != null && manager.sceneLink == link, "the manager's scene link");
            Assert.IsTrue(link.controller == manager, "the link handed the manager");
            Assert.AreEqual(2, manager.cornersNeeded);
        }

        // A critter knocked off high in play falls through the quiet band
        // without a sound, rustles through the brush band and stops on the
        // stop band above the floor, acting afresh; a crawling one is nudged
        // by the band along the floor.
        [Test]
        public static void AFallEndsOnTheStopThroughTheBrushAndTheFloorNudgesACrawler()
        {
            Until(() => Find<PlayManager>(GameNames.Objects.PlayManager) != null, 30f, "the play level");
            PlayManager manager = Find<PlayManager>(GameNames.Objects.PlayManager);
            Until(() => manager.setUpDone, 5f, "the play manager set up");
            manager.playing = true;
            CritterController critter = manager.critter;
            critter.Reset();
            Seconds(0.1f);
            critter.appeared = true;
            critter.roaming = true;
            critter.transform.position = new Vector3(30f, 80f, 0f);
            NativeFixtures.PlayFrames(1);
            critter.KnockOff();
            bool quietPassed = false;
            float rustledAt = float.NaN;
            float lastFalling = float.NaN;
            Until(() =>
            {
                float y = critter.transform.position.y;
                if (!critter.falling)
                    return true;
                lastFalling = y;
                if (y < 20f && y > -80f)
                    quietPassed |= !critter.rustle.isPlaying;
                if (critter.rustle.isPlaying && float.IsNaN(rustledAt))
                    rustledAt = y;
                return false;
            }, 4f, "the fall's end");
            Assert.IsTrue(quietPassed, "no rustle past the quiet band");
            Assert.IsTrue(rustledAt < -80f && rustledAt > -130f, "a rustle at the brush band (y -100): " + rustledAt);
            Assert.IsTrue(lastFalling > -200f && lastFalling < -170f, "stopped on the stop band above the floor: " + lastFalling);
            Assert.IsTrue(critter.rigidbody.isKinematic && !critter.rigidbody.useGravity && !critter.knockedOff, "its physics stopped");
            Assert.AreEqual(GameNames.Layers.Critters, critter.gameObject.layer);
            // Not roaming any more, it acts afresh: it comes in again.
            Assert.IsFalse(critter.roaming, "no longer roaming");
            Assert.IsTrue(critter.entering, "coming in again: " + critter.stateLabel);
            critter.Reset();

            // An extra critter crawls as the play manager lets it, its body
            // box a trigger: walking down into the nudge band along the
            // floor, it roams within one to four seconds, and, roaming,
            // dodges when it walks in again.
            CritterController extra = manager.crowdVariants[0].GetComponent<CritterController>();
            extra.gameObject.SetActiveRecursively(true);
            Seconds(0.5f);
            extra.Reset();
            extra.mainCollider.isTrigger = true;
            extra.mainCollider.enabled = true;
            extra.appeared = true;
            extra.roaming = false;
            for (int pass = 0; pass < 2; ++pass)
            {
                extra.transform.position = new Vector3(-40f, -120f, 0f);
                Seconds(0.2f);
                Assert.IsFalse(extra.dodging, "not dodging above the band");
                for (int step = 1; step <= 10; ++step)
                {
                    extra.transform.position = new Vector3(-40f, -120f - 10.5f * step, 0f);
                    NativeFixtures.PlayFrames(1);
                }
                if (pass == 0)
                {
                    float nudged = Time.time;
                    Seconds(0.9f);
                    Assert.IsFalse(extra.roaming, "not roaming before a second");
                    Until(() => extra.roaming, 3.3f, "roaming after the nudge");
                    Assert.IsTrue(Time.time - nudged <= 4.2f, "within four seconds");
                }
                else
                    Until(() => extra.dodging, 0.5f, "dodging the nudge while roaming");
            }
            GameObject band = GameObject.Find("NudgeZone");
            Assert.IsTrue(Vector3.Distance(band.transform.position, new Vector3(0f, -223f, 0f)) < 0.01f,
                          "the band stays where it lies: " + band.transform.position);
            extra.Reset();
            manager.playing = false;
        }
    }
}
