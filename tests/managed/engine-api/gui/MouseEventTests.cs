using System;
using System.Collections.Generic;
using OrrexEngine;
using OrrexTesting;
using Object = OrrexEngine.Object;

namespace OrrexEngineMouseEventTests
{
    // Notes every mouse message its object receives, "<object> <message>",
    // and, while asked, its Update.
    public class MouseLog : MonoBehaviour
    {
        public static List<string> seen = new List<string>();
        public static bool logUpdate;

        void Note(string message) { seen.Add(name + " " + message); }
        void OnMouseDown() { Note("OnMouseDown"); }
        void OnMouseDrag() { Note("OnMouseDrag"); }
        void OnMouseUpAsButton() { Note("OnMouseUpAsButton"); }
        void OnMouseUp() { Note("OnMouseUp"); }
        void OnMouseEnter() { Note("OnMouseEnter"); }
        void OnMouseOver() { Note("OnMouseOver"); }
        void OnMouseExit() { Note("OnMouseExit"); }

        void Update()
        {
            if (logUpdate)
                Note("Update");
        }
    }

    // A full-screen button: the GUI uses every press and release.
    public class ScreenButton : MonoBehaviour
    {
        void OnGUI()
        {
            GUI.Button(new Rect(0, 0, Screen.width, Screen.height), "");
        }
    }

    // An object with OnMouseOver only, so that the dispatch runs.
    public class OverOnly : MonoBehaviour
    {
        void OnMouseOver()
        {
        }
    }

    // The mouse messages of one scene played through the feed (mouse-feed.txt,
    // frames fixed for a 320 x 480 screen): a camera with a GUI layer, a GUI
    // texture "Picture" and a box collider "Box" both under the middle of the
    // screen. The tests run in order, each in its own frames.
    public class MouseEventTests
    {
        static Camera eye;
        static GameObject picture;
        static GameObject box;

        static void MakeScene()
        {
            if (eye != null)
                return;
            Assert.AreEqual("320 x 480", Screen.width + " x " + Screen.height, "the feed's screen");
            GameObject cameraObject = new GameObject("Eye", typeof(Camera), typeof(GUILayer));
            cameraObject.transform.position = new Vector3(0, 0, -10);
            eye = cameraObject.GetComponent<Camera>();
            eye.clearFlags = CameraClearFlags.SolidColor;
            picture = new GameObject("Picture", typeof(GUITexture), typeof(MouseLog));
            picture.transform.position = new Vector3(0.5f, 0.5f, 0);
            picture.transform.localScale = Vector3.zero;
            GUITexture texture = picture.GetComponent<GUITexture>();
            texture.texture = new Texture2D(4, 4);
            texture.pixelInset = new Rect(-20, -20, 40, 40);
            box = new GameObject("Box", typeof(BoxCollider), typeof(MouseLog));
            NativeFixtures.PlayFrames(1);
        }

        // The messages of the frames played until `frame`.
        static string Until(int frame)
        {
            MouseLog.seen.Clear();
            NativeFixtures.PlayUntilFrame(frame);
            return string.Join(", ", MouseLog.seen.ToArray());
        }

        static object LastHitTarget(int entry)
        {
            Type dispatcher = typeof(GUILayer).Assembly.GetType("OrrexEngine.MouseEventDispatcher");
            Array hits = (Array)dispatcher.GetField("m_LastHit", System.Reflection.BindingFlags.Static | System.Reflection.BindingFlags.NonPublic).GetValue(null);
            object hit = hits.GetValue(entry);
            return hit.GetType().GetField("target").GetValue(hit);
        }

        [Test]
        public static void PressAndReleaseOverBothObjects()
        {
            MakeScene();
            Assert.AreEqual("", Until(10), "nothing under the pointer before the press");
            MouseLog.logUpdate = true;
            try
            {
                Assert.AreEqual("Picture OnMouseDown, Picture OnMouseEnter, Picture OnMouseOver, " +
                                "Box OnMouseDown, Box OnMouseEnter, Box OnMouseOver, Picture Update, Box Update",
                                Until(11), "the press at frame 10: both objects, before Update");
            }
            finally
            {
                MouseLog.logUpdate = false;
            }
            Assert.AreEqual("Picture OnMouseUpAsButton, Picture OnMouseUp, Picture OnMouseOver, " +
                            "Box OnMouseUpAsButton, Box OnMouseUp, Box OnMouseOver",
                            Until(12), "the release over them at frame 11");
            Assert.AreEqual("Picture OnMouseOver, Box OnMouseOver", Until(13), "still over them");
        }

        [Test]
        public static void ReleasingElsewhereSendsOnlyUpToThePressed()
        {
            Until(20);
            Assert.AreEqual("Picture OnMouseDown, Picture OnMouseOver, Box OnMouseDown, Box OnMouseOver",
                            Until(21), "pressed at frame 20 where the pointer already was");
            Assert.AreEqual("Picture OnMouseDrag, Picture OnMouseExit, Box OnMouseDrag, Box OnMouseExit",
                            Until(22), "dragged off at frame 21");
            Assert.AreEqual("Picture OnMouseUp, Box OnMouseUp", Until(23), "released off them at frame 22");
            Assert.AreEqual("", Until(24), "nothing under the pointer");
        }

        [Test]
        public static void AGUIThatUsedTheMouseKeepsItFromTheObjects()
        {
            GameObject gui = new GameObject("Screen button", typeof(ScreenButton));
            Until(30);
            Assert.AreEqual("", Until(31), "the press at frame 30 went to the button");
            Assert.AreEqual("", Until(32), "so did the release at frame 31");
            Object.DestroyImmediate(gui);
            Assert.AreEqual("Picture OnMouseEnter, Picture OnMouseOver, Box OnMouseEnter, Box OnMouseOver",
                            Until(33), "without the button the objects have the pointer again");
        }

        [Test]
        public static void ACameraThatClearsHidesEarlierPhysicsHits()
        {
            GameObject laterObject = new GameObject("Later", typeof(Camera));
            Camera later = laterObject.GetComponent<Camera>();
            later.depth = 5;
            later.cullingMask = 0;
            var cases = new[] {
                new { flags = CameraClearFlags.Depth, seen = "Picture OnMouseOver, Box OnMouseOver" },
                new { flags = CameraClearFlags.Nothing, seen = "Picture OnMouseOver, Box OnMouseOver" },
                new { flags = CameraClearFlags.Skybox, seen = "Picture OnMouseOver, Box OnMouseExit" },
                new { flags = CameraClearFlags.Depth, seen = "Picture OnMouseOver, Box OnMouseEnter, Box OnMouseOver" },
                new { flags = CameraClearFlags.SolidColor, seen = "Picture OnMouseOver, Box OnMouseExit" },
            };
            int frame = 33;
            foreach (var c in cases)
            {
                later.clearFlags = c.flags;
                Assert.AreEqual(c.seen, Until(++frame), "a later camera clearing with " + c.flags);
            }
            Object.DestroyImmediate(laterObject);
        }

        [Test]
        public static void WithoutAMouseScriptTheDispatchDoesNotRun()
        {
            Until(40);
            Assert.IsTrue(LastHitTarget(0) == (object)picture, "the dispatch ran over the picture");
            Object.DestroyImmediate(picture.GetComponent<MouseLog>());
            Object.DestroyImmediate(box.GetComponent<MouseLog>());
            GameObject other = new GameObject("Other", typeof(GUITexture));
            other.transform.position = new Vector3(0.5f, 0.5f, 3f);
            other.transform.localScale = Vector3.zero;
            other.GetComponent<GUITexture>().pixelInset = new Rect(-20, -20, 40, 40);
            Until(42);
            Assert.IsTrue(LastHitTarget(0) == (object)picture, "no dispatch: the last hit stays as it was");
            GameObject listener = new GameObject("Listener", typeof(OverOnly));
            Until(43);
            Assert.IsTrue(LastHitTarget(0) == (object)other, "one mouse script: the dispatch runs again");
            Object.DestroyImmediate(listener);
            Object.DestroyImmediate(other);
        }
    }
}
