using System;
using OrrexEngine;
using OrrexSpriteKit;
using OrrexTesting;

namespace SpriteKitTests
{
    // The check's Label ("Orrex Äé" in white, 40 units a line of the game's
    // font) and a kit text mesh made here over the same font.
    public class TextTests
    {
        private static TextLabel Label()
        {
            Kit.Ready();
            return GameObject.Find("Label").GetComponent<TextLabel>();
        }

        private static int Draws()
        {
            return GraphicsFixtures.DeviceCallCount("VBO::DrawIndexed") + GraphicsFixtures.DeviceCallCount("VBO::DrawWithIndices") +
                   GraphicsFixtures.DeviceCallCount("DynamicVBO::DrawChunk");
        }

        [Test]
        public static void ALabelShowsItsTextColourAndSizeAtOnce()
        {
            TextLabel label = Label();
            TextMesh mesh = label.GetComponent<TextMesh>();
            Renderer renderer = label.GetComponent<Renderer>();
            Assert.AreEqual("Orrex Äé", label.text);
            Assert.AreEqual("Orrex Äé", mesh.text, "every character of the check's texts is in the font");
            Assert.AreEqual(Color.white, renderer.sharedMaterial.color);
            float baseSize = label.baseSize;
            Kit.Near(10f * 40f / 24f, baseSize, "40 units a line of the 24-pixel font");
            Kit.Near(baseSize, mesh.characterSize, "the character size at a size factor of 1");

            label.SetText("Ready");
            Assert.AreEqual("Ready", mesh.text, "the text at once");
            label.SetColor(1f, 0f, 0f, 0.5f);
            Assert.AreEqual(new Color(1f, 0f, 0f, 0.5f), renderer.sharedMaterial.color, "the colour at once");
            Assert.AreEqual(new Color(1f, 0f, 0f, 0.5f), label.color);
            label.sizeFactor = 0.2f;
            Kit.Near(baseSize * 0.2f, mesh.characterSize, "the base size times the factor");
            string[] log = NativeFixtures.CaptureLog(() => label.sizeFactor = float.NaN);
            Assert.AreEqual(1, Kit.Errors(log).Length, "a factor that is not a number is refused");
            Kit.Near(0.2f, label.sizeFactor, "and changes nothing");

            label.sizeFactor = 1f;
            label.text = "Orrex Äé";
            label.color = Color.white;
        }

        [Test]
        public static void ACharacterTheFontLacksIsDrawnAsTheBoxAndLoggedOnce()
        {
            TextLabel label = Label();
            TextMesh mesh = label.GetComponent<TextMesh>();
            Assert.IsTrue(mesh.font.HasCharacter(TextLabel.MissingGlyph), "the font has the box");
            Assert.IsFalse(mesh.font.HasCharacter('\u4e2d'), "and not the character");
            string[] log = NativeFixtures.CaptureLog(() =>
            {
                label.text = "A\u4e2dB\u4e2d";
                label.text = "\u4e2d again";
            });
            Assert.AreEqual(1, log.Length, "one line for the label and character: " + string.Join(" / ", log));
            Assert.IsTrue(log[0].Contains("U+4E2D") && log[0].Contains("Label"), log[0]);
            Assert.AreEqual("\u25a1 again", mesh.text, "drawn as the box");
            Assert.AreEqual("\u4e2d again", label.text, "read back as given");
            label.text = "Orrex Äé";
        }

        [Test]
        public static void ALabelWhoseRendererIsOffDrawsNothing()
        {
            TextLabel label = Label();
            Renderer renderer = label.GetComponent<Renderer>();
            GraphicsFixtures.ClearDeviceCalls();
            NativeFixtures.PlayFrames(1);
            int shown = Draws();
            renderer.enabled = false;
            try
            {
                GraphicsFixtures.ClearDeviceCalls();
                NativeFixtures.PlayFrames(1);
                Assert.AreEqual(shown - 1, Draws(), "one draw fewer");
            }
            finally
            {
                renderer.enabled = true;
            }
        }

        [Test]
        public static void AKitTextMeshWaitsForCommitAndCommitsOnlyWhatChanged()
        {
            Font font = Label().GetComponent<TextMesh>().font;
            GameObject made = new GameObject("Score");
            try
            {
                TextMesh mesh = made.AddComponent<TextMesh>();
                Renderer renderer = (Renderer)made.AddComponent("MeshRenderer");
                mesh.font = font;
                renderer.sharedMaterial = font.material;
                mesh.text = "Score";
                mesh.characterSize = 10f;
                KitTextMesh text = made.AddComponent<KitTextMesh>();
                Assert.AreEqual("Score", text.text, "the text mesh's own state to start with");
                Assert.AreEqual(Vector3.one, text.scale);

                Color red = new Color(1f, 0f, 0f, 0.5f);
                text.text = "Go";
                text.color = red;
                text.scale = new Vector3(2f, 3f, 1f);
                Assert.AreEqual("Go", text.text, "read back as stored");
                Assert.AreEqual(red, text.color);
                Assert.AreEqual(new Vector3(2f, 3f, 1f), text.scale);
                Assert.AreEqual("Score", mesh.text, "the text mesh unchanged before the commit");
                Assert.AreEqual(10f, mesh.characterSize);
                Assert.AreEqual(Color.white, renderer.sharedMaterial.color);

                text.Commit();
                Assert.AreEqual("Go", mesh.text, "the text after");
                Assert.AreEqual(30f, mesh.characterSize, "the character size times the scale's y");
                Assert.AreEqual(red, renderer.sharedMaterial.color, "the colour through its material");
                Assert.AreEqual(Color.white, font.material.color, "not the font's shared material");

                // Written behind the kit's back: a commit with nothing changed keeps them.
                mesh.text = "Behind";
                mesh.characterSize = 7f;
                renderer.sharedMaterial.color = Color.blue;
                text.color = red;
                text.Commit();
                Assert.AreEqual("Behind", mesh.text, "the second commit writes no text");
                Assert.AreEqual(7f, mesh.characterSize, "nor a size");
                Assert.AreEqual(Color.blue, renderer.sharedMaterial.color, "nor a colour");
            }
            finally
            {
                OrrexEngine.Object.Destroy(made);
                NativeFixtures.PlayFrames(1);
            }
        }
    }
}
