using System;
using OrrexEngine;
using OrrexGuiKit;
using OrrexTesting;

namespace GamePagesTests
{
    public class CardPageTests
    {
        [Test]
        public static void TheCardPagePlaysItsClipWhileInViewWithTheCardLook()
        {
            Title.Ready();
            AnimatedCardPage page = Title.Find<AnimatedCardPage>(GameNames.Objects.AnimatedCardPage);
            ProgressStore progress = Title.Find<ProgressStore>(GameNames.Objects.ProgressStore);
            Assert.AreEqual(progress.firstRun, page.firstRunObject.active);
            Transform card = page.card.gameObject.transform;
            Vector3 rest = page.restPosition;

            page.Select();
            NativeFixtures.PlayFrames(1);
            Assert.IsTrue(page.pageAnimation.IsPlaying(GameNames.Clips.CardPage), "its default clip plays");
            Assert.AreEqual(new Vector3(rest.x - 0.008f, rest.y - 0.013f, rest.z), card.localPosition);
            Assert.AreEqual(CardLook.SelectedScale, page.card.scale);
            Assert.AreEqual(CardLook.SelectedColor, page.card.color);

            float start = Time.time;
            page.Deselect();
            Assert.AreEqual(rest, card.localPosition);
            Assert.AreEqual(CardLook.RestColor, page.card.color);
            Title.At(start + 0.5f);
            Assert.IsTrue(page.pageAnimation.isPlaying, "still playing for 1 s");
            // Selected again within the second: the earlier stop still ends it.
            page.Select();
            Title.At(start + 1.1f);
            Assert.IsFalse(page.pageAnimation.isPlaying, "stopped by the first deselect's stop");

            page.HideFirstRunObject();
            Assert.IsFalse(page.firstRunObject.active, "hidden");
            page.firstRunObject.SetActiveRecursively(progress.firstRun);
        }
    }

    public class InfoPageTests
    {
        static InfoListPage Page { get { return Title.Find<InfoListPage>(GameNames.Objects.InfoListPage); } }

        static bool Logged(string[] log, string line)
        {
            return Array.Exists(log, entry => entry.EndsWith(line));
        }

        [Test]
        public static void ItsListIsTouchableOnlyWhileSelectedAndWaitsBeforeScrolling()
        {
            Title.Ready();
            InfoListPage page = Page;
            Assert.AreEqual(5 * 40f, page.listLength);
            Assert.AreEqual(5, page.list.items.Length);
            Assert.IsTrue(page.removedObject == null, "its spare object destroyed");
            Assert.IsFalse(page.list.collider.enabled, "no touches while not selected");

            float start = Time.time;
            page.Select();
            Assert.IsTrue(page.list.collider.enabled, "touches while selected");
            Title.At(start + 1.0f);
            page.Deselect();
            Assert.IsFalse(page.list.collider.enabled, "off again");
            Title.At(start + 2.0f);
            Assert.IsFalse(page.playing, "selected under 1.5 s: no scroll");
            Assert.AreEqual(0f, page.list.scrollPosition);

            page.Select();
            start = Time.time;
            Title.At(start + 1.6f);
            Assert.IsTrue(page.playing, "scrolling after 1.5 s");
            NativeFixtures.PlayFrames(3);
            Assert.IsTrue(page.list.scrollPosition > 0f, "moving");
            page.list.ProcessInput(new GuiInput(GuiInputCode.Press, Vector3.zero, -1));
            Assert.IsFalse(page.playing, "a touch stops it");
            float held = page.list.scrollPosition;
            NativeFixtures.PlayFrames(3);
            Assert.AreEqual(held, page.list.scrollPosition);

            start = Time.time;
            page.Deselect();
            Title.At(start + 1.1f);
            Assert.AreEqual(0f, page.list.scrollPosition);
        }

        [Test]
        public static void PlayRunsOneChainAndStopsAtTheEndWithPlayingSet()
        {
            Title.Ready();
            InfoListPage page = Page;
            page.playing = false;
            page.list.scrollPosition = 0f;
            // Quick enough to see: 200 units at 100 a second, 80 steps.
            page.scrollSpeed = 100f;
            try
            {
                page.Play();
                Assert.AreEqual(2f, page.scrollTime);
                Assert.AreEqual(80f, page.stepCount);
                string[] log = NativeFixtures.CaptureLog(() => page.Play());
                Assert.IsFalse(Logged(log, "InfoListPage: list length 200"), "a second Play does nothing");
                NativeFixtures.PlayFrames(10);
                // A step per frame at most: a second chain would double it.
                float steps = page.list.scrollPosition / page.scrollStep;
                Assert.IsTrue(steps >= 8f && steps <= 11.5f, "one chain: " + steps + " steps in 10 frames");

                page.list.scrollPosition = 0.99f;
                NativeFixtures.PlayFrames(4);
                Assert.AreEqual(1f, page.list.scrollPosition);
                Assert.IsTrue(page.playing, "the end keeps playing set");
                page.list.scrollPosition = 0.5f;
                page.Play();
                NativeFixtures.PlayFrames(4);
                Assert.AreEqual(0.5f, page.list.scrollPosition);

                // A first item missing: no length, nothing to scroll, a log line.
                page.playing = false;
                GuiListItem first = page.items[0];
                page.items[0] = null;
                page.ComputeListLength();
                Assert.AreEqual(0f, page.listLength);
                log = NativeFixtures.CaptureLog(() => page.Play());
                Assert.IsTrue(Logged(log, "InfoListPage: nothing to scroll"), string.Join("\n", log));
                Assert.IsTrue(page.playing, "playing set");
                NativeFixtures.PlayFrames(3);
                Assert.AreEqual(0.5f, page.list.scrollPosition);
                page.items[0] = first;
                page.ComputeListLength();
            }
            finally
            {
                page.scrollSpeed = 0.1f;
                page.playing = false;
                page.list.scrollPosition = 0f;
            }
        }

        [Test]
        public static void LinksLogTheirAddressAndMailNeedsAMailAccount()
        {
            Title.Ready();
            InfoListPage page = Page;
            var links = new[]
            {
                new { open = (Action)page.OpenLinkA, address = GameNames.Urls.InfoLinkA },
                new { open = (Action)page.OpenLinkB, address = GameNames.Urls.InfoLinkB },
                new { open = (Action)page.OpenLinkC, address = GameNames.Urls.InfoLinkC },
            };
            foreach (var link in links)
            {
                string[] log = NativeFixtures.CaptureLog(link.open);
                Assert.IsTrue(Logged(log, "InfoListPage: opening " + link.address), string.Join("\n", log));
            }
            string[] mail = NativeFixtures.CaptureLog(() => page.SendMail());
            Assert.IsTrue(Logged(mail, "InfoListPage: mail"), string.Join("\n", mail));
            Assert.IsFalse(Array.Exists(mail, line => line.Contains("mail composer")), "no composer without mail");
        }
    }

    public class ScrollingPagesTests
    {
        [Test]
        public static void TheScrollingPageWaitsFourSecondsAndKeepsItsBlinkersUntilOneAfter()
        {
            Title.Ready();
            ScrollingListPage page = Title.Find<ScrollingListPage>("ScrollingListPage");
            Assert.IsTrue(page.list.collider.enabled, "its list always takes touches");
            float start = Time.time;
            page.Select();
            Assert.IsTrue(page.extraA.running && page.extraB.running, "blinking");
            Title.At(start + 3.5f);
            page.Deselect();
            Assert.IsTrue(page.list.collider.enabled, "still touchable");
            Title.At(start + 4.2f);
            Assert.IsFalse(page.playing, "selected under 4 s: no scroll");
            Assert.IsTrue(page.extraA.running && page.extraB.running, "blinking until 1 s after");
            Title.At(start + 4.6f);
            Assert.IsFalse(page.extraA.running || page.extraB.running, "stopped");

            start = Time.time;
            page.Select();
            Title.At(start + 4.1f);
            Assert.IsTrue(page.playing, "after 4 s it scrolls");
            page.list.ProcessInput(new GuiInput(GuiInputCode.Release, Vector3.zero, -1));
            Assert.IsFalse(page.playing, "a release on the list stops it");
            page.Deselect();
            Title.At(Time.time + 1.1f);
            Assert.AreEqual(0f, page.list.scrollPosition);
        }

        [Test]
        public static void TheExtraPageScrollsOnlyWhenToldAndKeepsItsPlace()
        {
            Title.Ready();
            ExtraListPage page = Title.Find<ExtraListPage>("ExtraListPage");
            float start = Time.time;
            page.Select();
            Title.At(start + 2f);
            Assert.IsFalse(page.playing, "never by itself");
            Assert.AreEqual(0f, page.list.scrollPosition);
            page.scrollSpeed = 400f;
            string[] log = NativeFixtures.CaptureLog(() => page.Play());
            Assert.AreEqual(5, Array.FindAll(log, line => line.Contains("ExtraListPage: ")).Length, string.Join("\n", log));
            Title.Until(() => page.list.scrollPosition >= 1f, 2f, "scrolled to the end");
            page.Deselect();
            Title.At(Time.time + 1.1f);
            Assert.IsFalse(page.playing, "cleared");
            Assert.AreEqual(1f, page.list.scrollPosition, "keeps its place");
            page.scrollSpeed = 0.1f;
            page.list.scrollPosition = 0f;
        }
    }
}
