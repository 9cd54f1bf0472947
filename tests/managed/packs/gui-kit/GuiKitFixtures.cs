using System;
using System.Collections.Generic;
using System.Text;
using OrrexEngine;
using OrrexGuiKit;
using OrrexTesting;
using Object = OrrexEngine.Object;

namespace GuiKitTests
{
    // The GuiKitChecks level, looked up afresh each time (a level load makes
    // its objects anew). Its camera shows 320 x 480 world units on the
    // 320 x 480 pixel screen, centred on the origin; the buttons' centres
    // are the input points (60, 240), (160, 240) and (260, 240) from the top
    // left, and the full-screen control lies behind them.
    public static class Kit
    {
        private static bool s_Started;

        // The level's behaviours wake in the first frame; the tests that
        // play no frames of their own call this first.
        public static void Ready()
        {
            if (s_Started)
                return;
            NativeFixtures.PlayUntilFrame(2);
            s_Started = true;
        }

        public static GuiControl Control(string name)
        {
            GameObject found = GameObject.Find(name);
            Assert.IsTrue(found != null, "the check's " + name);
            return found.GetComponent<GuiControl>();
        }

        public static GuiInputLog Log
        {
            get { return GameObject.Find("InputLog").GetComponent<GuiInputLog>(); }
        }

        public static GuiTargetProbe Probe
        {
            get { return GameObject.Find("InputLog").GetComponent<GuiTargetProbe>(); }
        }

        // The world point under an input point (from the top left) at depth z.
        public static Vector3 WorldAt(float x, float y, float z)
        {
            return new Vector3(x - 160f, 240f - y, z);
        }

        // The codes the log holds for the control from entry `from` on,
        // "1 4 7 7 2".
        public static string Codes(string control, int from)
        {
            List<GuiInputLog.Entry> entries = Log.entries;
            StringBuilder codes = new StringBuilder();
            for (int i = from; i < entries.Count; ++i)
            {
                if (entries[i].control == null || entries[i].control.name != control)
                    continue;
                if (codes.Length > 0)
                    codes.Append(' ');
                codes.Append(entries[i].input.code);
            }
            return codes.ToString();
        }

        public static int Logged
        {
            get { return Log.entries.Count; }
        }

        public static GuiInputLog.Entry Entry(int index)
        {
            return Log.entries[index];
        }

        // The entries of a log capture that are errors, exceptions or asserts.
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

    // A delegate that keeps what it receives.
    public sealed class Recorder
    {
        public readonly List<GuiInput> inputs = new List<GuiInput>();
        public readonly GuiInputHandler Handler;

        public Recorder()
        {
            Handler = input => inputs.Add(input);
        }

        public string Codes
        {
            get
            {
                StringBuilder codes = new StringBuilder();
                foreach (GuiInput input in inputs)
                {
                    if (codes.Length > 0)
                        codes.Append(' ');
                    codes.Append(input.code);
                }
                return codes.ToString();
            }
        }
    }

    // The objects one test makes, destroyed when it is done without playing
    // a frame, so the tests keep to their frames of the input file.
    public sealed class Stage : IDisposable
    {
        private readonly List<GameObject> m_Made = new List<GameObject>();

        public GameObject Make(string name, Vector3 position)
        {
            GameObject made = new GameObject(name);
            made.transform.localPosition = position;
            m_Made.Add(made);
            return made;
        }

        // A square collider of that side at the point, nearer the camera
        // than anything of the check.
        public GameObject Blocker(string name, float x, float y, float side)
        {
            GameObject made = Make(name, Kit.WorldAt(x, y, -9f));
            BoxCollider box = made.AddComponent<BoxCollider>();
            box.size = new Vector3(side, side, 1f);
            return made;
        }

        // A control on such a collider, its records kept by the recorder.
        public GuiControl Control(string name, float x, float y, float side, Recorder recorder)
        {
            GuiControl control = Blocker(name, x, y, side).AddComponent<GuiControl>();
            control.AddInputDelegate(recorder.Handler);
            return control;
        }

        public void Dispose()
        {
            foreach (GameObject made in m_Made)
            {
                if (made != null)
                    Object.DestroyImmediate(made);
            }
        }
    }
}
