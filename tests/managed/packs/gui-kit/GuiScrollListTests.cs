using System;
using System.Text;
using OrrexEngine;
using OrrexGuiKit;
using OrrexTesting;
using Object = OrrexEngine.Object;

namespace GuiKitTests
{
    // GuiKitChecks' ItemList and its five items: order, layout, the scroll
    // and its refusals by script first, then the touches of containers.txt.
    public class GuiScrollListTests
    {
        static string Shown()
        {
            StringBuilder shown = new StringBuilder();
            for (int i = 0; i < 5; ++i)
                shown.Append(Containers.Item(i).GetComponent<Renderer>().enabled ? '1' : '0');
            return shown.ToString();
        }

        static void AssertLaidOut(GuiScrollList list, float offset, string what)
        {
            float start = 0f;
            foreach (GuiListItem item in list.items)
            {
                Vector3 at = item.transform.localPosition;
                Containers.Near(Containers.MiddleY(start, item.length, offset), at.y, what + ": " + item.name + "'s y");
                // The check's items sit at x 0, z -1 under the list.
                if (item.name.StartsWith("Item"))
                {
                    Assert.AreEqual(0f, at.x, what + ": " + item.name + "'s x kept");
                    Assert.AreEqual(-1f, at.z, what + ": " + item.name + "'s z kept");
                }
                start += item.length;
            }
        }

        static GuiListItem MakeItem(Stage stage, string name, float length)
        {
            GuiListItem item = stage.Make(name, Vector3.zero).AddComponent<GuiListItem>();
            item.length = length;
            item.transform.localPosition = new Vector3(0f, 0f, -1f);
            return item;
        }

        static int Warnings(string[] logged, string text)
        {
            int found = 0;
            foreach (string entry in logged)
            {
                if (entry.Contains(text))
                    ++found;
            }
            return found;
        }

        [Test]
        public static void InsertedItemsAreKeptInListOrderNumberedAndLaidOutByTheirLengths()
        {
            Kit.Ready();
            GuiScrollList list = Containers.List;
            Assert.AreEqual(0, list.items.Length, "the check's list starts empty");
            for (int i = 0; i < 5; ++i)
                list.InsertItem(Containers.Item(i), -1);
            Assert.AreEqual("Item0 Item1 Item2 Item3 Item4", Containers.Names(list), "appended in turn");
            for (int i = 0; i < 5; ++i)
            {
                Assert.AreEqual(i, Containers.Item(i).index, "Item" + i + "'s index");
                Assert.IsTrue(Containers.Item(i).list == list, "Item" + i + "'s list");
            }
            Assert.AreEqual(40f, Containers.Item(4).length, "no length: taken from the collider");
            AssertLaidOut(list, 0f, "at the start");
            Assert.AreEqual("11110", Shown(), "Item3 partly in view, Item4 below it");

            using (Stage stage = new Stage())
            {
                GuiListItem extra = MakeItem(stage, "Extra", 20f);
                list.InsertItem(extra, 0);
                Assert.AreEqual("Extra Item0 Item1 Item2 Item3 Item4", Containers.Names(list), "inserted at 0");
                for (int i = 0; i < 5; ++i)
                    Assert.AreEqual(i + 1, Containers.Item(i).index, "renumbered, Item" + i);
                Assert.IsTrue(extra.transform.parent == list.transform, "a child of the list");
                AssertLaidOut(list, 0f, "after the insert at 0");

                Assert.AreEqual("item", Assert.Throws<ArgumentNullException>(() => list.InsertItem(null, 0)).ParamName,
                                "null");
                list.InsertItem(Containers.Item(0), 3);
                Assert.AreEqual("Extra Item1 Item2 Item0 Item3 Item4", Containers.Names(list), "a listed item moves");
                Assert.AreEqual(3, Containers.Item(0).index, "to the index asked");
                list.InsertItem(Containers.Item(0), 99);
                Assert.AreEqual("Extra Item1 Item2 Item3 Item4 Item0", Containers.Names(list), "beyond the end: appended");
                Assert.AreEqual(5, Containers.Item(0).index, "last");

                list.RemoveItem(extra, false);
                list.InsertItem(Containers.Item(0), 0);
            }
            Assert.AreEqual("Item0 Item1 Item2 Item3 Item4", Containers.Names(list), "back in order");
            AssertLaidOut(list, 0f, "back in order");
        }

        [Test]
        public static void RemovedItemsLeaveTheListDestroyedAtTheFramesEndOrKeptShownAndNoLongerLaidOut()
        {
            GuiScrollList list = Containers.List;
            using (Stage stage = new Stage())
            {
                GuiListItem doomed = MakeItem(stage, "Doomed", 20f);
                list.InsertItem(doomed, 1);
                list.RemoveItem(doomed, true);
                Assert.AreEqual("Item0 Item1 Item2 Item3 Item4", Containers.Names(list), "gone from the list");
                Assert.AreEqual(1, Containers.Item(1).index, "the rest renumbered");
                Assert.IsTrue(doomed.list == null && doomed.index == -1, "in no list");
                Assert.IsTrue(doomed.gameObject != null, "still there in this frame");

                // Destroyed by someone else while listed.
                GuiListItem lost = MakeItem(stage, "Lost", 20f);
                list.InsertItem(lost, 0);
                Object.Destroy(lost.gameObject);
                NativeFixtures.PlayFrames(1);
                Assert.IsTrue(doomed == null, "destroyed at the end of the frame");
                Assert.AreEqual("Item0 Item1 Item2 Item3 Item4", Containers.Names(list), "a destroyed item leaves the list");
                Assert.AreEqual(0, Containers.Item(0).index, "the rest renumbered at once");
                NativeFixtures.PlayFrames(1);
                AssertLaidOut(list, 0f, "closed up at the list's next update");
            }

            GuiListItem kept = Containers.Item(2);
            GuiListItem below = Containers.Item(4);
            list.RemoveItem(kept, false);
            list.RemoveItem(below, false);
            Assert.AreEqual("Item0 Item1 Item3", Containers.Names(list), "both gone");
            Assert.AreEqual(2, Containers.Item(3).index, "Item3 renumbered");
            AssertLaidOut(list, 0f, "closed up");
            Assert.IsTrue(kept.gameObject != null && kept.transform.parent == list.transform, "kept under its former parent");
            Assert.IsTrue(below.GetComponent<Renderer>().enabled, "the hidden one shown again");
            Vector3 keptAt = kept.transform.localPosition;
            list.scrollPosition = 1f;
            Assert.AreEqual(keptAt, kept.transform.localPosition, "no longer laid out");

            string[] logged = NativeFixtures.CaptureLog(() => list.RemoveItem(kept, false));
            Assert.AreEqual(1, logged.Length, "one line for an unlisted item");
            Assert.AreEqual(1, Warnings(logged, "\"Item2\" is not in the list"), "the warning: " + string.Join(" | ", logged));
            Assert.AreEqual("Item0 Item1 Item3", Containers.Names(list), "nothing changed");
            Assert.AreEqual("item", Assert.Throws<ArgumentNullException>(() => list.RemoveItem(null, true)).ParamName,
                            "null");

            list.InsertItem(kept, 2);
            list.InsertItem(below, -1);
            list.scrollPosition = 0f;
            Assert.AreEqual("Item0 Item1 Item2 Item3 Item4", Containers.Names(list), "back in order");
        }

        struct PositionCase
        {
            public float set;
            public float expected;
            public string shown;
        }

        [Test]
        public static void TheScrollPositionIsClampedToTheListsRangeAndAlwaysZeroForAShortList()
        {
            GuiScrollList list = Containers.List;
            PositionCase[] cases = {
                new PositionCase { set = 0.5f, expected = 0.5f, shown = "01110" },
                new PositionCase { set = 1.5f, expected = 1f, shown = "01111" },
                new PositionCase { set = -1f, expected = 0f, shown = "11110" },
            };
            foreach (PositionCase c in cases)
            {
                list.scrollPosition = c.set;
                Assert.AreEqual(c.expected, list.scrollPosition, "set " + c.set);
                AssertLaidOut(list, c.expected * Containers.Range, "set " + c.set);
                Assert.AreEqual(c.shown, Shown(), "the items in view, set " + c.set);
            }
            list.scrollPosition = 0.25f;
            Assert.AreEqual("value", Assert.Throws<ArgumentException>(() => list.scrollPosition = float.NaN).ParamName,
                            "NaN refused");
            Assert.AreEqual(0.25f, list.scrollPosition, "unchanged by NaN");
            list.scrollPosition = 0f;

            using (Stage stage = new Stage())
            {
                GuiScrollList shortList = stage.Make("ShortList", Vector3.zero).AddComponent<GuiScrollList>();
                shortList.viewLength = 160f;
                shortList.InsertItem(MakeItem(stage, "Lone", 30f), -1);
                foreach (float set in new[] { 0.7f, 1f })
                {
                    shortList.scrollPosition = set;
                    Assert.AreEqual(0f, shortList.scrollPosition, "a list shorter than its viewport, set " + set);
                }
                Containers.Near(-15f, GameObject.Find("Lone").transform.localPosition.y, "at the start");
            }
        }

        [Test]
        public static void AHiddenItemGetsBackOnlyTheRenderersTheListSwitchedOffAndKeepsItsCollider()
        {
            GuiScrollList list = Containers.List;
            GuiListItem first = Containers.Item(0);
            Renderer badge = GameObject.Find("Badge").GetComponent<Renderer>();
            badge.enabled = false;
            try
            {
                list.scrollPosition = 1f;
                Assert.IsFalse(first.GetComponent<Renderer>().enabled, "hidden at the end");
                Assert.IsTrue(first.collider.enabled, "its collider left on");
                list.scrollPosition = 0f;
                Assert.IsTrue(first.GetComponent<Renderer>().enabled, "shown again");
                Assert.IsFalse(badge.enabled, "the renderer that was off stays off");

                badge.enabled = true;
                list.scrollPosition = 1f;
                Assert.IsFalse(badge.enabled, "a child's renderer hidden too");
                list.scrollPosition = 0f;
                Assert.IsTrue(badge.enabled, "and shown again");
            }
            finally
            {
                badge.enabled = true;
                list.scrollPosition = 0f;
            }
        }

        [Test]
        public static void APendingManagerLaysTheListOutOnItsNextUpdateAndClearsTheFlag()
        {
            GuiScrollList list = Containers.List;
            GuiListManager manager = list.GetComponent<GuiListManager>();
            GuiListItem first = Containers.Item(0);
            GuiListItem second = Containers.Item(1);
            first.length = 50f;
            NativeFixtures.PlayFrames(1);
            Containers.Near(Containers.MiddleY(40f, 60f, 0f), second.transform.localPosition.y, "not laid out unasked");
            manager.pending = true;
            Containers.Near(Containers.MiddleY(40f, 60f, 0f), second.transform.localPosition.y, "not at once");
            NativeFixtures.PlayFrames(1);
            Assert.IsFalse(manager.pending, "cleared");
            Containers.Near(Containers.MiddleY(50f, 60f, 0f), second.transform.localPosition.y, "laid out by the new length");
            foreach (float bad in new[] { float.NaN, float.PositiveInfinity, -5f })
            {
                first.length = bad;
                list.scrollPosition = 1f;
                Containers.Near(Containers.MiddleY(0f, 60f, 210f - 160f), second.transform.localPosition.y,
                                "a length of " + bad + " takes no room");
            }
            list.scrollPosition = 0f;
            first.length = 40f;
            manager.pending = true;
            NativeFixtures.PlayFrames(1);
            AssertLaidOut(list, 0f, "back");
        }

        [Test]
        public static void ScrollToItemEasesOutToTheItemClampedToTheEndAndAPressOrANewScrollStopsIt()
        {
            GuiScrollList list = Containers.List;
            list.scrollPosition = 0f;
            // Item4 starts at 210, beyond the end of the range (90).
            list.ScrollToItem(Containers.Item(4), 1f);
            Assert.AreEqual(0f, list.scrollPosition, "from the next frame on");
            NativeFixtures.PlayFrames(15);
            Containers.Near(0.75f, list.scrollPosition, "eased out at half time");
            NativeFixtures.PlayFrames(14);
            Assert.IsTrue(list.scrollPosition < 1f, "not there before 1 s");
            NativeFixtures.PlayFrames(1);
            Assert.AreEqual(1f, list.scrollPosition, "at the end after 1 s");
            AssertLaidOut(list, Containers.Range, "at the end");

            Action[] stops = {
                () => list.ProcessInput(new GuiInput(GuiInputCode.Press, new Vector3(70f, 400f, 0f), -1)),
                () => list.scrollPosition = 0.9f,
            };
            foreach (Action stop in stops)
            {
                list.ScrollToItem(Containers.Item(1), 1f);
                NativeFixtures.PlayFrames(3);
                float reached = list.scrollPosition;
                Assert.IsTrue(reached < 1f && reached > 0.4f, "under way: " + reached);
                stop();
                reached = list.scrollPosition;
                NativeFixtures.PlayFrames(3);
                Assert.AreEqual(reached, list.scrollPosition, "stopped");
            }
            // Item1 starts at 40.
            list.ScrollToItem(Containers.Item(1), 0f);
            Containers.Near(40f / Containers.Range, list.scrollPosition, "0 s: at once, the item's start at the top");

            using (Stage stage = new Stage())
            {
                GuiListItem stray = MakeItem(stage, "Stray", 20f);
                string[] logged = NativeFixtures.CaptureLog(() => list.ScrollToItem(stray, 1f));
                Assert.AreEqual(1, Warnings(logged, "\"Stray\" is not in the list"), "one warning: " + string.Join(" | ", logged));
                NativeFixtures.PlayFrames(2);
                Containers.Near(40f / Containers.Range, list.scrollPosition, "nothing changed");
            }
            Assert.Throws<ArgumentException>(() => list.ScrollToItem(Containers.Item(0), float.NaN));
            Assert.Throws<ArgumentException>(() => list.ScrollToItem(Containers.Item(0), -1f));
            Assert.AreEqual("item", Assert.Throws<ArgumentNullException>(() => list.ScrollToItem(null, 1f)).ParamName,
                            "null");
            list.scrollPosition = 0f;
        }

        [Test]
        public static void ADragScrollsTheListATapReachesAShownItemAndNothingReachesAHiddenOneOrAClosedList()
        {
            GuiScrollList list = Containers.List;
            list.scrollPosition = 0f;
            bool armed = true;
            Recorder onList = new Recorder();
            Recorder[] onItems = new Recorder[5];
            list.AddInputDelegate(input => { if (armed) onList.Handler(input); });
            for (int i = 0; i < 5; ++i)
            {
                Recorder recorder = onItems[i] = new Recorder();
                Containers.Item(i).GetComponent<GuiControl>().AddInputDelegate(input => { if (armed) recorder.Handler(input); });
            }
            try
            {
                // Pressed on Item1, up 20 four times, then down past the start.
                NativeFixtures.PlayUntilFrame(80);
                float[] offsets = { 0f, 20f, 40f, 60f, 80f, 0f };
                foreach (float expected in offsets)
                {
                    NativeFixtures.PlayFrames(1);
                    Containers.Near(expected / Containers.Range, list.scrollPosition, "the drag, frame " + (Time.frameCount - 1));
                    Containers.Near(Containers.MiddleY(40f, 60f, expected),
                                    Containers.Item(1).transform.localPosition.y, "Item1 under the finger");
                }
                NativeFixtures.PlayFrames(1);
                // The fourth move takes the finger above the viewport, where
                // Item1 is cut off: the finger is off it from there on.
                Assert.AreEqual("1 7 7 7 4 7 7 2", onItems[1].Codes, "the item's control had the press");
                Assert.AreEqual("1 7 7 7 4 7 7 2", onList.Codes, "and the list heard it all");

                int from = Kit.Logged;
                NativeFixtures.PlayUntilFrame(92);
                Assert.AreEqual("1 3", onItems[2].Codes, "a tap on Item2");
                Assert.AreEqual("1 7 7 7 4 7 7 2 1 3", onList.Codes, "heard by the list");

                NativeFixtures.PlayUntilFrame(97);
                Assert.AreEqual("", onItems[4].Codes, "nothing for the hidden Item4");
                Assert.AreEqual("1 3", Kit.Codes("FullScreen", from), "the tap went through it");

                list.collider.enabled = false;
                NativeFixtures.PlayUntilFrame(102);
                Assert.AreEqual("1 3", onItems[2].Codes, "nothing for an item of a list whose collider is off");
                Assert.AreEqual("1 7 7 7 4 7 7 2 1 3", onList.Codes, "nor for the list");
                Assert.AreEqual("1 3 1 3", Kit.Codes("FullScreen", from), "the tap went through");
            }
            finally
            {
                armed = false;
                list.collider.enabled = true;
                list.scrollPosition = 0f;
            }
        }
    }
}
