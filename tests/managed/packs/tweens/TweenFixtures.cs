using System;
using System.Collections;
using System.Collections.Generic;
using OrrexEngine;
using OrrexTesting;
using OrrexTweens;
using Object = OrrexEngine.Object;

namespace TweenTests
{
    // A colour target that is a plain object.
    public class Swatch : IColorTarget
    {
        public Color color { get; set; }
    }

    // A colour target that is a component, so that it can be destroyed.
    public class SwatchBehaviour : MonoBehaviour, IColorTarget
    {
        private Color m_Color;

        public Color color
        {
            get { return m_Color; }
            set { m_Color = value; }
        }
    }

    // Counts a tween's callbacks and keeps the frame of the last of each.
    public sealed class Calls
    {
        public int starts;
        public int ends;
        public int startFrame = -1;
        public int endFrame = -1;
        public readonly Action OnStart;
        public readonly Action OnEnd;

        public Calls()
        {
            OnStart = delegate { ++starts; startFrame = Time.frameCount; };
            OnEnd = delegate { ++ends; endFrame = Time.frameCount; };
        }
    }

    // Stops a handle from a coroutine once the frames have passed.
    public class CoroutineStopper : MonoBehaviour
    {
        public int stopFrame = -1;

        public IEnumerator StopAfter(TweenHandle handle, int frames)
        {
            for (int i = 0; i < frames; ++i)
                yield return null;
            handle.Stop();
            stopFrame = Time.frameCount;
        }
    }

    // Starts a move of one target a frame from its Update, inside the frame.
    public class StartsInUpdate : MonoBehaviour
    {
        public GameObject[] targets;
        public int[] startFrames;
        private int m_Started;

        void Update()
        {
            if (targets == null || m_Started == targets.Length)
                return;
            Tween.Move(targets[m_Started], TweenMode.By, new Vector3(1f, 0f, 0f), Ease.Linear, 1f);
            startFrames[m_Started++] = Time.frameCount;
        }
    }

    // The objects one test makes, destroyed when it is done.
    public sealed class Stage : IDisposable
    {
        public const float Step = 1f / 30f;
        private readonly List<GameObject> m_Made = new List<GameObject>();

        public GameObject Make(string name, Vector3 position)
        {
            GameObject made = new GameObject(name);
            made.transform.localPosition = position;
            m_Made.Add(made);
            return made;
        }

        public GameObject Make(string name)
        {
            return Make(name, Vector3.zero);
        }

        public void Dispose()
        {
            foreach (GameObject made in m_Made)
            {
                if (made != null)
                    Object.Destroy(made);
            }
            NativeFixtures.PlayFrames(1);
        }

        // Frames of 1/30 s for that many seconds.
        public static void Play(float seconds)
        {
            NativeFixtures.PlayFrames((int)Math.Round(seconds * 30f));
        }

        public static void Near(float expected, float actual, float tolerance, string what)
        {
            Assert.IsTrue(Math.Abs(expected - actual) <= tolerance,
                          what + ": expected " + expected + " within " + tolerance + " but was " + actual);
        }

        public static void Near(Vector3 expected, Vector3 actual, float tolerance, string what)
        {
            Near(expected.x, actual.x, tolerance, what + " x");
            Near(expected.y, actual.y, tolerance, what + " y");
            Near(expected.z, actual.z, tolerance, what + " z");
        }

        // The entries of a log capture that are neither log lines nor warnings.
        public static int Errors(string[] entries)
        {
            int errors = 0;
            foreach (string entry in entries)
            {
                int mode = Convert.ToInt32(entry.Substring(0, entry.IndexOf('|')), 16);
                if (mode != 0x4 && mode != 0x200 && mode != 0x4200 && mode != 0x4400)
                    ++errors;
            }
            return errors;
        }
    }
}
