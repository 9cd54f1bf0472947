using System;
using OrrexEngine;
using OrrexTesting;

namespace GamePagesTests
{
    // The title in the game bundle, loaded once over the start scene.
    public static class Title
    {
        public static void Ready()
        {
            if (GameObject.Find(GameNames.Objects.LanguagePanel) == null)
            {
                AsyncOperation operation = Application.LoadLevelAsync(GameNames.Levels.Title);
                for (int frame = 0; frame < 100 && !operation.isDone; ++frame)
                    NativeFixtures.PlayFrames(1);
                Assert.IsTrue(operation.isDone, "the title loaded");
            }
            NativeFixtures.PlayFrames(1);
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

        // Until the given time, the game's own clock.
        public static void At(float time)
        {
            while (Time.time < time)
                NativeFixtures.PlayFrames(1);
        }
    }
}
