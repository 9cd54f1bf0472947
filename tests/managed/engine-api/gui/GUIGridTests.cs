using System;
using OrrexEngine;
using OrrexTesting;

namespace OrrexEngineGUITests
{
    // Toolbars and selection grids: the cells, the collapsed margins, the
    // release selecting the nearest cell.
    public class GUIGridTests
    {
        static GUIStyle Margins(int left, int right, int top, int bottom)
        {
            GUIStyle style = new GUIStyle();
            style.margin = new RectOffset(left, right, top, bottom);
            return style;
        }

        static string Cells(Rect[] rects)
        {
            return string.Join(" ", Array.ConvertAll(rects, r => r.x + "," + r.y + "," + r.width + "," + r.height));
        }

        [Test]
        public static void CellsAreLaidOutWithCollapsedMargins()
        {
            GUIStyle none = Margins(0, 0, 0, 0);
            GUIStyle wide = Margins(4, 10, 2, 6);
            // count, xCount, width, height, style; cells.
            var cases = new[] {
                new { count = 3, xCount = 3, w = 100f, h = 30f, style = none, cells = "0,0,100,30 100,0,100,30 200,0,100,30" },
                new { count = 5, xCount = 2, w = 50f, h = 10f, style = none,
                      cells = "0,0,50,10 50,0,50,10 0,10,50,10 50,10,50,10 0,20,50,10" },
                new { count = 3, xCount = 2, w = 50f, h = 10f, style = wide, cells = "0,0,50,10 60,0,50,10 0,16,50,10" },
                new { count = 2, xCount = 2, w = 33.4f, h = 10f, style = none, cells = "0,0,33,10 33,0,34,10" },
            };
            foreach (var c in cases)
            {
                Rect[] rects = (Rect[])Internals.Call(typeof(GUI), "CellRects", new Rect(0, 0, 300, 30), c.count, c.xCount,
                                                      c.w, c.h, c.style, c.style, c.style, c.style, false);
                Assert.AreEqual(c.cells, Cells(rects), c.count + " cells by " + c.xCount);
            }

            GUIStyle first = Margins(0, 7, 0, 0), middle = Margins(3, 5, 0, 0), last = Margins(9, 0, 0, 0);
            int[] spacing = new int[5];
            for (int xCount = 0; xCount < 5; xCount++)
                spacing[xCount] = (int)Internals.Call(typeof(GUI), "TotalHorizontalSpacing", xCount, middle, first, middle, last);
            Assert.AreEqual("0 0 9 16 21", string.Join(" ", Array.ConvertAll(spacing, n => n.ToString())),
                            "the larger of two neighbouring margins, never their sum");
        }

        [Test]
        public static void GridsSelectTheNearestCellOnRelease()
        {
            Rect grid = new Rect(0, 0, 300, 30);
            string[] texts = { "a", "b", "c" };
            var cases = new[] {
                new { feed = new[] { GUIRun.Mouse(EventType.MouseDown, 150, 10), GUIRun.Mouse(EventType.MouseUp, 250, 90) },
                      seen = "MouseDown 0 changed False used, MouseUp 2 changed True used" },
                new { feed = new[] { GUIRun.Mouse(EventType.MouseDown, 150, 40), GUIRun.Mouse(EventType.MouseUp, 150, 10) },
                      seen = "MouseDown 0 changed False, MouseUp 0 changed False" },
            };
            foreach (var c in cases)
            {
                string seen = GUIRun.Feed(e => {
                    GUI.changed = false;
                    int selected = GUI.SelectionGrid(grid, 0, texts, 3);
                    EventType t = e.rawType;
                    if (t == EventType.Layout || t == EventType.Repaint)
                        return null;
                    return selected + " changed " + GUI.changed;
                }, c.feed);
                Assert.AreEqual(c.seen, seen);
            }
        }

        [Test]
        public static void OddSelectionsAndContents()
        {
            GUIRun.In(EventType.Repaint, e => {
                int before = GUIUtility.AllocateControlID(5, 0);
                Assert.AreEqual(4, GUI.Toolbar(new Rect(0, 0, 90, 30), 4, new string[0]), "an empty toolbar returns the index");
                Assert.AreEqual(before + 1, GUIUtility.AllocateControlID(5, 0), "and takes no ID");
                foreach (int selected in new[] { -1, 0, 2, 3 })
                    Assert.AreEqual(selected, GUI.Toolbar(new Rect(0, 0, 90, 30), selected, new[] { "a", "b", "c" }),
                                    "a repaint keeps " + selected);
                Assert.Throws<DivideByZeroException>(() => GUI.SelectionGrid(new Rect(0, 0, 90, 30), 0, new[] { "a" }, 0));
            });
        }

        [Test]
        public static void ToolbarsUseTheSkinsSuffixedStylesWhenThere()
        {
            GUIRun.In(EventType.Layout, e => {
                GUISkin skin = ScriptableObject.CreateInstance<GUISkin>();
                GUIStyle left = new GUIStyle();
                left.name = "tabsleft";
                GUIStyle right = new GUIStyle();
                right.name = "tabsright";
                skin.customStyles = new[] { left, right };
                GUI.skin = skin;
                GUIStyle tabs = new GUIStyle();
                tabs.name = "tabs";
                GUIStyle first, middle, last;
                object[] args = { tabs, null, null, null, "left", "mid", "right" };
                System.Reflection.MethodInfo find = typeof(GUI).GetMethod("FindCellStyles",
                    System.Reflection.BindingFlags.Static | System.Reflection.BindingFlags.NonPublic);
                find.Invoke(null, args);
                first = (GUIStyle)args[1];
                middle = (GUIStyle)args[2];
                last = (GUIStyle)args[3];
                Assert.AreEqual("tabsleft", first.name);
                Assert.IsTrue(middle == tabs, "no middle variant: the base style");
                Assert.AreEqual("tabsright", last.name);
                args = new object[] { new GUIStyle(), null, null, null, "left", "mid", "right" };
                find.Invoke(null, args);
                Assert.IsTrue(args[1] == args[0] && args[2] == args[0] && args[3] == args[0], "no variants at all");
                GUI.skin = null;
                OrrexEngine.Object.DestroyImmediate(skin);
            });
        }
    }
}
