using System;
using OrrexEngine;
using OrrexTesting;
using Object = OrrexEngine.Object;

namespace OrrexEnginePermissionTests
{
    // The permission prompt on the running player's 320 x 480 screen, too
    // narrow for the dialog: it denies when it starts.
    public class PermissionTests
    {
        [Test]
        public static void OnASmallScreenTheDialogDeniesAndTheGUIGoesOn()
        {
            Assert.AreEqual("320 x 480", Screen.width + " x " + Screen.height, "the runner's screen");
            GUICounter counter = new GameObject("Counter", typeof(GUICounter)).GetComponent<GUICounter>();
            NativeFixtures.PlayFrames(1);
            AsyncOperation request = null;
            AsyncOperation second = null;
            string queued = PermissionScripts.Messages(NativeFixtures.CaptureLog(() => {
                request = Application.RequestUserAuthorization(4);
                second = Application.RequestUserAuthorization(4);
            }));
            Assert.AreEqual("A RequestUserAuthorization is already pending.", queued, "a second request");
            Assert.IsTrue(second.isDone, "the second request's operation is done at once");
            Assert.IsFalse(request.isDone, "pending");

            string log = PermissionScripts.Messages(NativeFixtures.CaptureLog(() => NativeFixtures.PlayFrames(1)));
            Assert.AreEqual(PermissionScripts.kTooSmall, log, "the frame the dialog starts in");
            Assert.IsTrue(request.isDone, "answered");
            Assert.IsFalse(Application.HasUserAuthorization(4), "denied");
            int before = counter.events;
            NativeFixtures.PlayFrames(2);
            Assert.AreEqual(before + 4, counter.events, "the next frames' GUI events reach the other scripts");
            Assert.AreEqual(0, Array.FindAll(Resources.FindObjectsOfTypeAll(typeof(GameObject)),
                                             o => o.name == "UserAuthorizationDialog").Length,
                            "the dialog object is gone");
            Object.DestroyImmediate(counter.gameObject);
        }
    }
}
