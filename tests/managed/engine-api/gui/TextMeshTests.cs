using System;
using System.Collections.Generic;
using OrrexEngine;
using OrrexTesting;
using Object = OrrexEngine.Object;

namespace OrrexEngineRetainedGUITests
{
    // Text meshes from scripts: the ten settings, the rebuild on a change
    // only, the built-in font and a destroyed component.
    public class TextMeshTests
    {
        // A text mesh on a game object with a mesh renderer, and the private
        // mesh it lays its text out into.
        static TextMesh MakeTextMesh(out Mesh mesh)
        {
            var before = new HashSet<Object>(Resources.FindObjectsOfTypeAll(typeof(Mesh)));
            GameObject holder = new GameObject("Text mesh");
            holder.AddComponent("MeshRenderer");
            TextMesh text = holder.AddComponent<TextMesh>();
            mesh = null;
            foreach (Object found in Resources.FindObjectsOfTypeAll(typeof(Mesh)))
                if (!before.Contains(found))
                    mesh = (Mesh)found;
            Assert.IsTrue(mesh != null, "the text mesh's own mesh");
            return text;
        }

        [Test]
        public static void SettingsReadBackAsStored()
        {
            Mesh mesh;
            TextMesh text = MakeTextMesh(out mesh);
            text.text = "Grüße\tdu";
            Assert.AreEqual("Grüße\tdu", text.text);
            text.offsetZ = -2.5f;
            Assert.AreEqual(-2.5f, text.offsetZ);
            text.characterSize = 0.25f;
            Assert.AreEqual(0.25f, text.characterSize);
            text.lineSpacing = 1.5f;
            Assert.AreEqual(1.5f, text.lineSpacing);
            text.tabSize = 8f;
            Assert.AreEqual(8f, text.tabSize);
            text.fontSize = 12;
            Assert.AreEqual(12, text.fontSize);
            text.fontStyle = FontStyle.Italic;
            Assert.AreEqual(FontStyle.Italic, text.fontStyle);
            text.alignment = TextAlignment.Right;
            Assert.AreEqual(TextAlignment.Right, text.alignment);
            // Kept as 16 bits, as stored.
            text.anchor = (TextAnchor)65537;
            Assert.AreEqual(TextAnchor.UpperCenter, text.anchor, "anchor 65537");
            text.alignment = (TextAlignment)65538;
            Assert.AreEqual(TextAlignment.Right, text.alignment, "alignment 65538");
            text.text = null;
            Assert.AreEqual("", text.text, "a null text");
            Object.DestroyImmediate(text.gameObject);
        }

        [Test]
        public static void FontFallsBackToTheBuiltInFont()
        {
            Mesh mesh;
            TextMesh text = MakeTextMesh(out mesh);
            Font builtin = FontTests.BuiltinFont();
            Assert.IsTrue(text.font == builtin, "no font: the built-in one");
            Assert.IsTrue(text.font == text.font, "the same object each time");
            Font copy = (Font)Object.Instantiate(builtin);
            text.font = copy;
            Assert.IsTrue(text.font == copy, "a font of its own");
            text.font = null;
            Assert.IsTrue(text.font == builtin, "cleared");
            Object.DestroyImmediate(copy);
            Object.DestroyImmediate(text.gameObject);
        }

        // The mesh is emptied behind the component's back: a setter that
        // changes nothing must leave it so, one that changes a value fills it.
        [Test]
        public static void OnlyAChangeRebuildsTheMesh()
        {
            Mesh mesh;
            TextMesh text = MakeTextMesh(out mesh);
            text.text = "AB";
            Assert.AreEqual(8, mesh.vertexCount, "four vertices a character");
            Assert.AreEqual(12, mesh.triangles.Length, "six indices a character");
            var same = new[] {
                new { what = "text", set = (Action)(() => text.text = "AB"), change = (Action)(() => text.text = "ABC") },
                new { what = "anchor", set = (Action)(() => text.anchor = (TextAnchor)65536), change = (Action)(() => text.anchor = TextAnchor.LowerRight) },
                new { what = "alignment", set = (Action)(() => text.alignment = TextAlignment.Left), change = (Action)(() => text.alignment = TextAlignment.Center) },
                new { what = "offsetZ", set = (Action)(() => text.offsetZ = 0f), change = (Action)(() => text.offsetZ = 1f) },
                new { what = "characterSize", set = (Action)(() => text.characterSize = 1f), change = (Action)(() => text.characterSize = 2f) },
                new { what = "lineSpacing", set = (Action)(() => text.lineSpacing = 1f), change = (Action)(() => text.lineSpacing = 2f) },
                new { what = "tabSize", set = (Action)(() => text.tabSize = 4f), change = (Action)(() => text.tabSize = 2f) },
                new { what = "fontSize", set = (Action)(() => text.fontSize = 0), change = (Action)(() => text.fontSize = 3) },
                new { what = "fontStyle", set = (Action)(() => text.fontStyle = FontStyle.Normal), change = (Action)(() => text.fontStyle = FontStyle.Bold) },
                new { what = "font", set = (Action)(() => text.font = null), change = (Action)(() => text.font = FontTests.BuiltinFont()) },
            };
            foreach (var c in same)
            {
                mesh.Clear();
                c.set();
                Assert.AreEqual(0, mesh.vertexCount, c.what + ": the same value does not rebuild");
                c.change();
                Assert.IsTrue(mesh.vertexCount > 0, c.what + ": a new value rebuilds");
            }
            text.text = "";
            Assert.AreEqual(0, mesh.vertexCount, "an empty text: no quads");
            Assert.AreEqual(0, mesh.triangles.Length, "an empty text: no indices");
            Object.DestroyImmediate(text.gameObject);
        }

        [Test]
        public static void ADestroyedTextMeshRaises()
        {
            Mesh mesh;
            TextMesh text = MakeTextMesh(out mesh);
            GameObject holder = text.gameObject;
            Object.DestroyImmediate(text);
            var calls = new[] {
                new { what = "text", get = (Action)(() => { string v = text.text; }), set = (Action)(() => text.text = "A") },
                new { what = "font", get = (Action)(() => { Font v = text.font; }), set = (Action)(() => text.font = null) },
                new { what = "offsetZ", get = (Action)(() => { float v = text.offsetZ; }), set = (Action)(() => text.offsetZ = 1f) },
                new { what = "alignment", get = (Action)(() => { TextAlignment v = text.alignment; }), set = (Action)(() => text.alignment = TextAlignment.Left) },
                new { what = "anchor", get = (Action)(() => { TextAnchor v = text.anchor; }), set = (Action)(() => text.anchor = TextAnchor.UpperLeft) },
                new { what = "characterSize", get = (Action)(() => { float v = text.characterSize; }), set = (Action)(() => text.characterSize = 1f) },
                new { what = "lineSpacing", get = (Action)(() => { float v = text.lineSpacing; }), set = (Action)(() => text.lineSpacing = 1f) },
                new { what = "tabSize", get = (Action)(() => { float v = text.tabSize; }), set = (Action)(() => text.tabSize = 1f) },
                new { what = "fontSize", get = (Action)(() => { int v = text.fontSize; }), set = (Action)(() => text.fontSize = 1) },
                new { what = "fontStyle", get = (Action)(() => { FontStyle v = text.fontStyle; }), set = (Action)(() => text.fontStyle = FontStyle.Bold) },
            };
            foreach (var c in calls)
            {
                Assert.AreEqual("", Assert.Throws<NullReferenceException>(c.get).Message, "get " + c.what);
                Assert.AreEqual("", Assert.Throws<NullReferenceException>(c.set).Message, "set " + c.what);
            }
            Assert.IsTrue(mesh == null, "the mesh went with the component");
            Object.DestroyImmediate(holder);
        }
    }
}
