using System.Collections.Generic;
using OrrexEngine;
using GameProgressTests;
using OrrexTesting;

namespace GameItemsTests
{
    // Removing placed items (the selection handed over, Event7, the delayed
    // destroy), the busy flag, and using list entries through the panel.
    public class PlacedItemTests
    {
        static PlacedItem Item(int id)
        {
            foreach (PlacedItem item in ItemScene.PlacedItems())
            {
                if (item.itemId == id)
                    return item;
            }
            Assert.IsTrue(false, "item " + id + " restored");
            return null;
        }

        static int SelectedListEntries()
        {
            int selected = 0;
            foreach (GameObject tagged in GameObject.FindGameObjectsWithTag(GameNames.Tags.ListEntry))
            {
                ListItemToggle entry = tagged.GetComponent<ListItemToggle>();
                if (entry != null && entry.isListEntry && entry.selected)
                {
                    Assert.IsFalse(entry.locked, tagged.name + ": a selected entry is not locked");
                    ++selected;
                }
            }
            return selected;
        }

        [Test]
        public static void RemovingTheSelectedItemHandsTheSelectionOnAndDestroysItLater()
        {
            ItemScene.Begin();
            // Odd ids are stored selected.
            Slots.Write(1);
            Slots.Write(2);
            ProgressStore progress = ItemScene.Stored(1, 2);
            PlacedItemStore store = ItemScene.Store;
            store.restoreDone = false;
            store.Init();
            while (!store.restoreDone)
                NativeFixtures.PlayFrames(1);
            PlacedItem first = Item(1), second = Item(2);
            Assert.IsTrue(first.state.selected && !second.state.selected, "item 1 selected");

            using (Event7Recorder heard = new Event7Recorder())
            {
                first.Remove();
                Assert.IsTrue(second.state.selected && !first.state.selected, "the other placed item selected");
                Assert.AreEqual(0, SelectedListEntries(), "no list entry selected");
                Assert.AreEqual("", heard.Text(), "two flags' worth left: no Event7");
                Assert.AreEqual(1, progress.itemCount, "the count");
                Assert.AreEqual("2", string.Join(",", progress.itemIds.ConvertAll(i => i.ToString()).ToArray()), "the id gone");
                Assert.IsFalse(Slots.Exists(1), "its slot deleted");
                NativeFixtures.PlayFrames(1);
                Assert.IsTrue(first == null || first.holder == null, "the holder destroyed at once");
                Assert.IsTrue(first != null, "the item itself still there");
                ItemScene.PlaySeconds(0.1f);
                Assert.IsTrue(first != null, "still there after 0.1 s");
                ItemScene.PlaySeconds(0.1f);
                Assert.IsTrue(first == null, "destroyed after 0.15 s");

                // The last item while one flag is true: a list entry takes the
                // selection and the items are locked with Event7(true).
                progress.flagArrayTrueCount = 1;
                second.Remove();
                Assert.AreEqual(1, SelectedListEntries(), "a list entry selected");
                Assert.AreEqual("True", heard.Text(), "Event7(true)");
                Assert.AreEqual(0, progress.itemCount, "no item left");
                ItemScene.PlaySeconds(0.3f);
                Assert.AreEqual(0, ItemScene.PlacedItems().Count, "gone");
            }
        }

        // Removal's Event7 rules, by what is left (items after it, true flags).
        [Test]
        public static void Event7FollowsWhatIsLeftAfterARemoval()
        {
            // items before, flags, raised
            int[,] cases = { { 1, 1, 1 }, { 1, 2, 0 }, { 2, 0, 1 }, { 2, 1, 0 }, { 3, 0, 0 } };
            for (int c = 0; c < cases.GetLength(0); ++c)
            {
                string name = cases[c, 0] + " items, " + cases[c, 1] + " flags";
                ItemScene.Begin();
                Slots.Write(2);
                ProgressStore progress = ItemScene.Stored(2);
                PlacedItemStore store = ItemScene.Store;
                store.restoreDone = false;
                store.Init();
                while (!store.restoreDone)
                    NativeFixtures.PlayFrames(1);
                progress.itemCount = cases[c, 0];
                progress.flagArrayTrueCount = cases[c, 1];
                using (Event7Recorder heard = new Event7Recorder())
                {
                    Item(2).Remove();
                    Assert.AreEqual(cases[c, 2] == 1 ? "True" : "", heard.Text(), name);
                }
            }
            ItemScene.PlaySeconds(5.5f);
        }

        [Test]
        public static void WhileAMenuIsBusyOpeningTappingAndPressingOnlyLog()
        {
            ItemScene.Begin();
            Slots.Write(2);
            ItemScene.Stored(2);
            PlacedItemStore store = ItemScene.Store;
            store.restoreDone = false;
            store.Init();
            while (!store.restoreDone)
                NativeFixtures.PlayFrames(1);
            ListItemToggle entry = ItemScene.Entry(1);
            ItemPanel panel = ItemScene.Panel;
            ListItemToggle opened = panel.listItem;
            bool selected = entry.selected;
            TitleScreen.menuBusy = true;
            try
            {
                NativeFixtures.BeginLogCapture();
                entry.Open();
                entry.Press();
                Item(2).Tap();
                string[] logged = NativeFixtures.EndLogCapture();
                Assert.AreEqual(opened, panel.listItem, "no entry opened");
                Assert.IsTrue(panel.heldItem == null || panel.heldItem != Item(2), "no item opened");
                Assert.AreEqual(selected, entry.selected, "the selection unchanged");
                Assert.AreEqual(1, Logs.Count(logged, "opened while a menu is busy"), "the open logged");
                Assert.AreEqual(1, Logs.Count(logged, "pressed while a menu is busy"), "the press logged");
                Assert.AreEqual(1, Logs.Count(logged, "a menu is busy, the tap is ignored"), "the tap logged");
                Assert.AreEqual(0, Logs.Count(logged, "GameEvents: Event7"), "nothing raised");
            }
            finally
            {
                TitleScreen.menuBusy = false;
            }
            ItemScene.ClearPlacedItems();
        }

        // Through the panel: an unselected entry is locked and the selection
        // stays; the last entry with no items locks the rest.
        [Test]
        public static void UsingListEntriesLocksThemAndMovesTheSelection()
        {
            ItemScene.Begin();
            ProgressStore progress = ItemScene.Stored();
            ItemPanel panel = ItemScene.Panel;
            ListItemToggle first = ItemScene.Entry(0), third = ItemScene.Entry(2);
            first.Press();
            Assert.IsTrue(first.selected && !third.selected, "the first entry selected");

            third.Open();
            Assert.IsTrue(TitleScreen.menuBusy, "busy while open");
            ItemScene.PlaySeconds(1.1f);
            using (Event7Recorder heard = new Event7Recorder())
            {
                panel.Use();
                Assert.IsTrue(third.locked, "the used entry locked");
                Assert.IsTrue(first.selected, "the selection unchanged");
                Assert.IsFalse(progress.flagArray[2], "its flag cleared");
                Assert.AreEqual(2, progress.flagArrayTrueCount, "one flag fewer");
                Assert.AreEqual("", heard.Text(), "no Event7");
                Assert.IsFalse(TitleScreen.menuBusy, "no longer busy");
            }
            NativeFixtures.PlayFrames(2);
            Assert.IsTrue(third == null, "the used entry destroyed");

            // As if only the first were left.
            progress.flagArrayTrueCount = 1;
            first.Open();
            ItemScene.PlaySeconds(1.1f);
            using (Event7Recorder heard = new Event7Recorder())
            {
                panel.Use();
                Assert.AreEqual("True", heard.Text(), "Event7(true)");
                Assert.AreEqual(0, SelectedListEntries(), "nothing selected");
                Assert.IsTrue(first.locked && !first.selected, "the last one locked");
            }
        }
    }
}
