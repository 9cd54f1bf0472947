using System;
using OrrexEngine;
using OrrexTesting;

namespace GameChoiceTests
{
    // The title's choice menu in the game bundle, set up after its three
    // seconds. The intro loads the title (a second load would make a second
    // menu); the title's own load of Play is stopped, so the play level comes
    // only when a test loads it.
    public static class Menu
    {
        public static ChoiceMenu Ready()
        {
            if (GameObject.Find(GameNames.Objects.ChoiceMenu) == null)
            {
                Until(() => GameObject.Find(GameNames.Objects.ChoiceMenu) != null, 5f, "the intro's title");
                TitleScreen title = Find<TitleScreen>(GameNames.Objects.TitleScreen);
                Until(() => title.initialised, 1f, "the title set up");
                Assert.IsTrue(title.levelLoading == null, "the title has not begun loading Play");
                title.StopAllCoroutines();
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
