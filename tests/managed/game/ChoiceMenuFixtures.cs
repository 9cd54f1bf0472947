using System;
using OrrexEngine;
using OrrexTesting;

namespace GameChoiceTests
{
    // The title's choice menu in the game bundle: loaded once, set up after
    // its three seconds.
    public static class Menu
    {
        public static ChoiceMenu Ready()
        {
            if (GameObject.Find(GameNames.Objects.ChoiceMenu) == null)
            {
                AsyncOperation operation = Application.LoadLevelAsync(GameNames.Levels.Title);
                for (int frame = 0; frame < 100 && !operation.isDone; ++frame)
                    NativeFixtures.PlayFrames(1);
                Assert.IsTrue(operation.isDone, "the title loaded");
            }
            ChoiceMenu menu = Find<ChoiceMenu>(GameNames.Objects.ChoiceMenu);
            Until(() => menu.initDone, 5f, "the menu set up");
            return menu;
        }

        public static T Find<T>(string name) where T : Component
        {
            GameObject found = GameObject.Find(name);
            return found != null ? found.GetComponent<T>() : null;
        }

        public static void Until(Func<bool> condition, float seconds, string what)
        {
            float end = Time.time + seconds;
            while (!condition() && Time.time < end)
                NativeFixtures.PlayFrames(1);
            Assert.IsTrue(condition(), what + " within " + seconds + " s");
        }

        public static void Seconds(float seconds)
        {
            float end = Time.time + seconds;
            while (Time.time < end)
                NativeFixtures.PlayFrames(1);
        }

        public static bool Shows(GameObject look)
        {
            return look.renderer.enabled;
        }

        public static bool Takes(GameObject button)
        {
            return button.collider.enabled;
        }

        public static int Count(string[] entries, string text)
        {
            int count = 0;
            foreach (string entry in entries)
            {
                if (entry.Contains(text))
                    ++count;
            }
            return count;
        }
    }
}
