using System;
using OrrexEngine;
using OrrexSpriteKit;
using OrrexTesting;
using OrrexTweens;

namespace SpriteKitTests
{
    // Colour, scale and size rebuild the sprite's mesh only when they
    // change; frames the sheet lacks, sprites without material, tints.
    public class KitSpriteTests
    {
        [Test]
        public static void ColourAndScaleRewriteTheMeshOnlyWhenTheValueDiffers()
        {
            KitSprite sprite = Kit.Sprite<KitSprite>("creature");
            Mesh mesh = Kit.MeshOf(sprite);
            Kit.AllColours(Color.white, mesh, "the stored colour from the level");
            Vector3[] before = mesh.vertices;

            int count = sprite.rebuildCount;
            sprite.color = Color.white;
            sprite.scale = Vector3.one;
            Assert.AreEqual(count, sprite.rebuildCount, "the stored colour and scale set again");

            Color tint = new Color(0.25f, 0.5f, 0.75f, 0.5f);
            sprite.color = tint;
            Assert.AreEqual(count + 1, sprite.rebuildCount, "another colour");
            Kit.AllColours(tint, mesh, "the mesh's colours at once");
            Assert.AreEqual(tint, sprite.color);
            sprite.color = tint;
            Assert.AreEqual(count + 1, sprite.rebuildCount, "the new colour again");
            // Exact: a difference in the last bit is a difference.
            sprite.color = new Color(0.25f, 0.5f, 0.75f, 0.50000006f);
            Assert.AreEqual(count + 2, sprite.rebuildCount, "one bit of alpha apart");

            float width = sprite.width, height = sprite.height;
            Assert.IsTrue(width > 0f && height > 0f, "the frame has a size");
            sprite.scale = new Vector3(2f, 0.5f, 1f);
            Assert.AreEqual(count + 3, sprite.rebuildCount, "another scale");
            Vector3[] after = mesh.vertices;
            for (int i = 0; i < 4; ++i)
            {
                Kit.Near(before[i].x * 2f, after[i].x, "vertex " + i + " x");
                Kit.Near(before[i].y * 0.5f, after[i].y, "vertex " + i + " y");
            }
            Assert.AreEqual(width, sprite.width, "the width is before scale");
            Assert.AreEqual(height, sprite.height, "the height is before scale");
            sprite.scale = new Vector3(2f, 0.5f, 1f);
            sprite.scale = new Vector3(2f, 0.5f, 1f);
            Assert.AreEqual(count + 3, sprite.rebuildCount, "the same scale twice");
            sprite.scale = new Vector3(2f, 0.5f, 3f);
            Assert.AreEqual(count + 4, sprite.rebuildCount, "z alone differs");

            Assert.AreEqual(Vector3.one, sprite.transform.localScale, "the transform keeps its scale");
            sprite.scale = Vector3.one;
            sprite.color = Color.white;
            Kit.AllColours(Color.white, mesh, "back to white");
        }

        [Test]
        public static void SetSizeGivesTheSizeBeforeScaleAboutThePivot()
        {
            KitSprite sprite = Kit.Sprite<KitSprite>("firstRun");
            Assert.AreEqual(40f, sprite.width, "the frame's pixels at one pixel a unit");
            Assert.AreEqual(40f, sprite.height);
            sprite.SetSize(0.27f, 0.14f);
            int count = sprite.rebuildCount;
            sprite.scale = new Vector3(2f, 1f, 1f);
            Assert.AreEqual(0.27f, sprite.width);
            Assert.AreEqual(0.14f, sprite.height);
            Vector3[] vertices = Kit.MeshOf(sprite).vertices;
            float[] xs = { -0.27f, 0.27f, -0.27f, 0.27f };
            float[] ys = { -0.07f, -0.07f, 0.07f, 0.07f };
            for (int i = 0; i < 4; ++i)
            {
                Kit.Near(xs[i], vertices[i].x, "vertex " + i + " x");
                Kit.Near(ys[i], vertices[i].y, "vertex " + i + " y");
            }
            sprite.SetSize(0.27f, 0.14f);
            Assert.AreEqual(count + 1, sprite.rebuildCount, "the same size again rebuilds nothing");

            string[] log = NativeFixtures.CaptureLog(() => sprite.SetSize(-1f, 2f));
            Assert.AreEqual(1, Kit.Errors(log).Length, "a negative size is refused");
            Assert.AreEqual(0.27f, sprite.width, "and changes nothing");
            Assert.AreEqual(count + 1, sprite.rebuildCount);

            sprite.SetSize(40f, 40f);
            sprite.scale = Vector3.one;
        }

        [Test]
        public static void AFrameTheSheetLacksLogsOnceAndDrawsNothing()
        {
            KitSprite sprite = Kit.Sprite<KitSprite>("logo");
            Mesh mesh = Kit.MeshOf(sprite);
            Assert.AreEqual(4, mesh.vertexCount, "the logo's quad");
            string[] log = NativeFixtures.CaptureLog(() =>
            {
                sprite.SetFrame("missing");
                sprite.SetFrame("missing");
                sprite.color = Color.red;
                sprite.scale = new Vector3(2f, 2f, 2f);
            });
            string[] errors = Kit.Errors(log);
            Assert.AreEqual(1, errors.Length, "one error: " + string.Join(" / ", log));
            Assert.IsTrue(errors[0].Contains("\"missing\"") && errors[0].Contains("\"title\"") && errors[0].Contains("logo"),
                          "it names the frame, the sheet and the object: " + errors[0]);
            Assert.AreEqual(0, mesh.vertexCount, "nothing drawn");
            Assert.AreEqual(0, mesh.triangles.Length, "no triangles");

            sprite.SetFrame("logo");
            Assert.AreEqual(4, mesh.vertexCount, "the frame back");
            Kit.AllColours(Color.red, mesh, "with the colour set meanwhile");
            Kit.Near(2f * 96f, mesh.vertices[3].x - mesh.vertices[0].x, "and the scale set meanwhile, of the level's size");
            sprite.scale = Vector3.one;
            sprite.color = Color.white;
        }

        [Test]
        public static void ASpriteWithoutMaterialLogsOneErrorAndThrowsNothing()
        {
            GameObject unlit = GameObject.Find("Spare").transform.Find("Unlit").gameObject;
            unlit.GetComponent<Renderer>().sharedMaterial = null;
            string[] log = NativeFixtures.CaptureLog(() =>
            {
                unlit.active = true;
                KitSprite sprite = unlit.GetComponent<KitSprite>();
                sprite.color = Color.green;
                NativeFixtures.PlayFrames(2);
            });
            string[] errors = Kit.Errors(log);
            Assert.AreEqual(1, errors.Length, "one error: " + string.Join(" / ", log));
            Assert.IsTrue(errors[0].Contains("material") && errors[0].Contains("Unlit"), errors[0]);
            Assert.AreEqual(Color.green, unlit.GetComponent<KitSprite>().color, "the colour is stored all the same");
            unlit.active = false;
        }

        [Test]
        public static void ATintToAlphaZeroDrivesTheMeshColours()
        {
            KitSprite sprite = Kit.Sprite<KitSprite>("backdrop");
            Mesh mesh = Kit.MeshOf(sprite);
            int count = sprite.rebuildCount;
            TweenHandle handle = Tween.Tint(sprite, TweenMode.To, new Color(1f, 1f, 1f, 0f), Ease.Linear, 0.5f);
            NativeFixtures.PlayFrames(7);
            Color halfway = sprite.color;
            Assert.IsTrue(halfway.a > 0.2f && halfway.a < 0.8f, "part way at about 0.23 s: " + halfway.a);
            Kit.AllColours(halfway, mesh, "the mesh follows the tween");
            NativeFixtures.PlayFrames(12);
            Assert.IsFalse(handle.running, "ended");
            Assert.AreEqual(new Color(1f, 1f, 1f, 0f), sprite.color, "exactly on the end value");
            Kit.AllColours(new Color(1f, 1f, 1f, 0f), mesh, "transparent");
            Assert.IsTrue(sprite.rebuildCount - count <= 16, "one rewrite a step at most: " + (sprite.rebuildCount - count));
            int settled = sprite.rebuildCount;
            NativeFixtures.PlayFrames(3);
            Assert.AreEqual(settled, sprite.rebuildCount, "nothing rewritten once it ended");
            sprite.color = Color.white;
        }
    }
}
