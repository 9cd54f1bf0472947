using System;
using System.Collections.Generic;
using OrrexEngine;
using OrrexTesting;
using Object = OrrexEngine.Object;

namespace OrrexEngineGUITests
{
    // Labels, boxes and texture draws.
    public class GUILabelTests
    {
        static int Draws()
        {
            return GraphicsFixtures.DeviceCallCount("VBO::DrawIndexed") + GraphicsFixtures.DeviceCallCount("VBO::DrawWithIndices") +
                GraphicsFixtures.DeviceCallCount("DynamicVBO::DrawChunk") + GraphicsFixtures.DeviceCallCount("ImmediateEnd");
        }

        // The distinct values of one column of the drawn vertices, sorted.
        static string Column(string vertices, int column)
        {
            var values = new SortedDictionary<float, bool>();
            foreach (string vertex in vertices.Split('\n'))
                values[float.Parse(vertex.Split(' ')[column], System.Globalization.CultureInfo.InvariantCulture)] = true;
            var texts = new List<string>();
            foreach (float value in values.Keys)
                texts.Add(value.ToString(System.Globalization.CultureInfo.InvariantCulture));
            return string.Join(" ", texts.ToArray());
        }

        [Test]
        public static void TexturesFitTheirScaleModes()
        {
            Texture2D texture = new Texture2D(200, 100);
            // position, mode, explicit aspect; the drawn x, y, u and v values.
            var cases = new[] {
                new { at = new Rect(0, 0, 100, 100), mode = ScaleMode.FitInside, aspect = 0f, x = "0 100", y = "25 75", u = "0 1", v = "0 1" },
                new { at = new Rect(0, 0, 100, 100), mode = ScaleMode.CropToFill, aspect = 0f, x = "0 100", y = "0 100", u = "0.25 0.75", v = "0 1" },
                new { at = new Rect(0, 0, 400, 100), mode = ScaleMode.CropToFill, aspect = 0f, x = "0 400", y = "0 100", u = "0 1", v = "0.25 0.75" },
                new { at = new Rect(10, 20, 30, 40), mode = ScaleMode.Stretch, aspect = 0f, x = "10 40", y = "20 60", u = "0 1", v = "0 1" },
                new { at = new Rect(0, 0, 100, 100), mode = ScaleMode.FitInside, aspect = 0.5f, x = "25 75", y = "0 100", u = "0 1", v = "0 1" },
            };
            for (int i = 0; i < cases.Length; i++)
            {
                var c = cases[i];
                string vertices = null;
                GUIRun.In(EventType.Repaint, e => {
                    GraphicsFixtures.KeepChunks(true);
                    GUI.DrawTexture(c.at, texture, c.mode, true, c.aspect);
                    vertices = GraphicsFixtures.LastChunkSpriteVertices();
                    GraphicsFixtures.KeepChunks(false);
                });
                Assert.IsTrue(vertices != "", "case " + i + ": drawn");
                Assert.AreEqual(c.x, Column(vertices, 0), "case " + i + ": x");
                Assert.AreEqual(c.y, Column(vertices, 1), "case " + i + ": y");
                Assert.AreEqual(c.u, Column(vertices, 7), "case " + i + ": u");
                Assert.AreEqual(c.v, Column(vertices, 8), "case " + i + ": v");
            }
        }

        [Test]
        public static void TextureDrawsTakeTheGUIColourAndOnlyRepaint()
        {
            Texture2D texture = new Texture2D(4, 4);
            string vertices = null;
            int drawsInLayout = -1;
            GUIRun.In(EventType.Layout, e => {
                GraphicsFixtures.ClearDeviceCalls();
                GUI.DrawTexture(new Rect(0, 0, 10, 10), texture);
                GUI.DrawTextureRegion(new Rect(0, 0, 10, 10), texture, new Rect(0, 0, 1, 1));
                GUI.DrawTexture(new Rect(0, 0, 10, 10), null, ScaleMode.Stretch, true, 1);
                drawsInLayout = Draws();
            });
            Assert.AreEqual(0, drawsInLayout, "nothing drawn in layout, a null texture not read");
            GUIRun.In(EventType.Repaint, e => {
                GUI.color = new Color(2f, -1f, 0.5f, 1f);
                GraphicsFixtures.KeepChunks(true);
                GUI.DrawTextureRegion(new Rect(0, 0, 10, 10), texture, new Rect(0.5f, 0, 0.5f, 0.25f), false);
                vertices = GraphicsFixtures.LastChunkSpriteVertices();
                GraphicsFixtures.KeepChunks(false);
            });
            foreach (string vertex in vertices.Split('\n'))
                Assert.AreEqual("255 0 127 255", String.Join(" ", vertex.Split(' '), 3, 4), "clamped colour bytes");
            Assert.AreEqual("0.5 1", Column(vertices, 7), "the region's u");
            Assert.AreEqual("0 0.25", Column(vertices, 8), "the region's v");

            GUIRun.In(EventType.Repaint, e => {
                Assert.Throws<NullReferenceException>(() => GUI.DrawTexture(new Rect(0, 0, 10, 10), null));
            });
        }

        [Test]
        public static void LabelsReportTheirTooltipInScreenCoordinates()
        {
            GUIControlContent tipped = new GUIControlContent("L", "t");
            // mouse point (inside the group), event type; tooltip and rectangle after.
            var cases = new[] {
                new { mouse = new Vector2(10, 10), type = EventType.Repaint, tip = "t", rect = new Rect(15, 25, 50, 40) },
                new { mouse = new Vector2(70, 10), type = EventType.Repaint, tip = "", rect = new Rect(1, 2, 3, 4) },
                new { mouse = new Vector2(10, 10), type = EventType.Layout, tip = "", rect = new Rect(1, 2, 3, 4) },
            };
            foreach (var c in cases)
            {
                string tip = null, mouseTip = null;
                Rect rect = new Rect();
                GUIRun.In(c.type, e => {
                    GUI.tooltip = "";
                    GUI.tooltipRect = new Rect(1, 2, 3, 4);
                    GUIClip.Push(new Rect(10, 20, 200, 200));
                    e.mousePosition = c.mouse;
                    GUI.Label(new Rect(5, 5, 50, 40), tipped);
                    GUIClip.Pop();
                    tip = GUI.tooltip;
                    mouseTip = GUI.mouseTooltip;
                    rect = GUI.tooltipRect;
                });
                string at = c.type + " at " + c.mouse;
                Assert.AreEqual(c.tip, tip, at + ": tooltip");
                Assert.AreEqual(c.tip, mouseTip, at + ": mouse tooltip");
                Assert.AreEqual(c.rect, rect, at + ": tooltip rectangle");
            }
        }

        [Test]
        public static void LabelsDrawOnlyOnRepaintAndBoxesAlwaysTakeAnID()
        {
            Texture2D texture = new Texture2D(4, 4);
            string seen = GUIRun.Feed(e => {
                EventType type = e.rawType;
                GraphicsFixtures.ClearDeviceCalls();
                int before = GUIUtility.AllocateControlID(5, 0);
                GUI.Label(new Rect(0, 0, 20, 20), texture);
                int afterLabel = GUIUtility.AllocateControlID(5, 0);
                GUI.Box(new Rect(0, 0, 20, 20), "box");
                int afterBox = GUIUtility.AllocateControlID(5, 0);
                return "draws " + (Draws() > 0) + " label " + (afterLabel - before - 1) + " box " + (afterBox - afterLabel - 1);
            }, GUIRun.Mouse(EventType.MouseDown, 5, 5));
            Assert.AreEqual("Layout draws False label 0 box 1, Repaint draws True label 0 box 1, " +
                            "Layout draws False label 0 box 1, MouseDown draws False label 0 box 1, " +
                            "Layout draws False label 0 box 1, Repaint draws True label 0 box 1", seen);
        }

        [Test]
        public static void ControlsRaiseOutsideOnGUI()
        {
            Rect r = new Rect(0, 0, 10, 10);
            GUIStyle style = new GUIStyle();
            var calls = new Action[] {
                () => GUI.Label(r, "a"), () => GUI.Label(r, "a", style), () => GUI.Box(r, "a"), () => GUI.Box(r, "a", style),
                () => GUI.Button(r, "a"), () => GUI.Button(r, "a", style), () => GUI.RepeatButton(r, "a", style),
                () => GUI.Toggle(r, false, "a"), () => GUI.Toggle(r, false, "a", style),
                () => GUI.Toolbar(r, 0, new[] { "a" }), () => GUI.SelectionGrid(r, 0, new[] { "a" }, 1, style),
            };
            for (int i = 0; i < calls.Length; i++)
            {
                OrrexException raised = Assert.Throws<OrrexException>(calls[i]);
                Assert.AreEqual("GUI functions can only be called from inside OnGUI.", raised.Message, "call " + i);
            }
        }
    }
}
