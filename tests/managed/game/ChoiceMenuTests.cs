using System;
using OrrexEngine;
using OrrexGuiKit;
using OrrexSpriteKit;
using OrrexTesting;

namespace GameChoiceTests
{
    public class ChoiceMenuTests
    {
        [Test]
        public static void AtSetUpTheLockedChoiceIsDisabledAndTheOthersPressedSilently()
        {
            ChoiceMenu menu = Menu.Ready();
            Assert.AreEqual("True True True True False", string.Join(" ", Array.ConvertAll(menu.available, a => a.ToString())));
            for (int i = 0; i < 4; ++i)
                Assert.IsTrue(menu.items[i].enabled && menu.items[i].pressed && menu.items[i].silent, "choice " + i + " pressed silently");
            ChoiceItem locked = menu.items[4];
            Assert.IsFalse(locked.enabled, "the fifth disabled");
            Assert.IsTrue(Menu.Shows(locked.normalLook) && !Menu.Shows(locked.selectedLook), "in its normal look");
            Assert.IsFalse(Menu.Takes(locked.button) || locked.collider.enabled, "taking no presses");
            Assert.IsFalse(locked.hiddenWhenDisabled.active, "its open mark hidden");

            locked.pressed = false;
            locked.Press();
            Assert.IsFalse(locked.pressed, "a press does nothing");
            locked.selectedLook.renderer.enabled = true;
            locked.tinted[0].color = Color.red;
            GameEvents events = Menu.Find<GameEvents>(GameNames.Objects.GameEvents);
            events.RaiseEvent8(3);
            events.RaiseEvent9(3);
            Assert.IsTrue(Menu.Shows(locked.selectedLook), "Event8 ignored");
            Assert.IsTrue(locked.tinted[0].color == Color.red, "Event9 ignored");
            locked.selectedLook.renderer.enabled = false;
        }

        [Test]
        public static void AChoiceMadeBeforeThePlayLevelIsThereIsRetriedEachSecondUntilItsCritterExists()
        {
            ChoiceMenu menu = Menu.Ready();
            ProgressStore store = Menu.Find<ProgressStore>(GameNames.Objects.ProgressStore);
            Assert.IsTrue(menu.playManager == null, "no play level yet");
            string[] log = NativeFixtures.CaptureLog(() =>
            {
                menu.Select(2);
                Menu.Seconds(2.5f);
            });
            Assert.AreEqual(2, store.counter3);
            Assert.AreEqual(2, menu.currentIndex);
            Assert.AreEqual(3, Menu.Count(log, "ChoiceMenu: the critter of choice 2 is not there yet"), string.Join("\n", log));
            Assert.IsTrue(Menu.Shows(menu.items[2].selectedLook) && !Menu.Shows(menu.items[2].normalLook), "choice 2 selected");
            Assert.IsFalse(Menu.Takes(menu.items[2].button), "its button off");
            Assert.IsTrue(!Menu.Shows(menu.items[0].selectedLook) && Menu.Takes(menu.items[0].button), "choice 0 back to normal");

            AsyncOperation operation = Application.LoadLevelAsync(GameNames.Levels.Play);
            Menu.Until(() => operation.isDone, 5f, "the play level loaded");
            PlayManager manager = Menu.Find<PlayManager>(GameNames.Objects.PlayManager);
            Menu.Until(() => manager.critter == manager.critterChoices[2], 2f, "the third critter chosen");
            Assert.IsTrue(manager.critterChoices[2].gameObject.active && !manager.critterChoices[0].gameObject.active,
                          "only the chosen critter is out");
            Menu.Seconds(1.5f);

            // The current choice pressed again: only its button goes off.
            ChoiceItem current = menu.items[2];
            current.silent = false;
            current.button.collider.enabled = true;
            log = NativeFixtures.CaptureLog(() => current.Press());
            Assert.IsFalse(Menu.Takes(current.button), "its button off");
            Assert.AreEqual(0, Menu.Count(log, "ChoiceMenu: choice"), "no new choice");

            // Another one pressed chooses it, with a click.
            ChoiceItem other = menu.items[1];
            other.silent = false;
            other.Press();
            Assert.AreEqual(1, store.counter3);
            Assert.IsTrue(manager.critter == manager.critterChoices[1], "the second critter chosen");
            Assert.IsTrue(Menu.Find<AudioSource>(GameNames.Objects.ChoiceClick).isPlaying, "the click");
        }

        [Test]
        public static void TheLinksHookIntoTheirItemsAndTheSmallBehavioursDoTheirOneThing()
        {
            ChoiceMenu menu = Menu.Ready();
            for (int i = 0; i < 5; ++i)
            {
                // Only the selected item's link is active, so it is looked up under the menu.
                GameObject link = menu.transform.Find("Link" + i).gameObject;
                Assert.IsTrue(menu.items[i].extra == link, "link " + i + " is the item's extra");
                Assert.IsTrue(menu.items[i].linkedComponent == link.transform, "and its component");
                Assert.IsTrue(link.GetComponent<Animation>()[GameNames.Clips.MenuLoop].wrapMode == WrapMode.Loop, "its clip repeats");
            }
            Assert.IsTrue(GameObject.Find("Hints") == null, "hidden at start");
        }

        [Test]
        public static void AnOutOfRangeLinkThrowsAndLinksNothing()
        {
            ChoiceMenu menu = Menu.Ready();
            GameObject extra = menu.items[0].extra;
            ChoiceItemLink link = menu.transform.Find("Link0").GetComponent<ChoiceItemLink>();
            link.itemIndex = 5;
            link.linked = false;
            Assert.Throws<IndexOutOfRangeException>(() => link.Link());
            Assert.IsFalse(link.linked, "nothing linked");
            Assert.IsTrue(menu.items[0].extra == extra, "the items keep theirs");
            link.itemIndex = 0;
        }

        [Test]
        public static void AHighlightTintsItsMarkAndOpensThePanelAndTheOthersMarksFade()
        {
            ChoiceMenu menu = Menu.Ready();
            menu.items[0].Highlight();
            Color grey = new Color(0.545f, 0.545f, 0.545f, 1f);
            foreach (TextLabel label in menu.items[0].tinted)
                Assert.IsTrue(label.color == grey, "tinted");
            foreach (TextLabel label in menu.items[3].tinted)
                Assert.IsTrue(label.color == new Color(0.545f, 0.545f, 0.545f, 0f), "the others faded");
            // The tint is the marks' alone: every open choice keeps its name.
            for (int i = 0; i < 4; ++i)
            {
                TextLabel label = menu.items[i].transform.Find("Label0").GetComponent<TextLabel>();
                Assert.IsTrue(label.color == Color.white, "choice " + i + "'s \"" + label.text + "\" is " + label.color);
            }
            Assert.IsTrue(menu.items[0].shown[2].active && !menu.items[3].shown[2].active, "the third decoration of the highlighted one");
            Assert.IsTrue(menu.panel.openB, "the panel opened");
            // The panel closes only once its opening has let go of the busy flag.
            Menu.Seconds(1.1f);
            menu.ClosePanel();
            Assert.IsFalse(menu.panel.openB, "and closed");
            Menu.Seconds(1.1f);
        }
    }

    public class TapButtonTests
    {
        static int s_Forwarded;

        static ChoiceTapButton Button(int item)
        {
            Menu.Ready();
            ChoiceTapButton button = GameObject.Find("Choice" + item).transform.Find("Button").GetComponent<ChoiceTapButton>();
            if (s_Forwarded == 0)
                button.forwardTo.AddInputDelegate(input => ++s_Forwarded);
            s_Forwarded = 1;
            Menu.Seconds(1.1f);
            button.tracking = false;
            return button;
        }

        static void Send(ChoiceTapButton button, int code, Vector3 at)
        {
            button.inputElement.ProcessInput(new GuiInput(code, at, -1));
        }

        [Test]
        public static void ALongOrMovedPressIsNoTapButEveryRecordGoesOn()
        {
            ChoiceTapButton button = Button(3);
            Vector3 at = new Vector3(100f, 100f, 0f);
            Send(button, GuiInputCode.Press, at);
            Menu.Seconds(0.6f);
            Send(button, GuiInputCode.Release, at);
            Assert.IsFalse(button.fired || button.tracking, "no tap after 0.6 s");
            Send(button, GuiInputCode.Press, at);
            Send(button, GuiInputCode.Move, at + new Vector3(30f, 0f, 0f));
            Send(button, GuiInputCode.Move, at);
            Send(button, GuiInputCode.Release, at);
            Assert.IsFalse(button.fired || button.tracking, "no tap after moving 30 units, even back");
            Assert.AreEqual(1 + 6, s_Forwarded);
        }

        [Test]
        public static void AQuickTapChoosesWithAClickAndASecondWithinASecondIsIgnored()
        {
            ChoiceTapButton button = Button(3);
            ChoiceMenu menu = button.menu;
            AudioSource click = button.clickSound;
            Vector3 at = new Vector3(100f, 100f, 0f);
            // Not silent, as a press after the menu's set-up would be.
            button.item.pressed = false;
            button.item.silent = false;
            click.Stop();
            Send(button, GuiInputCode.Press, at);
            NativeFixtures.PlayFrames(3);
            Send(button, GuiInputCode.Release, at + new Vector3(10f, 0f, 0f));
            Assert.IsTrue(button.fired && click.isPlaying, "a tap with a click");
            Assert.IsTrue(button.item.pressed && menu.currentId == 3, "an unpressed item is pressed, which chooses it");
            click.Stop();
            menu.currentId = 0;
            Menu.Seconds(0.5f);
            Send(button, GuiInputCode.Press, at);
            Send(button, GuiInputCode.Release, at);
            Assert.IsFalse(click.isPlaying, "the second tap makes no sound");
            Assert.AreEqual(0, menu.currentId);
            Menu.Seconds(0.6f);
            Assert.IsFalse(button.fired, "re-armed a second after the first");
            Send(button, GuiInputCode.Press, at);
            Send(button, GuiInputCode.Release, at);
            Assert.AreEqual(3, menu.currentId, "a pressed item's tap chooses it directly");
            button.item.silent = true;
        }

        [Test]
        public static void AnEndingCodeWithNoPressDoesNothingButCodeThreeStartsOne()
        {
            ChoiceTapButton button = Button(2);
            Send(button, GuiInputCode.ReleaseOff, Vector3.zero);
            Assert.IsFalse(button.tracking || button.fired, "code 2 alone: nothing");
            Send(button, GuiInputCode.Release, new Vector3(5f, 6f, 0f));
            Assert.IsTrue(button.tracking && !button.fired, "code 3 alone starts a press");
            Assert.IsTrue(button.pressPosition == new Vector3(5f, 6f, 0f), "at its point");
            button.tracking = false;
        }

        [Test]
        public static void AHighlightButtonHighlightsInsteadOfChoosing()
        {
            ChoiceMenu menu = Menu.Ready();
            ChoiceTapButton hint = GameObject.Find("Choice1").transform.Find("Hint").GetComponent<ChoiceTapButton>();
            Menu.Seconds(1.1f);
            menu.panel.openB = false;
            int chosen = menu.currentId;
            Send(hint, GuiInputCode.Press, Vector3.zero);
            Send(hint, GuiInputCode.Release, Vector3.zero);
            Assert.IsTrue(menu.panel.openB, "highlighted, the panel opened");
            Assert.AreEqual(chosen, menu.currentId);
        }
    }
}
