using System.Collections.Generic;
using OrrexEngine;
using OrrexGuiKit;
using OrrexTesting;

namespace GameScreensTests
{
    // The full play-through (play-through-full.txt) from a first start,
    // checked at its named steps from the scene itself: no two texts
    // overprint, no text lies under an opaque sprite drawn after it, every
    // text is whole on the screen, the loading text is gone once the title
    // is loaded, and the step's objects are drawn. The tests run in order
    // along the one play-through.
    public class GameScreensTests
    {
        static readonly string[] TitleTexts = Screens.TitleTexts;
        static readonly string[] TitleControls = Screens.TitleControls;

        static List<Drawn> Step(int frame, string what, params string[] expected)
        {
            NativeFixtures.PlayUntilFrame(frame);
            return Screens.Check(what + " (frame " + frame + ")", expected);
        }

        static string[] With(string[] a, params string[] b)
        {
            return Screens.With(a, b);
        }

        static void Lacks(List<Drawn> drawn, string what, params string[] names)
        {
            Screens.Lacks(drawn, what, names);
        }

        static GameObject Arrow()
        {
            return GameObject.Find(GameNames.Objects.PageCarousel).transform.Find("Next").gameObject;
        }

        static Drawn Critter(List<Drawn> drawn)
        {
            foreach (Drawn item in drawn)
            {
                if (item.path.StartsWith("Critter0/"))
                    return item;
            }
            return null;
        }

        [Test]
        public static void TheIntroShowsItsBarAndLoadingTextOverTheCover()
        {
            List<Drawn> drawn = Step(20, "the intro", "IntroDirector/BarTrack", "IntroDirector/Outro");
            Lacks(drawn, "the intro covers the title", TitleTexts);
        }

        [Test]
        public static void TheFirstRunTitleShowsTheShowcasePageInItsBand()
        {
            List<Drawn> drawn = Step(450, "the first-run title", With(TitleTexts, With(TitleControls,
                "TitleScreen/Logo", "ShowcasePage/StartButton", "ShowcasePage/Turner", "FirstRun/FirstRunButton")));
            Lacks(drawn, "only the showcase page", "AnimatedCardPage/Motif", "OptionsPage/Switch1");
            TapToPlayOn(drawn, "FirstRun/FirstRunButton", "AcknowledgeFirstRun");
            Lacks(drawn, "the first-run button in the start button's place", "TitleScreen/FirstButton");
            Assert.IsTrue(ScreenScan.Named(drawn, "IntroDirector/").Count == 0, "the intro's view is off");
        }

        // "Tap to play" lies whole on the one control that starts the game,
        // which calls the entry; the side buttons, which start nothing, draw
        // nothing.
        static void TapToPlayOn(List<Drawn> drawn, string button, string entry)
        {
            Drawn text = ScreenScan.Named(drawn, "TitleScreen/TapText")[0];
            List<Drawn> found = ScreenScan.Named(drawn, button);
            Assert.IsTrue(found.Count == 1, button + " drawn");
            Rect r = found[0].rect;
            Assert.IsTrue(text.rect.xMin >= r.xMin && text.rect.xMax <= r.xMax && text.rect.yMin >= r.yMin && text.rect.yMax <= r.yMax,
                          "\"" + text.text.text + "\" " + text.rect + " on " + button + " " + r);
            GuiControl control = found[0].renderer.GetComponent<GuiControl>();
            Assert.IsTrue(control != null && control.methodName == entry && found[0].renderer.collider.enabled,
                          button + " calls " + entry);
            foreach (Drawn item in drawn)
                Assert.IsTrue(item.text == null || item == text || item.text.text != text.text.text, item.path + " shows the label too");
            Lacks(drawn, "the side buttons start nothing", "TitleScreen/SecondaryA", "TitleScreen/SecondaryB");
        }

        [Test]
        public static void EachCarouselPageSlidesInAlone()
        {
            object[,] pages = {
                { 490, "the card page", new[] { "AnimatedCardPage/Motif" }, "ShowcasePage/StartButton" },
                { 530, "the info list page", new[] { "InfoList/Info0", "InfoListPage/LinkA", "InfoListPage/Mail" }, "AnimatedCardPage/Motif" },
                { 570, "the scrolling list page", new[] { "ScrollList/Scroll0" }, "InfoList/Info0" },
                { 610, "the extra list page", new[] { "ExtraList/Extra0" }, "ScrollList/Scroll0" },
                { 650, "the options page", new[] { "OptionsPage/Switch1", "CreatureSize/Knob", "AppearDelay/Knob" }, "ExtraList/Extra0" },
                { 666, "the options page, its first switch off", new[] { "OptionsPage/Switch1" }, "ExtraList/Extra0" },
                { 680, "the options page after its switch", new[] { "OptionsPage/Switch1" }, "ExtraList/Extra0" },
                { 760, "the showcase page again", new[] { "ShowcasePage/StartButton" }, "OptionsPage/Switch1" } };
            for (int i = 0; i < pages.GetLength(0); ++i)
            {
                string what = (string)pages[i, 1];
                List<Drawn> drawn = Step((int)pages[i, 0], what, With(TitleTexts, With(TitleControls, (string[])pages[i, 2])));
                Lacks(drawn, what, (string)pages[i, 3]);
                if ((int)pages[i, 0] == 666 || (int)pages[i, 0] == 680)
                    SwitchOneShows((int)pages[i, 0] == 680);
                if ((int)pages[i, 0] == 650)
                    OnTheCard(drawn, "OptionsPage/Card", "OptionsPage/Language", "OptionsPage/FirstRun");
            }
        }

        // A page's own sprites lie whole on its card and are drawn over it,
        // not left under it with an edge showing.
        static void OnTheCard(List<Drawn> drawn, string card, params string[] names)
        {
            Drawn face = ScreenScan.Named(drawn, card)[0];
            foreach (string name in names)
            {
                List<Drawn> found = ScreenScan.Named(drawn, name);
                Assert.IsTrue(found.Count == 1, name + " drawn");
                Rect r = found[0].rect;
                Assert.IsTrue(r.xMin >= face.rect.xMin && r.xMax <= face.rect.xMax && r.yMin >= face.rect.yMin && r.yMax <= face.rect.yMax,
                              name + " " + r + " on the card " + face.rect);
                Assert.IsTrue(found[0].After(face), name + " drawn over the card");
            }
        }

        // The play level's creature hands itself to the options page, whose
        // first switch then turns it off and on again.
        static void SwitchOneShows(bool on)
        {
            OptionsPage options = GameObject.Find(GameNames.Objects.OptionsPage).GetComponent<OptionsPage>();
            ProgressStore progress = GameObject.Find(GameNames.Objects.ProgressStore).GetComponent<ProgressStore>();
            CreatureController creature = options.switch1Target;
            Assert.IsTrue(creature != null && creature.gameObject.name == "Creature", "the switch holds the creature");
            Assert.AreEqual(on, creature.creatureEnabled, "the creature");
            Assert.AreEqual(on, progress.option1, "the option");
            Assert.AreEqual(on ? GameNames.Clips.SwitchOn : GameNames.Clips.SwitchOff, options.switchSprites[0].clip);
        }

        // The five choices are the choice list's items, laid out across the
        // bottom in view; each open one is chosen by its tap, the locked fifth
        // takes none.
        [Test]
        public static void TheChoiceListShowsTheFiveChoicesAndEachTapChoosesItsOwn()
        {
            ChoiceMenu menu = GameObject.Find(GameNames.Objects.ChoiceMenu).GetComponent<ChoiceMenu>();
            GuiScrollList list = GameObject.Find(GameNames.Objects.ChoiceList).GetComponent<GuiScrollList>();
            int[,] taps = { { 780, 1 }, { 800, 2 }, { 820, 3 }, { 840, 3 }, { 870, 0 } };
            for (int i = 0; i < taps.GetLength(0); ++i)
            {
                int chosen = taps[i, 1];
                List<Drawn> drawn = Step(taps[i, 0], "choice " + chosen + " taken", With(TitleTexts,
                    "Choice" + chosen + "/Selected", "Choice4/Normal", "Choice4/Lock"));
                Assert.AreEqual(chosen, menu.currentId, "at frame " + taps[i, 0]);
                Assert.AreEqual(5, list.items.Length, "the list holds the five choices");
                for (int c = 0; c < 5; ++c)
                {
                    Assert.IsTrue(list.items[c].gameObject == menu.items[c].gameObject, "choice " + c + " is item " + c);
                    string look = "Choice" + c + (c == chosen ? "/Selected" : "/Normal");
                    List<Drawn> shown = ScreenScan.Named(drawn, look);
                    Assert.IsTrue(shown.Count == 1, look + " drawn");
                    Rect r = shown[0].rect;
                    // Across the bottom, 60 points apart from x 40, as the taps expect.
                    Assert.IsTrue(Mathf.Abs(r.center.x - (40f + 60f * c)) < 2f && Mathf.Abs(r.center.y - 40f) < 2f,
                                  look + " at " + r);
                }
                ChoiceLabelsShow(drawn, "at frame " + taps[i, 0]);
            }
        }

        // The four open choices show their look's name in white whatever was
        // highlighted or whichever language is on; the locked fifth shows its
        // lock in place of a name.
        static void ChoiceLabelsShow(List<Drawn> drawn, string what)
        {
            for (int c = 0; c < 5; ++c)
            {
                for (int l = 0; l < (c == 4 ? 3 : 1); ++l)
                {
                    string name = "Choice" + c + "/" + (c == 4 ? "Unlocked/" : "") + "Label" + l;
                    List<Drawn> shown = ScreenScan.Named(drawn, name);
                    if (c == 4)
                        Assert.IsTrue(shown.Count == 0, what + ": " + name + " drawn over the lock");
                    else
                        Assert.IsTrue(shown.Count == 1 && shown[0].text.color == Color.white,
                                      what + ": " + name + (shown.Count == 1 ? " is " + shown[0].text.color : " not drawn"));
                }
            }
            Assert.IsTrue(ScreenScan.Named(drawn, "Choice4/Lock").Count == 1, what + ": the lock drawn");
        }

        [Test]
        public static void TheLanguagePanelChangesEveryLabelAndIsSaved()
        {
            // The tap that opened it highlighted the first choice: its mark
            // shows, no choice's number fades.
            List<Drawn> drawn = Step(920, "the language panel open", With(TitleTexts, "LanguagePanel/EN", "LanguagePanel/FR", "LanguagePanel/DE",
                                                                          "LanguagePanel/PutAway", "Choice0/Mark"));
            ChoiceLabelsShow(drawn, "the panel open");
            drawn = Step(960, "French", TitleTexts);
            ChoiceLabelsShow(drawn, "in French");
            ProgressStore progress = GameObject.Find(GameNames.Objects.ProgressStore).GetComponent<ProgressStore>();
            Assert.AreEqual("FR", progress.languageCode);
            Assert.AreEqual("FR", PlayerPrefs.GetString(GameNames.Keys.Language));
            foreach (Drawn item in drawn)
            {
                if (item.text != null && !string.IsNullOrEmpty(item.text.key))
                    Assert.AreEqual(Localization.GetText(item.text.key), item.text.text, item.path + " in French");
            }
            Assert.AreEqual(Localization.GetText(GameNames.Text.Title), ScreenScan.Named(drawn, "TitleScreen/TitleText")[0].text.text);
            drawn = Step(1030, "English again", TitleTexts);
            ChoiceLabelsShow(drawn, "in English again");
            Assert.AreEqual("EN", progress.languageCode);
            Assert.AreEqual("Critter Garden", ScreenScan.Named(drawn, "TitleScreen/TitleText")[0].text.text);
            // Its close button puts it away below the view and frees the menu.
            drawn = Step(1070, "the language panel closed", With(TitleTexts, "TitleScreen/Logo"));
            Lacks(drawn, "the panel put away", "LanguagePanel/EN", "LanguagePanel/FR", "LanguagePanel/DE", "LanguagePanel/PutAway");
            LanguagePanel panel = GameObject.Find(GameNames.Objects.LanguagePanel).GetComponent<LanguagePanel>();
            Assert.IsFalse(panel.openB, "the panel closed");
            Assert.AreEqual(panel.hiddenPosition, panel.transform.localPosition);
            Assert.IsFalse(TitleScreen.menuBusy, "the menu free again");
        }

        [Test]
        public static void ATapOnTheSpinningPropPlaysOneOfItsIdleClipsAndThePulsesHaveRun()
        {
            SpinningProp prop = GameObject.Find(GameNames.Objects.SpinningProp).GetComponent<SpinningProp>();
            Assert.AreEqual(-1, prop.lastClip, "no idle clip before the tap");
            Step(1077, "the prop's idle clip", With(TitleTexts, "SpinningProp/Body/Face"));
            Assert.IsTrue(prop.lastClip >= 0 && prop.clipAnimation.isPlaying, "an idle clip playing: " + prop.lastClip);
            // The crossing mover has passed the intro's pulses on the title by
            // now, at its track's speeds (4 units in 2 to 5 s, the first
            // crossing in 6 s): a step of 0.013 to 0.04 a tick, up to a
            // fifteenth more when the half-second measure ends a frame late.
            IntroDirector intro = GameObject.Find(GameNames.Objects.IntroDirector).GetComponent<IntroDirector>();
            // A pulse the mover enters near the end of a crossing measures less
            // of it, so only the bound that keeps a pulse visible holds for all.
            int pulsed = 0, atCrossingSpeed = 0;
            foreach (ContactPulseSprite pulse in intro.outroTargets)
            {
                if (pulse.step > 0f)
                {
                    ++pulsed;
                    Assert.IsTrue(pulse.step <= 0.043f, pulse.name + "'s step " + pulse.step);
                    if (pulse.step >= 0.013f)
                        ++atCrossingSpeed;
                }
            }
            Assert.IsTrue(pulsed > 0 && atCrossingSpeed > 0, "the mover set off a pulse at its crossing speed");
        }

        [Test]
        public static void PlayShowsTheBackdropAndNothingOfTheTitle()
        {
            List<Drawn> drawn = Step(1160, "play", "Backdrop", "AddButton");
            foreach (Drawn item in drawn)
                Assert.IsFalse(item.path.StartsWith(GameNames.Objects.TitleScreen) || item.path.StartsWith(GameNames.Objects.ChoiceMenu),
                               "in play: " + item.path);
            // The title partner hid the carousel's arrows.
            Assert.IsFalse(Arrow().renderer.enabled || Arrow().collider.enabled, "the arrow hidden in play");
            // The rows show their name and picture; the compact look's marks,
            // which nothing in play explains, are not drawn.
            foreach (string row in new[] { "ListEntry0/", "ListEntry1/", "ListEntry2/" })
                Lacks(drawn, "the item rows", row + "AltMarker", row + "Badge", row + "StyleA0", row + "StyleB1", row + "StyleC2");
            CreatureStaysUnderTheItemRows(drawn);
            // Three garden things a player tells apart by name and picture.
            string[] names = { GameNames.Text.ItemBirdhouse, GameNames.Text.ItemCan, GameNames.Text.ItemPot };
            for (int row = 0; row < 3; ++row)
            {
                List<Drawn> name = ScreenScan.Named(drawn, "ListEntry" + row + "/Primary");
                Assert.IsTrue(name.Count == 1 && name[0].text.text == Localization.GetText(names[row]),
                              "row " + row + " is named " + (name.Count == 1 ? "\"" + name[0].text.text + "\"" : "nothing"));
                Assert.IsTrue(ScreenScan.Named(drawn, "ListEntry" + row + "/Body/Look" + row).Count == 1, "row " + row + "'s picture");
                Lacks(drawn, "the stock picture", "ListEntry" + row + "/Body/Sprite", "ListEntry" + row + "/Body/Tint");
            }
        }

        // The creature roams under the item rows: at the top of its area its
        // body, whichever way it turns, stays clear of the lowest row.
        static void CreatureStaysUnderTheItemRows(List<Drawn> drawn)
        {
            List<Drawn> body = ScreenScan.Named(drawn, "CreatureHome/Creature/Body");
            Assert.IsTrue(body.Count == 1, "the creature drawn");
            CreatureController creature = body[0].renderer.transform.parent.GetComponent<CreatureController>();
            float reach = Mathf.Max(body[0].rect.width, body[0].rect.height) / 2f;
            float highest = body[0].view.WorldToScreenPoint(creature.topCentre).y + reach;
            foreach (Drawn row in ScreenScan.Named(drawn, "/Frame"))
            {
                if (row.path.StartsWith(GameNames.Objects.ItemList + "/"))
                    Assert.IsTrue(highest <= row.rect.yMin, "the creature reaches " + highest + ", into " + row.path + " " + row.rect);
            }
        }

        // The creature roams the whole screen under the rows: frame by frame,
        // turning, dashing or exploring toward an edge, its body stays whole
        // on the screen until it runs away.
        [Test]
        public static void TheCreaturesBodyStaysWholeOnTheScreen()
        {
            int seen = 0;
            for (int frame = 1161; frame <= 1509; ++frame)
            {
                NativeFixtures.PlayUntilFrame(frame);
                if (frame == 1200)
                    PutCreatureHalfOffTheEdge(frame);
                if (CreatureWholeOnScreen(frame))
                    ++seen;
            }
            Assert.IsTrue(seen >= 200, "the creature shown on " + seen + " frames of play");
        }

        // Stopped with its centre on the screen's left edge, as a dash's
        // circle or an explore toward an edge point can leave it, the
        // creature is drawn whole by the next frame; then it goes on.
        static void PutCreatureHalfOffTheEdge(int frame)
        {
            CreatureController creature = (CreatureController)Object.FindObjectOfType(typeof(CreatureController));
            Assert.IsTrue(creature.present, "the creature in play at frame " + frame);
            creature.StopEverything();
            Vector3 edge = creature.viewCamera.ScreenToWorldPoint(new Vector3(0f, Screen.height / 2f, creature.cameraDepth));
            creature.transform.position = new Vector3(edge.x, edge.y, creature.transform.position.z);
            NativeFixtures.PlayUntilFrame(frame + 1);
            CreatureWholeOnScreen(frame + 1);
            creature.React();
        }

        // False when the creature is away (not shown, or running off).
        static bool CreatureWholeOnScreen(int frame)
        {
            CreatureController creature = (CreatureController)Object.FindObjectOfType(typeof(CreatureController));
            Renderer body = creature.bodyVisual.renderer;
            if (!creature.present || !creature.bodyVisual.active)
                return false;
            Vector3 low = creature.viewCamera.WorldToScreenPoint(body.bounds.min);
            Vector3 high = creature.viewCamera.WorldToScreenPoint(body.bounds.max);
            Assert.IsTrue(low.x >= -1f && low.y >= -1f && high.x <= Screen.width + 1f && high.y <= Screen.height + 1f,
                          "frame " + frame + ": the creature's body at x " + low.x + " to " + high.x + ", y " + low.y + " to " + high.y
                          + " on a screen of " + Screen.width + " x " + Screen.height);
            return true;
        }

        [Test]
        public static void TheCritterComesInIsFlungFallsAtTheShakeAndStopsOverTheFloor()
        {
            List<Drawn> drawn = Step(1510, "the critter in", "Backdrop");
            CreatureWholeOnScreen(1510);
            Assert.IsTrue(Critter(drawn) != null, "the critter drawn");
            Step(1580, "after the fling", "Backdrop");
            CritterController critter = GameObject.Find("Critter0").GetComponent<CritterController>();
            NativeFixtures.PlayUntilFrame(1621);
            Vector3 before = critter.transform.position;
            bool knocked = false, fell = false;
            for (int frame = 1622; frame <= 1665; ++frame)
            {
                if (frame == 1650)
                    Step(1650, "the critters knocked off", "Backdrop");
                else
                    NativeFixtures.PlayUntilFrame(frame);
                CreatureWholeOnScreen(frame);
                knocked |= critter.knockedOff;
                fell |= critter.falling && critter.rigidbody.useGravity && !critter.rigidbody.isKinematic;
            }
            Assert.IsTrue(knocked && fell, "knocked off at the shake, falling under gravity");
            // The stop band over the floor ends its fall (how long it takes
            // depends on where the fling left it): it comes in again.
            for (int frame = 1666; frame <= 1720 && critter.falling; ++frame)
                NativeFixtures.PlayUntilFrame(frame);
            Assert.IsTrue(!critter.falling && critter.rigidbody.isKinematic, "stopped");
            Assert.IsTrue(!critter.roaming && critter.entering, "coming in again: " + critter.stateLabel);
            Assert.IsTrue(Vector3.Distance(before, critter.transform.position) > 20f,
                          "moved away from " + before + " to " + critter.transform.position);
        }

        [Test]
        public static void ThePlacedItemIsMadeFromAPhotoByTouchesAlone()
        {
            ProgressStore progress = GameObject.Find(GameNames.Objects.ProgressStore).GetComponent<ProgressStore>();
            Assert.AreEqual(0, progress.itemCount, "a first run has no item");
            // The photo picker is up over the set-up panel, which its pick
            // answers (docs/screens shows it at this frame).
            NativeFixtures.PlayUntilFrame(1800);
            string[] up = SystemScreenFixtures.ScreensUp();
            Assert.IsTrue(up.Length > 0 && up[0] == "photo picker" && System.Array.IndexOf(up, "photo picker|Picture 1|4|48|75|75") > 0,
                          "the picker up with the album's first picture first: " + string.Join("; ", up));
            // The set-up panel covers play and shows the new item in its well
            // and, as the hints run, the bar filling its track.
            List<Drawn> drawn = Step(1950, "the set-up panel", "ItemSetupPanel/PanelBackdrop", "ItemSetupPanel/Well/Picture",
                                     "ItemSetupPanel/MarkA", "ItemSetupPanel/MarkB");
            Lacks(drawn, "play under the set-up panel", "ItemScrollList/ListEntry0/Frame", "ItemParts/PartB");
            Rect bar = ScreenScan.Named(drawn, "ItemSetupPanel/MarkA")[0].rect, track = ScreenScan.Named(drawn, "ItemSetupPanel/MarkB")[0].rect;
            Assert.IsTrue(bar.width > 8f && bar.height >= 6f && bar.xMin >= track.xMin && bar.xMax < track.xMax && bar.yMin >= track.yMin &&
                          bar.yMax <= track.yMax, "the bar (" + bar + ") fills its track (" + track + ") from its left end");
            drawn = Step(2290, "the set-up panel's buttons", "ItemSetupPanel/Well/Photo", "ItemSetupPanel/ConfirmButton");
            BackdropController backdrop = GameObject.Find(GameNames.Objects.BackdropController).GetComponent<BackdropController>();
            Assert.AreEqual(backdrop.currentTexture, ScreenScan.Named(drawn, "Well/Photo")[0].renderer.material.mainTexture, "the well shows the photo");

            drawn = Step(2350, "the new placed item", "Backdrop", "AddButton");
            Assert.AreEqual("finished", backdrop.stateLabel);
            Assert.AreEqual(1, progress.itemCount, "the item counted");
            Assert.AreEqual(progress.maxItems, progress.itemCount + progress.flagArrayTrueCount, "the list full");
            Assert.IsTrue(backdrop.currentItem != null && backdrop.currentItem.partA.renderer.material.mainTexture != null, "with its photo");
            Screens.Lacks(drawn, "the set-up panel closed", "ItemSetupPanel/PanelBackdrop");
            PhotoShowsOnceInItsRowAndTheGarden(drawn, backdrop.currentItem, backdrop.currentTexture);
        }

        // The photo whole on its row (the picture well's height, beside the
        // row's name) and once in the garden, large, on its stand; the
        // item's third part and the stock picture are not drawn.
        static void PhotoShowsOnceInItsRowAndTheGarden(List<Drawn> drawn, PlacedItem item, Texture photo)
        {
            Drawn row = Of(drawn, item.partA, "the row's picture");
            Drawn garden = Of(drawn, item.partB, "the garden's picture");
            Drawn stand = Of(drawn, item.holder, "the stand");
            Assert.IsTrue(Mathf.Abs(row.rect.height - PhotoPicture.PartHeight) < 1f && row.rect.width > 8f, "the row's photo " + row.rect);
            Assert.IsTrue(Mathf.Abs(garden.rect.height - PhotoPicture.GardenHeight) < 1f && garden.rect.width > 40f, "the garden's photo " + garden.rect);
            Assert.AreEqual(photo, row.renderer.material.mainTexture, "the row shows the photo");
            Assert.AreEqual(photo, garden.renderer.material.mainTexture, "the garden shows the photo");
            Assert.IsTrue(stand.rect.yMin < garden.rect.yMin && stand.rect.yMax > garden.rect.yMin, "the stand under the photo " + stand.rect);
            Drawn frame = Of(drawn, item.transform.Find("Frame").gameObject, "the row's frame");
            Assert.IsTrue(row.rect.xMin >= frame.rect.xMin && row.rect.xMax <= frame.rect.xMax && row.rect.yMin >= frame.rect.yMin &&
                          row.rect.yMax <= frame.rect.yMax, "the row's photo " + row.rect + " on its row " + frame.rect);
            Assert.IsFalse(Overlap(garden.rect, ListRect(drawn)), "the garden's photo clear of the list: " + garden.rect);
            foreach (GameObject hidden in new[] { item.partC, item.state.sprite.gameObject, item.state.tintTarget })
            {
                foreach (Drawn other in drawn)
                    Assert.IsFalse(other.renderer.gameObject == hidden, hidden.name + " drawn");
            }
        }

        static Drawn Of(List<Drawn> drawn, GameObject part, string what)
        {
            foreach (Drawn item in drawn)
            {
                if (item.renderer.gameObject == part)
                    return item;
            }
            Assert.IsTrue(false, what + " (" + part.name + ") not drawn");
            return null;
        }

        static bool Overlap(Rect a, Rect b)
        {
            return ScreenScan.Overlap(a, b, 0f);
        }

        // The rows' frames, joined.
        static Rect ListRect(List<Drawn> drawn)
        {
            Rect all = new Rect();
            bool any = false;
            foreach (Drawn row in ScreenScan.Named(drawn, "/Frame"))
            {
                if (!row.path.StartsWith(GameNames.Objects.ItemList + "/"))
                    continue;
                all = any ? Rect.MinMaxRect(Mathf.Min(all.xMin, row.rect.xMin), Mathf.Min(all.yMin, row.rect.yMin),
                                            Mathf.Max(all.xMax, row.rect.xMax), Mathf.Max(all.yMax, row.rect.yMax)) : row.rect;
                any = true;
            }
            Assert.IsTrue(any, "the rows drawn");
            return all;
        }

        // The item panel in its three forms, each with its labelled way out:
        // the full list's notice (OK), over the placed item and over an
        // entry (Keep and Remove), the item's name and picture enlarged. While
        // it is open its cover takes every touch its buttons do not.
        [Test]
        public static void TheItemPanelShowsWhatItOpensAndItsButtonsSayWhatTheyDo()
        {
            ItemPanel panel = GameObject.Find(GameNames.Objects.ItemPanel).GetComponent<ItemPanel>();
            List<Drawn> drawn = Step(2400, "the full list's notice", "ItemPanel/Display2", "ItemPanel/Display2/Heading",
                                     "ItemPanel/Display5", "ItemPanel/Display5/Room", "ItemPanel/VariantButton", "ItemPanel/VariantButton/Caption");
            Lacks(drawn, "the item form", "ItemPanel/Display1", "ItemPanel/UseButton", "ItemPanel/CloseButton", "Backdrop");
            Assert.IsTrue(panel.open && panel.collider.enabled, "the cover takes the touches");
            Caption(drawn, "ItemPanel/VariantButton/Caption", GameNames.Text.PanelOk);
            Caption(drawn, "ItemPanel/Display2/Heading", GameNames.Text.ItemFull);
            NativeFixtures.PlayUntilFrame(2440);
            Assert.IsTrue(!panel.open && !panel.collider.enabled && !TitleScreen.menuBusy, "OK closed the notice");

            PlacedItem item = ((BackdropController)Object.FindObjectOfType(typeof(BackdropController))).currentItem;
            drawn = Step(2500, "the item panel over the placed item", "ItemPanel/Display1", "ItemPanel/Display3/Photo", "ItemPanel/Display4",
                         "ItemPanel/UseButton/Caption", "ItemPanel/CloseButton/Caption");
            Lacks(drawn, "the notice and the entries' looks", "ItemPanel/Display2", "ItemPanel/VariantButton", "ItemPanel/Display3/Look0");
            Caption(drawn, "ItemPanel/Display1/Name", GameNames.Text.ItemPhoto);
            Caption(drawn, "ItemPanel/UseButton/Caption", GameNames.Text.PanelItemRemove);
            Caption(drawn, "ItemPanel/CloseButton/Caption", GameNames.Text.PanelKeep);
            Caption(drawn, "ItemPanel/Display4", GameNames.Text.ItemUseNote);
            Assert.AreEqual(item.partA.renderer.material.mainTexture, ScreenScan.Named(drawn, "Display3/Photo")[0].renderer.material.mainTexture,
                            "the photo enlarged");
            NativeFixtures.PlayUntilFrame(2540);
            Assert.IsTrue(!panel.open && !TitleScreen.menuBusy && item != null, "Keep closed it, the item kept");

            drawn = Step(2600, "the item panel over the birdhouse", "ItemPanel/Display1", "ItemPanel/Display3/Look0", "ItemPanel/UseButton");
            Lacks(drawn, "only the birdhouse", "ItemPanel/Display3/Look1", "ItemPanel/Display3/Look2", "ItemPanel/Display3/Photo");
            Caption(drawn, "ItemPanel/Display1/Name", GameNames.Text.ItemBirdhouse);
            ProgressStore progress = GameObject.Find(GameNames.Objects.ProgressStore).GetComponent<ProgressStore>();
            drawn = Step(2646, "the birdhouse removed", "Backdrop", "AddButton");
            Assert.IsTrue(!panel.open && !TitleScreen.menuBusy, "Remove closed the panel");
            Assert.AreEqual(2, progress.flagArrayTrueCount, "the birdhouse used up");
            Assert.IsFalse(progress.flagArray[0], "its flag saved false");
            Lacks(drawn, "the birdhouse's row", "ListEntry0/Frame");
        }

        static void Caption(List<Drawn> drawn, string name, string key)
        {
            List<Drawn> found = ScreenScan.Named(drawn, name);
            Assert.IsTrue(found.Count == 1 && found[0].text != null && found[0].text.text == Localization.GetText(key),
                          name + (found.Count == 1 && found[0].text != null ? " reads \"" + found[0].text.text + "\"" : " not drawn") +
                          ", not \"" + Localization.GetText(key) + "\"");
        }

        // A file the picker cannot read: the set-up panel says so in the
        // player's language, with an OK button, and play comes back
        // without the item.
        [Test]
        public static void ARefusedPhotoIsExplainedBeforePlayComesBack()
        {
            ProgressStore progress = GameObject.Find(GameNames.Objects.ProgressStore).GetComponent<ProgressStore>();
            List<Drawn> drawn = Step(2840, "the photo refused", "ItemSetupPanel/PanelBackdrop", "ItemSetupPanel/Refusal",
                                     "ItemSetupPanel/Refusal/Reason", "ItemSetupPanel/Refusal/Pick", "ItemSetupPanel/RefusalOk/Caption");
            Caption(drawn, "ItemSetupPanel/Refusal/Reason", GameNames.Text.PhotoRefused);
            Caption(drawn, "ItemSetupPanel/Refusal/Pick", GameNames.Text.PhotoRefusedPick);
            Lacks(drawn, "the hints and the well under the notice", "ItemSetupPanel/StartHint", "ItemSetupPanel/Well");
            Assert.IsTrue(TitleScreen.menuBusy, "play waits for the player");
            Assert.AreEqual(1, progress.itemCount, "the refused item is not counted");
            NativeFixtures.PlayUntilFrame(2930);
            drawn = Screens.Check("play back after the notice (frame 2930)", "Backdrop", "AddButton");
            Lacks(drawn, "the notice gone", "ItemSetupPanel/Refusal", "ItemSetupPanel/PanelBackdrop");
            Assert.IsFalse(TitleScreen.menuBusy, "play takes touches again");
        }

        // A second photo makes the list full again: two photos and two
        // entries, each photo once and whole in the garden, apart.
        [Test]
        public static void TheGardenFullShowsEachPhotoOnceAndApart()
        {
            ProgressStore progress = GameObject.Find(GameNames.Objects.ProgressStore).GetComponent<ProgressStore>();
            List<Drawn> drawn = Step(3620, "the garden full again", "Backdrop", "AddButton");
            Assert.AreEqual(2, progress.itemCount, "two photos");
            Assert.AreEqual(progress.maxItems, progress.itemCount + progress.flagArrayTrueCount, "the list full");
            List<Drawn> photos = ScreenScan.Named(drawn, "ItemParts/PartB");
            Assert.AreEqual(2, photos.Count, "two photos in the garden");
            Assert.IsFalse(Overlap(photos[0].rect, photos[1].rect), "apart: " + photos[0].rect + " / " + photos[1].rect);
            Assert.IsTrue(photos[0].renderer.material.mainTexture != photos[1].renderer.material.mainTexture, "each its own photo");
            Rect rows = ListRect(drawn);
            foreach (Drawn photo in photos)
            {
                Assert.IsFalse(Overlap(photo.rect, rows), "clear of the list: " + photo.rect);
                Assert.IsTrue(photo.rect.xMin >= 0f && photo.rect.xMax <= Screen.width, "whole on the screen: " + photo.rect);
            }
        }

        [Test]
        public static void TheTitleComesBackWithItsTextsAndStartsASecondGame()
        {
            List<Drawn> drawn = Step(3830, "the title again", With(TitleTexts, TitleControls));
            Assert.IsTrue(Arrow().renderer.enabled && Arrow().collider.enabled, "the arrow shown again");
            Lacks(drawn, "the first run is over", "FirstRun/FirstRunButton", "Backdrop");
            TapToPlayOn(drawn, "TitleScreen/FirstButton", "PressStart");
            // "Tap to play" (its middle, over where play's rows lie) starts a
            // second game with the garden as it was left.
            drawn = Step(3930, "the second game", "Backdrop", "AddButton");
            Assert.AreEqual(2, ScreenScan.Named(drawn, "ItemParts/PartB").Count, "the two photos in the garden");
            foreach (Drawn item in drawn)
                Assert.IsFalse(item.path.StartsWith(GameNames.Objects.TitleScreen), "in play: " + item.path);
            Screens.NoStaleKnownFaults();
        }
    }
}
