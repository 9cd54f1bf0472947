using System;
using System.Collections.Generic;
using OrrexEngine;
using OrrexTesting;
using Object = OrrexEngine.Object;

namespace OrrexEngineAnimationTests
{
    // Clips and animations the tests make from code.
    public static class AnimationScene
    {
        // A clip whose one curve moves localPosition.x from `from` to `to`
        // over `seconds`.
        public static AnimationClip MovingClip(float seconds, float from, float to)
        {
            AnimationClip clip = new AnimationClip();
            clip.SetCurve("", typeof(Transform), "localPosition.x", AnimationCurve.LinearCurve(0, from, seconds, to));
            return clip;
        }

        // An animation on a new game object with each clip added under its name.
        public static Animation NewAnimation(string name, params KeyValuePair<string, AnimationClip>[] clips)
        {
            Animation animation = new GameObject(name, typeof(Animation)).GetComponent<Animation>();
            animation.playAutomatically = false;
            foreach (KeyValuePair<string, AnimationClip> clip in clips)
                animation.AddClip(clip.Value, clip.Key);
            return animation;
        }

        public static KeyValuePair<string, AnimationClip> Named(string name, AnimationClip clip)
        {
            return new KeyValuePair<string, AnimationClip>(name, clip);
        }

        // An animation with one clip "s" of that length.
        public static Animation WithClip(string name, float seconds)
        {
            return NewAnimation(name, Named("s", MovingClip(seconds, 0, 1)));
        }

        public static void Destroy(Animation animation)
        {
            Object.DestroyImmediate(animation.gameObject);
        }

        // The log entries (mode|instanceID|message) whose message ends so.
        public static int CountEndingWith(string[] entries, string text)
        {
            int count = 0;
            foreach (string entry in entries)
                if (entry.EndsWith(text))
                    count++;
            return count;
        }

        public static int CountContaining(string[] entries, string text)
        {
            int count = 0;
            foreach (string entry in entries)
                if (entry.IndexOf(text, StringComparison.Ordinal) >= 0)
                    count++;
            return count;
        }

        // The exception the action raises, checked for its type and message.
        public static void Raises<T>(string message, Action action, string what) where T : Exception
        {
            T raised = Assert.Throws<T>(action);
            Assert.AreEqual(message, raised.Message, what);
        }
    }
}
