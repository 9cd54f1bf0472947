using System.Collections.Generic;
using OrrexEngine;
using OrrexTesting;

namespace GameScreensTests
{
    // The screens on another device profile, without touches (their points
    // differ with the screen): the first-run title, each carousel page
    // stepped to by the carousel itself, play once the first run is
    // acknowledged, a placed item from the album and the item panel over it.
    public class GameScreensDeviceTests
    {
        static T Find<T>(string name) where T : Component
        {
            return GameObject.Find(name).GetComponent<T>();
        }

        static void Seconds(float seconds)
        {
            NativeFixtures.PlayFrames((int)(seconds * 30f));
        }

        [Test]
        public static void EveryScreenIsWholeAndApart()
        {
            NativeFixtures.PlayUntilFrame(450);
            Screens.Check("the first-run title " + Screen.width + " x " + Screen.height,
                          Screens.With(Screens.TitleTexts, Screens.With(Screens.TitleControls, "ShowcasePage/StartButton", "FirstRun/FirstRunButton", "TitleScreen/Panel/Face")));

            PageCarousel carousel = Find<PageCarousel>(GameNames.Objects.PageCarousel);
            string[] pages = { "AnimatedCardPage/Motif", "InfoList/Info0", "ScrollList/Scroll0", "ExtraList/Extra0",
                               "OptionsPage/Switch1", "ShowcasePage/StartButton" };
            foreach (string page in pages)
            {
                carousel.ShowNext();
                Seconds(1f);
                Screens.Check("the page with " + page, Screens.With(Screens.TitleTexts, page));
            }

            Find<TitleScreen>(GameNames.Objects.TitleScreen).AcknowledgeFirstRun();
            Seconds(3f);
            List<Drawn> drawn = Screens.Check("play", "Backdrop");
            foreach (Drawn item in drawn)
                Assert.IsFalse(item.path.StartsWith(GameNames.Objects.TitleScreen), "in play: " + item.path);

            // A placed item from the album's garden photo (picked at frame
            // 900 by the input file), confirmed: its photo whole in its row
            // (no line) and in the garden, clear of the list.
            NativeFixtures.PlayUntilFrame(760);
            BackdropController backdrop = Find<BackdropController>(GameNames.Objects.BackdropController);
            backdrop.AddItem();
            NativeFixtures.PlayUntilFrame(1420);
            Find<ItemSetupPanel>(GameNames.Objects.ItemSetupPanel).Confirm();
            NativeFixtures.PlayUntilFrame(1500);
            drawn = Screens.Check("the placed item", "Backdrop", "ItemParts/PartB");
            PlacedItem placed = backdrop.currentItem;
            Drawn row = null, garden = null, frame = null;
            foreach (Drawn item in drawn)
            {
                if (item.renderer.gameObject == placed.partA)
                    row = item;
                if (item.renderer.gameObject == placed.partB)
                    garden = item;
                if (item.renderer.transform.parent == placed.transform && item.renderer.name == "Frame")
                    frame = item;
            }
            Assert.IsTrue(row != null && garden != null && frame != null, "the row's photo, the garden's and the row drawn");
            float scale = Screen.height / 480f;
            Assert.IsTrue(row.rect.width > 16f * scale, "the row's photo whole, not a line: " + row.rect);
            Assert.IsTrue(garden.rect.width > 40f * scale, "the garden's photo: " + garden.rect);
            Assert.IsTrue(garden.rect.yMax < frame.rect.yMin, "the garden's photo " + garden.rect + " clear of the list " + frame.rect);

            // The item panel over it, and its Keep.
            placed.Tap();
            NativeFixtures.PlayFrames(45);
            Screens.Check("the item panel", "ItemPanel/Display1", "ItemPanel/Display3/Photo", "ItemPanel/CloseButton/Caption");
            Find<ItemPanel>(GameNames.Objects.ItemPanel).Close();
            NativeFixtures.PlayFrames(40);
            Screens.NoStaleKnownFaults();
        }
    }
}
