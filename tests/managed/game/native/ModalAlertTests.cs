using System;
using GamePlayTests;
using OrrexEngine;
using OrrexNativeKit;
using OrrexTesting;

namespace GameModalAlertTests
{
    // A system alert over the play area is modal: the touch on its button
    // dismisses it with that button and never reaches the critter under it,
    // which the same touch grabs once the alert is gone.
    public class ModalAlertTests
    {
        // The one button of an alert of a one-line title and message, as the
        // system lays it out on the 320 x 480 point screen.
        static readonly Vector2 Button = new Vector2(160f, 281f);

        static CritterController UnderTheButton()
        {
            PlayManager manager = Play.Ready();
            CritterController critter = Play.Critter;
            critter.Reset();
            manager.playing = true;
            manager.touchArea.armed = false;
            critter.appeared = true;
            critter.roaming = true;
            critter.transform.localEulerAngles = Vector3.zero;
            Camera view = critter.reactor.viewCamera;
            float depth = view.WorldToScreenPoint(critter.transform.position).z;
            // Touches count points from the top, the screen from the bottom.
            critter.transform.position = view.ScreenToWorldPoint(new Vector3(Button.x, Screen.height - Button.y, depth));
            return critter;
        }

        [Test]
        public static void ATapOnTheAlertsButtonOverACritterDismissesItAndMovesNoCritter()
        {
            NativeFixtures.PlayUntilFrame(10);
            CritterController critter = UnderTheButton();
            string dismissed = null;
            EventHandler<DialogEventArgs> listen = (sender, args) => dismissed = args.button;
            Dialogs.alertDismissed += listen;
            try
            {
                Dialogs.ShowAlert("Photo", "It could not be loaded", "OK", new string[0]);
                Vector3 before = critter.transform.position;
                bool held = false;
                while (Time.frameCount < 45 && dismissed == null)
                {
                    NativeFixtures.PlayFrames(1);
                    held |= critter.reactor.holding;
                }
                NativeFixtures.PlayUntilFrame(50);
                Assert.AreEqual("OK", dismissed, "dismissed with its button");
                Assert.IsFalse(held, "the critter was never held");
                Assert.AreEqual(before, critter.transform.position, "the critter did not move");

                // The same tap with no alert up reaches the critter.
                critter.transform.position = before;
                while (Time.frameCount < 86 && !held)
                {
                    NativeFixtures.PlayFrames(1);
                    held |= critter.reactor.holding;
                }
                Assert.IsTrue(held, "without the alert the tap grabs the critter");
            }
            finally
            {
                Dialogs.alertDismissed -= listen;
            }
        }
    }
}
