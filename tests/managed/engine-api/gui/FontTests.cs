using System;
using OrrexEngine;
using OrrexTesting;
using Object = OrrexEngine.Object;

namespace OrrexEngineRetainedGUITests
{
    // Fonts from scripts: glyph lookups, the material and the names, on the
    // built-in font (a font with a texture, so it takes no names).
    public class FontTests
    {
        internal static Font BuiltinFont()
        {
            Font font = (Font)Resources.GetBuiltinResource(typeof(Font), "Arial.ttf");
            Assert.IsTrue(font != null, "the built-in font");
            return font;
        }

        internal static string[] Messages(string[] entries)
        {
            return Array.ConvertAll(entries, e => e.Substring(e.IndexOf('|', e.IndexOf('|') + 1) + 1));
        }

        [Test]
        public static void HasCharacterFindsOnlyTheFontsGlyphs()
        {
            Font font = BuiltinFont();
            var cases = new[] {
                new { c = 'A', has = true },
                new { c = 'z', has = true },
                new { c = '\u4e2d', has = false },
                new { c = '\uffff', has = false },
                new { c = '\0', has = false },
            };
            foreach (var c in cases)
                Assert.AreEqual(c.has, font.HasCharacter(c.c), "U+" + ((int)c.c).ToString("X4"));
        }

        [Test]
        public static void MaterialIsTheFontsOwnAndCanBeReplaced()
        {
            Font font = BuiltinFont();
            Material builtin = font.material;
            Assert.IsTrue(builtin != null && builtin == Resources.GetBuiltinResource(typeof(Material), "Arial.ttf"), "the font's material");
            Material other = new Material(builtin);
            try
            {
                font.material = other;
                Assert.IsTrue(font.material == other, "replaced");
                font.material = null;
                Assert.IsTrue(font.material == null, "none");
                Object.DestroyImmediate(other);
                font.material = other;
                Assert.IsTrue(font.material == null, "a destroyed material reads as none");
            }
            finally
            {
                font.material = builtin;
            }
        }

        [Test]
        public static void OnlyDynamicFontsTakeNames()
        {
            Font font = BuiltinFont();
            string[] before = font.fontNames;
            Assert.IsTrue(before != null, "a new array, never null");
            Assert.IsTrue(before != font.fontNames, "a new array each time");
            var cases = new[] {
                new { what = "names", names = new[] { "Helvetica", "Ünïcode" } },
                new { what = "null", names = (string[])null },
                new { what = "null elements", names = new string[] { null, "" } },
            };
            foreach (var c in cases)
            {
                string[] log = Messages(NativeFixtures.CaptureLog(() => font.fontNames = c.names));
                Assert.AreEqual(1, log.Length, c.what + ": one entry");
                Assert.AreEqual("Font.names can only be set for dynamic fonts.", log[0], c.what);
                Assert.AreEqual(string.Join(",", before), string.Join(",", font.fontNames), c.what + ": unchanged");
            }
        }

        [Test]
        public static void ADestroyedFontRaises()
        {
            Font copy = (Font)Object.Instantiate(BuiltinFont());
            Object.DestroyImmediate(copy);
            var calls = new[] {
                new { what = "HasCharacter", call = (Action)(() => copy.HasCharacter('A')) },
                new { what = "get_material", call = (Action)(() => { Material m = copy.material; }) },
                new { what = "set_material", call = (Action)(() => copy.material = null) },
                new { what = "get_fontNames", call = (Action)(() => { string[] n = copy.fontNames; }) },
                new { what = "set_fontNames", call = (Action)(() => copy.fontNames = new[] { "A" }) },
            };
            foreach (var c in calls)
                Assert.AreEqual("", Assert.Throws<NullReferenceException>(c.call).Message, c.what);
        }
    }
}
