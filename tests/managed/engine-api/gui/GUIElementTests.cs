using System;
using OrrexEngine;
using OrrexTesting;
using Object = OrrexEngine.Object;

namespace OrrexEngineRetainedGUITests
{
    // GUI textures, texts and the GUI layer from scripts: the stored
    // settings, the font and material fallbacks, screen rectangles and hit
    // tests with and without a camera.
    public class GUIElementTests
    {
        // A GUI texture at the middle of the screen, drawn by its inset only.
        static GUITexture CenteredTexture(string name, Rect inset)
        {
            GameObject holder = new GameObject(name, typeof(GUITexture));
            holder.transform.position = new Vector3(0.5f, 0.5f, 0f);
            holder.transform.localScale = Vector3.zero;
            GUITexture texture = holder.GetComponent<GUITexture>();
            texture.texture = new Texture2D(4, 4);
            texture.pixelInset = inset;
            return texture;
        }

        static void Destroy(params Component[] components)
        {
            foreach (Component c in components)
                Object.DestroyImmediate(c.gameObject);
        }

        [Test]
        public static void GUITextSettingsReadBackAsStored()
        {
            GUIText text = new GameObject("Label", typeof(GUIText)).GetComponent<GUIText>();
            text.text = "Ünïcödé ✓ 中";
            Assert.AreEqual("Ünïcödé ✓ 中", text.text);
            text.text = null;
            Assert.AreEqual("", text.text, "a null text");
            string huge = new string('x', 1 << 20);
            text.text = huge;
            Assert.AreEqual(huge.Length, text.text.Length, "a long text");
            text.pixelOffset = new Vector2(3.5f, -2f);
            Assert.AreEqual(new Vector2(3.5f, -2f), text.pixelOffset);
            text.alignment = (TextAlignment)65537;
            Assert.AreEqual(TextAlignment.Center, text.alignment, "alignment 65537");
            text.anchor = (TextAnchor)65537;
            Assert.AreEqual(TextAnchor.UpperCenter, text.anchor, "anchor 65537");
            text.anchor = (TextAnchor)(-1);
            Assert.AreEqual((TextAnchor)(-1), text.anchor, "kept, not checked");
            text.lineSpacing = 1.25f;
            Assert.AreEqual(1.25f, text.lineSpacing);
            text.tabSize = 6f;
            Assert.AreEqual(6f, text.tabSize);
            text.fontSize = 14;
            Assert.AreEqual(14, text.fontSize);
            text.fontStyle = FontStyle.BoldAndItalic;
            Assert.AreEqual(FontStyle.BoldAndItalic, text.fontStyle);
            Destroy(text);
        }

        [Test]
        public static void GUITextFontFallsBackToTheBuiltInFont()
        {
            GUIText text = new GameObject("Label", typeof(GUIText)).GetComponent<GUIText>();
            Font builtin = FontTests.BuiltinFont();
            Assert.IsTrue(text.font == builtin, "no font: the built-in one");
            Assert.IsTrue(text.font == text.font, "the same object each time");
            Font copy = (Font)Object.Instantiate(builtin);
            text.font = copy;
            Assert.IsTrue(text.font == copy, "its own font");
            Object.DestroyImmediate(copy);
            Assert.IsTrue(text.font == builtin, "a destroyed font: the built-in one");
            Destroy(text);
        }

        // The first read gives the text a copy of what it draws with; later
        // reads give that copy.
        [Test]
        public static void GUITextMaterialIsItsOwnInstance()
        {
            Font builtin = FontTests.BuiltinFont();
            GUIText text = new GameObject("Label", typeof(GUIText)).GetComponent<GUIText>();
            Material first = text.material;
            Assert.IsTrue(first != null && first != builtin.material, "an instance, not the font's material");
            Assert.AreEqual(builtin.material.name + " (Instance)", first.name);
            Assert.IsTrue(text.material == first, "the same instance the second time");
            Assert.IsTrue(builtin.material == Resources.GetBuiltinResource(typeof(Material), "Arial.ttf"), "the font keeps its own");

            Material own = new Material(builtin.material);
            own.name = "Own";
            text.material = own;
            Material ofOwn = text.material;
            Assert.AreEqual("Own (Instance)", ofOwn.name, "an instance of the text's own material");
            Assert.IsTrue(text.material == ofOwn, "stored");

            Object.DestroyImmediate(own);
            Object.DestroyImmediate(ofOwn);
            text.material = own;
            Assert.AreEqual(builtin.material.name + " (Instance)", text.material.name, "a destroyed material is none");
            Destroy(text);
        }

        [Test]
        public static void GUITextureSettingsReadBackAsStored()
        {
            GUITexture texture = CenteredTexture("Picture", new Rect(-20, -20, 40, 40));
            texture.color = new Color(0.25f, 0.5f, 0.75f, 1f);
            Assert.AreEqual(new Color(0.25f, 0.5f, 0.75f, 1f), texture.color);
            texture.pixelInset = new Rect(-1.5f, 2f, 30f, -4f);
            Assert.AreEqual(new Rect(-1.5f, 2f, 30f, -4f), texture.pixelInset);
            Texture2D image = new Texture2D(2, 2);
            texture.texture = image;
            Assert.IsTrue(texture.texture == image, "set");
            Object.DestroyImmediate(image);
            Assert.IsTrue(texture.texture == null, "a destroyed texture reads null");
            texture.texture = image;
            Assert.IsTrue(texture.texture == null, "a destroyed texture sets none");
            texture.texture = null;
            Assert.IsTrue(texture.texture == null, "null");
            Destroy(texture);
        }

        [Test]
        public static void ScreenRectAndHitTestWithoutACameraUseTheWindow()
        {
            GUITexture texture = CenteredTexture("Picture", new Rect(-20, -20, 40, 40));
            float midX = Screen.width / 2, midY = Screen.height / 2;
            Rect expected = new Rect(midX - 20, midY - 20, 40, 40);
            Assert.AreEqual(expected, texture.GetScreenRect(), "(140, 220, 40, 40) on 320 x 480");
            Assert.AreEqual(texture.GetScreenRect(null), texture.GetScreenRect());
            var points = new[] {
                new { what = "middle", p = new Vector3(midX, midY, 0f), hit = true },
                new { what = "lower left corner", p = new Vector3(midX - 20, midY - 20, 0f), hit = true },
                new { what = "right edge", p = new Vector3(midX + 20, midY, 0f), hit = false },
                new { what = "z ignored", p = new Vector3(midX, midY, -100f), hit = true },
                new { what = "outside", p = new Vector3(5, 5, 0f), hit = false },
            };
            foreach (var c in points)
            {
                Assert.AreEqual(c.hit, texture.HitTest(c.p), c.what);
                Assert.AreEqual(c.hit, texture.HitTest(c.p, null), c.what + " with a null camera");
            }
            // A camera over the lower left quarter measures in its own pixels.
            Camera camera = new GameObject("Quarter", typeof(Camera)).GetComponent<Camera>();
            camera.rect = new Rect(0, 0, 0.5f, 0.5f);
            Rect inCamera = texture.GetScreenRect(camera);
            Assert.AreEqual(new Rect(midX / 2 - 20, midY / 2 - 20, 40, 40), inCamera, "the camera's rect");
            Assert.IsTrue(texture.HitTest(new Vector3(midX / 2, midY / 2, 0), camera), "inside the camera's element");
            Object.DestroyImmediate(camera);
            Assert.AreEqual(expected, texture.GetScreenRect(camera), "a destroyed camera is the window");
            Destroy(texture);
        }

        [Test]
        public static void GUILayerFindsTheTopElementUnderThePoint()
        {
            GameObject eye = new GameObject("Eye", typeof(Camera), typeof(GUILayer));
            GUILayer layer = eye.GetComponent<GUILayer>();
            GUITexture back = CenteredTexture("Back", new Rect(-40, -40, 80, 80));
            GUITexture front = CenteredTexture("Front", new Rect(-10, -10, 20, 20));
            front.transform.position = new Vector3(0.5f, 0.5f, 1f);
            GUITexture ignored = CenteredTexture("Ignored", new Rect(-40, -40, 80, 80));
            ignored.transform.position = new Vector3(0.5f, 0.5f, 5f);
            ignored.gameObject.layer = 2;
            NativeFixtures.PlayFrames(1);
            float midX = Screen.width / 2, midY = Screen.height / 2;
            var points = new[] {
                new { what = "middle", p = new Vector3(midX, midY, 0), hit = (GUIElement)front },
                new { what = "back only", p = new Vector3(midX + 30, midY, 0), hit = (GUIElement)back },
                new { what = "empty area", p = new Vector3(3, 3, 0), hit = (GUIElement)null },
                new { what = "off the window", p = new Vector3(-5, Screen.height + 5, 0), hit = (GUIElement)null },
            };
            foreach (var c in points)
                Assert.IsTrue(layer.HitTest(c.p) == c.hit, c.what);
            eye.GetComponent<Camera>().rect = new Rect(0.75f, 0.75f, 0.25f, 0.25f);
            Assert.IsTrue(layer.HitTest(new Vector3(midX, midY, 0)) == null, "outside the camera's viewport");
            Destroy(back, front, ignored);
            Object.DestroyImmediate(eye);
        }

        [Test]
        public static void DestroyedElementsRaise()
        {
            GameObject holder = new GameObject("Gone", typeof(GUIText), typeof(GUITexture), typeof(GUILayer));
            GUIText text = holder.GetComponent<GUIText>();
            GUITexture texture = holder.GetComponent<GUITexture>();
            GUILayer layer = holder.GetComponent<GUILayer>();
            Object.DestroyImmediate(holder);
            var calls = new[] {
                new { what = "text.text", call = (Action)(() => { string v = text.text; }) },
                new { what = "text.text =", call = (Action)(() => text.text = "A") },
                new { what = "text.font", call = (Action)(() => { Font v = text.font; }) },
                new { what = "text.material", call = (Action)(() => { Material v = text.material; }) },
                new { what = "text.material =", call = (Action)(() => text.material = null) },
                new { what = "text.pixelOffset", call = (Action)(() => { Vector2 v = text.pixelOffset; }) },
                new { what = "text.pixelOffset =", call = (Action)(() => text.pixelOffset = Vector2.zero) },
                new { what = "text.anchor =", call = (Action)(() => text.anchor = TextAnchor.LowerLeft) },
                new { what = "texture.color", call = (Action)(() => { Color v = texture.color; }) },
                new { what = "texture.texture =", call = (Action)(() => texture.texture = null) },
                new { what = "texture.pixelInset =", call = (Action)(() => texture.pixelInset = new Rect()) },
                new { what = "texture.HitTest", call = (Action)(() => texture.HitTest(Vector3.zero)) },
                new { what = "texture.GetScreenRect", call = (Action)(() => texture.GetScreenRect()) },
                new { what = "layer.HitTest", call = (Action)(() => layer.HitTest(Vector3.zero)) },
            };
            foreach (var c in calls)
                Assert.AreEqual("", Assert.Throws<NullReferenceException>(c.call).Message, c.what);
        }
    }
}
