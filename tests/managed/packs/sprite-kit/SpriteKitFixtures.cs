using System;
using OrrexEngine;
using OrrexSpriteKit;
using OrrexTesting;

namespace SpriteKitTests
{
    // The SpriteChecks level: one kit sprite per signature colour, named
    // after it, the animated Ticker with the kit sheet's three-frame clips
    // (10 frames a second), and the inactive Spare/Unlit. The runner steps
    // the game clock 1/30 s a frame.
    public static class Kit
    {
        private static bool s_Started;

        public static void Ready()
        {
            if (s_Started)
                return;
            NativeFixtures.PlayUntilFrame(2);
            s_Started = true;
        }

        public static T Sprite<T>(string name) where T : KitSprite
        {
            Ready();
            GameObject found = GameObject.Find(name);
            Assert.IsTrue(found != null, "the check's " + name);
            T sprite = found.GetComponent<T>();
            Assert.IsTrue(sprite != null, name + "'s " + typeof(T).Name);
            return sprite;
        }

        public static Mesh MeshOf(Component sprite)
        {
            return sprite.GetComponent<MeshFilter>().sharedMesh;
        }

        // The entries of a log capture that are errors, exceptions or asserts.
        public static string[] Errors(string[] entries)
        {
            return Array.FindAll(entries, entry =>
            {
                int mode = Convert.ToInt32(entry.Substring(0, entry.IndexOf('|')), 16);
                return mode != 0x4 && mode != 0x200 && mode != 0x4200 && mode != 0x4400;
            });
        }

        public static void Near(float expected, float actual, string what)
        {
            Assert.IsTrue(Math.Abs(expected - actual) <= 1e-5f, what + ": expected " + expected + " but was " + actual);
        }

        // Meshes keep their colours as bytes: each channel within half a step.
        public static void AllColours(Color expected, Mesh mesh, string what)
        {
            Color[] colors = mesh.colors;
            Assert.AreEqual(4, colors.Length, what + ": four vertex colours");
            const float step = 0.5f / 255f + 1e-6f;
            foreach (Color c in colors)
            {
                Assert.IsTrue(Math.Abs(c.r - expected.r) <= step && Math.Abs(c.g - expected.g) <= step &&
                              Math.Abs(c.b - expected.b) <= step && Math.Abs(c.a - expected.a) <= step,
                              what + ": expected " + expected + " but was " + c);
            }
        }
    }
}
