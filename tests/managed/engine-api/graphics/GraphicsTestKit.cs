using System;
using OrrexEngine;
using OrrexTesting;

namespace OrrexEngineGraphicsTests
{
    // Shaders, log checks and colour comparisons the graphics tests share.
    public static class GraphicsTestKit
    {
        // One pass, a colour, a texture and a float; tagged for GetTag.
        public const string TintShader =
            "Shader \"Tests/Tint\" { Properties { _Color (\"Tint\", Color) = (1, 1, 1, 1) " +
            "_Cutoff (\"Cutoff\", Range(0, 1)) = 0.5 _MainTex (\"Base\", 2D) = \"white\" {} } " +
            "SubShader { Tags { \"Queue\" = \"Geometry\" \"Kind\" = \"Tinted\" } " +
            "Pass { Lighting Off SetTexture [_MainTex] { constantColor [_Color] combine texture * constant } } } }";

        public const string PlainShader =
            "Shader \"Tests/Plain\" { SubShader { Tags { \"Queue\" = \"Transparent\" } Pass { Lighting Off } } }";

        public static Material NewMaterial(string name)
        {
            Material material = new Material(TintShader);
            material.name = name;
            return material;
        }

        // The log entries' messages, newline separated.
        public static string Text(string[] entries)
        {
            string[] messages = new string[entries.Length];
            for (int i = 0; i < entries.Length; i++)
            {
                string[] parts = entries[i].Split(new char[] { '|' }, 3);
                messages[i] = parts.Length == 3 ? parts[2] : entries[i];
            }
            return String.Join("\n", messages);
        }

        public static int Count(string[] entries, string text)
        {
            int count = 0;
            foreach (string entry in entries)
                if (entry.Contains(text))
                    count++;
            return count;
        }

        public static void Logged(string[] entries, string text, string what)
        {
            Assert.IsTrue(Count(entries, text) > 0, what + ": \"" + text + "\" in\n" + Text(entries));
        }

        public static void NothingLogged(string[] entries, string what)
        {
            Assert.AreEqual("", Text(entries), what);
        }

        public static void Same(Color32 expected, Color32 actual, string what)
        {
            Assert.AreEqual(expected.ToString(), actual.ToString(), what);
        }

        public static Color32[] Filled(int count, Color32 colour)
        {
            Color32[] colours = new Color32[count];
            for (int i = 0; i < count; i++)
                colours[i] = colour;
            return colours;
        }
    }
}
