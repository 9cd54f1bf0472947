using System;
using System.Globalization;
using OrrexEngine;
using OrrexTesting;

namespace GameNativeTests
{
    // The NativeChecks level's screens under the runner: the 480 x 320 point
    // screen at scale 2 of the device profile, so GUI positions are pixels
    // of a 960 x 640 screen.
    public static class Screens
    {
        // The dialogs panel's log before any report.
        public const string InitialLog = "The dialogs report here.";

        // Its screen alone, as the level's switcher shows it.
        public static T Show<T>(string name) where T : Component
        {
            NativeScreens screens = GameObject.Find("Screens").GetComponent<NativeScreens>();
            int index = Array.FindIndex(screens.screens, screen => screen.name == name);
            Assert.IsTrue(index >= 0, name + " is a screen of the level");
            screens.ShowScreen(index);
            NativeFixtures.PlayFrames(1);
            return screens.screens[index].GetComponent<T>();
        }

        // A press and release at a GUI position, a frame each.
        public static void Tap(float x, float y)
        {
            GUIFixtures.QueueEvent(Mouse(EventType.MouseDown, x, y));
            NativeFixtures.PlayFrames(1);
            GUIFixtures.QueueEvent(Mouse(EventType.MouseUp, x, y));
            NativeFixtures.PlayFrames(1);
        }

        private static Event Mouse(EventType type, float x, float y)
        {
            Event e = new Event();
            e.type = type;
            e.mousePosition = new Vector2(x, y);
            return e;
        }
    }

    // The centres of the panels' buttons, in GUI pixels.
    public static class Buttons
    {
        public static readonly Vector2 Alert = new Vector2(267, 185);
        public static readonly Vector2 Photo = new Vector2(699, 185);

        public static readonly Vector2[] Apps =
        {
            new Vector2(480, 129), new Vector2(480, 233), new Vector2(480, 337), new Vector2(480, 441),
        };

        public static readonly Vector2 Back = new Vector2(125, 50);
        public static readonly Vector2 Forward = new Vector2(294, 50);
        public static readonly Vector2 Home = new Vector2(466, 50);
        public static readonly Vector2 More = new Vector2(626, 50);
        public static readonly Vector2 Hide = new Vector2(808, 50);

        public static void Tap(Vector2 at)
        {
            Screens.Tap(at.x, at.y);
        }
    }

    public static class Lines
    {
        // The messages of a capture, without the entries' "mode|instance|".
        public static string[] Of(string[] log)
        {
            return Array.ConvertAll(log, entry => entry.Substring(entry.IndexOf('|', entry.IndexOf('|') + 1) + 1));
        }

        public static int Count(string[] log, string text)
        {
            return Array.FindAll(log, entry => entry.Contains(text)).Length;
        }

        public static int IndexOf(string[] log, string text)
        {
            return Array.FindIndex(log, entry => entry.Contains(text));
        }

        public static string Show(string[] log)
        {
            return string.Join(" / ", log);
        }

        // Plays up to the input file's frame, serves it and delivers what it
        // queued; the log of it all.
        public static string[] Serve(int frame)
        {
            return NativeFixtures.CaptureLog(() =>
            {
                NativeFixtures.PlayUntilFrame(frame);
                NativeFixtures.PlayFrames(2);
            });
        }

        public static string Format(Vector3 v)
        {
            return v.x.ToString("R", CultureInfo.InvariantCulture) + " " + v.y.ToString("R", CultureInfo.InvariantCulture) +
                   " " + v.z.ToString("R", CultureInfo.InvariantCulture);
        }
    }
}
