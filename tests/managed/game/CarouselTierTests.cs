using OrrexEngine;
using OrrexGuiKit;
using OrrexTesting;

namespace GameCarouselTierTests
{
    // The options page on a tier-1 phone, where switch 6 is shown.
    public class CarouselTierTests
    {
        static T Find<T>(string name) where T : Component
        {
            GameObject found = GameObject.Find(name);
            return found != null ? found.GetComponent<T>() : null;
        }

        static void Tap(OptionsPage options, int index)
        {
            // Selecting the page again lets a new gesture flip at once.
            options.Select();
            options.HandleInput(index, new GuiInput(GuiInputCode.Release, Vector3.zero, -1));
        }

        [Test]
        public static void TheFirstSwitchSixOnAfterALoadOpensPanelAOnce()
        {
            NativeFixtures.PlayFrames(40);
            OptionsPage options = Find<OptionsPage>(GameNames.Objects.OptionsPage);
            ProgressStore progress = options.progress;
            Assert.AreEqual(1, options.deviceProfile.qualityTier);
            Assert.IsTrue(options.switch6Row.active, "the switch-6 row shown on tier 1");
            Assert.IsFalse(progress.option5 || progress.option6, "option 5 off, option 6 clear after the load");
            Assert.AreEqual(GameNames.Clips.SwitchOn, options.switchSprites[5].clip);

            Tap(options, 5);
            Assert.IsTrue(progress.option5 && progress.option6, "on, and remembered");
            Assert.IsTrue(TitleScreen.menuBusy && options.panelAClose.collider.enabled && options.panelABack.renderer.enabled,
                          "panel A open");
            Assert.IsFalse(options.menuButton.collider.enabled, "the menu button off under the panel");
            Assert.AreEqual(1f, options.hintText.color.a);
            Assert.AreEqual(1f, options.panelAText1.color.a);
            options.ClosePanelA();
            Assert.IsFalse(TitleScreen.menuBusy || options.panelAClose.collider.enabled, "closed");
            Assert.IsTrue(options.menuButton.collider.enabled, "the menu button back");

            Tap(options, 5);
            Assert.IsFalse(progress.option5, "off again");
            Tap(options, 5);
            Assert.IsTrue(progress.option5, "on again");
            Assert.IsFalse(TitleScreen.menuBusy || options.panelAClose.collider.enabled, "panel A not opened twice");
        }

        [Test]
        public static void PanelBStaysShutOnATabletLikeScreen()
        {
            OptionsPage options = Find<OptionsPage>(GameNames.Objects.OptionsPage);
            int kind = options.deviceProfile.screenKind;
            options.deviceProfile.screenKind = 0;
            options.OpenPanelB();
            Assert.IsFalse(TitleScreen.menuBusy || options.panelBClose.collider.enabled, "not on screen kind 0");
            options.deviceProfile.screenKind = kind;
            options.OpenPanelB();
            Assert.IsTrue(TitleScreen.menuBusy && options.panelBClose.collider.enabled, "open on screen kind " + kind);
            options.ClosePanelB();
        }
    }
}
