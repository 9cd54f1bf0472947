using System;
using OrrexEngine;
using OrrexTesting;
using Object = OrrexEngine.Object;

namespace OrrexEngineGUITests
{
    // A behaviour with a style among its fields, as scripts keep them.
    public class StyledProbe : MonoBehaviour
    {
        public GUIStyle style = new GUIStyle();
    }

    // Styles, their state and offset records, contents and skins.
    public class GUIStyleTests
    {
        [Test]
        public static void ANewStylesDefaults()
        {
            GUIStyle style = new GUIStyle();
            Assert.AreEqual(TextClipping.Clip, style.clipping);
            Assert.IsTrue(style.stretchWidth, "stretches horizontally");
            Assert.IsFalse(style.stretchHeight, "not vertically");
            Assert.AreEqual(0f, style.fixedWidth);
            Assert.AreEqual(0f, style.fixedHeight);
            Assert.AreEqual("", style.name);
            Assert.AreEqual("GUIStyle ''", style.ToString());
            Assert.AreEqual("RectOffset (left 0, right 0, top 0, bottom 0)", style.padding.ToString());
        }

        [Test]
        public static void TheScreenSizeAddsPaddingAndRoundsUp()
        {
            GUIStyle style = new GUIStyle();
            style.padding = new RectOffset(2, 3, 1, 1);
            Assert.AreEqual(new Vector2(16, 7), style.CalcScreenSize(new Vector2(10.2f, 5)));
            style.fixedWidth = 40;
            Assert.AreEqual(new Vector2(40, 7), style.CalcScreenSize(new Vector2(10.2f, 5)));
        }

        [Test]
        public static void RecordsAreCopiedNotShared()
        {
            GUIStyle target = new GUIStyle(), source = new GUIStyle();
            source.hover.textColor = Color.red;
            target.hover = source.hover;
            source.hover.textColor = Color.green;
            Assert.AreEqual(Color.red, target.hover.textColor);

            source.padding.left = 5;
            GUIStyle copy = new GUIStyle(source);
            source.padding.left = 9;
            source.normal.textColor = Color.blue;
            Assert.AreEqual(5, copy.padding.left);
            Assert.IsTrue(copy.normal.textColor != Color.blue, "the copy's own state");
        }

        // Each change of an owned record reaches the native style once.
        [Test]
        public static void EachRecordChangePushesOnce()
        {
            GUIStyle style = new GUIStyle();
            Texture2D texture = new Texture2D(2, 2);
            var changes = new[] {
                new { what = "padding.left", change = (Action)(() => style.padding.left = 3) },
                new { what = "margin.bottom", change = (Action)(() => style.margin.bottom = 2) },
                new { what = "border.CopyFrom", change = (Action)(() => style.border.CopyFrom(new RectOffset(4, 4, 4, 4))) },
                new { what = "overflow", change = (Action)(() => style.overflow = new RectOffset(1, 1, 1, 1)) },
                new { what = "normal.textColor", change = (Action)(() => style.normal.textColor = Color.red) },
                new { what = "active.background", change = (Action)(() => style.active.background = texture) },
                new { what = "onHover.CopyFrom", change = (Action)(() => style.onHover.CopyFrom(style.normal)) },
                new { what = "focused", change = (Action)(() => style.focused = style.normal) },
                new { what = "wordWrap", change = (Action)(() => style.wordWrap = true) },
            };
            foreach (var c in changes)
            {
                int before = GUIFixtures.StyleApplies();
                c.change();
                Assert.AreEqual(1, GUIFixtures.StyleApplies() - before, c.what);
            }
            Assert.AreEqual("text 1,0,0,1 border 4,4,4,4 padding 3,0,0,0 margin 0,0,0,2 overflow 1,1,1,1 alignment 0 wordWrap 1 " +
                            "clipping 1 image 0 contentOffset 0,0 fixed 0,0 font 0",
                            GUIFixtures.NativeStyleSettings(style));
            Assert.AreEqual(texture.GetInstanceID(), GUIFixtures.NativeStyleBackground(style, 2));
            Object.DestroyImmediate(texture);
        }

        [Test]
        public static void OffsetsAddAndRemoveUnclamped()
        {
            Rect r = new Rect(10, 20, 30, 40);
            foreach (RectOffset offset in new[] { new RectOffset(1, 2, 3, 4), new RectOffset(-5, -6, 7, -8), new RectOffset() })
            {
                Assert.AreEqual(r, offset.Remove(offset.Add(r)), offset.ToString());
                Assert.AreEqual(offset.left + offset.right, offset.horizontal, offset.ToString());
            }
            Assert.AreEqual(new Rect(15, 13, 19, 39), new RectOffset(-5, -6, 7, -8).Add(r));
        }

        [Test]
        public static void DrawingTakesBadInputWithoutHarm()
        {
            GUIStyle style = new GUIStyle();
            Texture2D texture = new Texture2D(4, 4);
            style.normal.background = texture;
            style.border = new RectOffset(1, 1, 1, 1);
            string[] log = GUIRun.Log(() => GUIRun.In(EventType.Repaint, e => {
                Rect r = new Rect(0, 0, 40, 20);
                style.Draw(r, GUIControlContent.ForText("drawn"), 1);
                Object.DestroyImmediate(texture);
                style.Draw(r, GUIControlContent.ForText("after the texture went"), 1);
                style.Draw(r, (string)null, false, false, false, false);
                style.Draw(r, (Texture)null, false, false, false, false);
                style.DrawCursor(r, GUIControlContent.ForText("abc"), 1, 1);
                style.DrawWithTextSelection(r, GUIControlContent.ForText("abc"), 1, 0, 2);
                Assert.Throws<NullReferenceException>(() => style.Draw(r, (GUIControlContent)null, 1));
                Assert.Throws<NullReferenceException>(() => style.CalcSize(null));
            }));
            Assert.AreEqual(0, log.Length, string.Join("; ", log));
            Assert.IsTrue(style.normal.background == null, "the destroyed texture reads null");
        }

        [Test]
        public static void TheCursorDrawsOnlyOnRepaintAndBlinks()
        {
            GUIStyle style = new GUIStyle();
            GUIRun.In(EventType.Layout, e => {
                int before = GUIFixtures.StyleApplies();
                style.DrawCursor(new Rect(0, 0, 10, 10), GUIControlContent.ForText("abc"), 1, 1);
                Assert.AreEqual(before, GUIFixtures.StyleApplies(), "a layout event touches nothing");
            });
            GUISettings settings = new GUISettings();
            settings.cursorColor = Color.green;
            settings.cursorFlashSpeed = 0;
            Assert.AreEqual(Color.green, Internals.Call(typeof(GUIStyle), "FlashingCursorColor", settings));
            settings.cursorFlashSpeed = 2;
            for (int i = 0; i < 3; i++)
            {
                float offset = (float)Internals.Call(typeof(GUIStyle), "Internal_GetCursorFlashOffset");
                double before = (Time.realtimeSinceStartup - offset) % 2;
                Color shown = (Color)Internals.Call(typeof(GUIStyle), "FlashingCursorColor", settings);
                double after = (Time.realtimeSinceStartup - offset) % 2;
                if ((before < 1) != (after < 1))
                    continue;
                Assert.AreEqual(before < 1 ? Color.green : new Color(0, 0, 0, 0), shown);
            }
        }

        [Test]
        public static void FinalisedStylesAreFreedAtTheNextPass()
        {
            GUIRun.In(EventType.Layout, e => {});
            int live = GUIFixtures.LiveNativeStyles();
            MakeStyles(20);
            Assert.AreEqual(live + 20, GUIFixtures.LiveNativeStyles());
            GC.Collect();
            GC.WaitForPendingFinalizers();
            GUIRun.In(EventType.Layout, e => {});
            Assert.IsTrue(GUIFixtures.LiveNativeStyles() <= live, "freed: " + GUIFixtures.LiveNativeStyles() + " of " + live);
        }

        static void MakeStyles(int count)
        {
            for (int i = 0; i < count; i++)
                new GUIStyle().padding.left = i;
        }

        [Test]
        public static void AStyleFieldReadFromDataReachesItsNativeStyle()
        {
            GameObject holder = new GameObject("Styled", typeof(StyledProbe));
            GUIStyle style = holder.GetComponent<StyledProbe>().style;
            style.padding = new RectOffset(1, 2, 3, 4);
            style.normal.textColor = new Color(0, 0.5f, 1, 1);
            style.alignment = TextAnchor.MiddleCenter;
            style.fixedHeight = 12;
            GameObject clone = (GameObject)Object.Instantiate(holder);
            GUIStyle read = clone.GetComponent<StyledProbe>().style;
            Assert.IsTrue(read != style, "the clone's own style");
            Assert.AreEqual(GUIFixtures.NativeStyleSettings(style), GUIFixtures.NativeStyleSettings(read));
            read.padding.left = 7;
            Assert.IsTrue(GUIFixtures.NativeStyleSettings(read).Contains("padding 7,2,3,4"), GUIFixtures.NativeStyleSettings(read));
            Object.DestroyImmediate(clone);
            Object.DestroyImmediate(holder);
        }

        [Test]
        public static void ContentHintsAndTemporaries()
        {
            Assert.AreEqual(0, new GUIControlContent((string)null).controlHint);
            Assert.AreEqual(0, new GUIControlContent("").controlHint);
            Assert.AreEqual(unchecked("a".GetHashCode() * 37), new GUIControlContent("a").controlHint);
            Assert.IsTrue(GUIControlContent.ForText("x") == GUIControlContent.ForText("y"), "one temporary");
            Assert.AreEqual("y", GUIControlContent.ForText("y").text);
            GUIControlContent source = new GUIControlContent("t", "tip");
            GUIControlContent copy = new GUIControlContent(source);
            source.text = "changed";
            Assert.AreEqual("t", copy.text);
            Assert.AreEqual("tip", copy.tooltip);
            Assert.AreEqual(2, GUIControlContent.ListForTexts(new[] { "a", "b" }).Length);
            Assert.Throws<NullReferenceException>(() => GUIControlContent.ListForTexts(null));
            Assert.Throws<NullReferenceException>(() => GUIControlContent.ListForImages(null));
        }
    }
}
