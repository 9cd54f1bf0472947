using System;
using System.Collections.Generic;
using OrrexEngine;
using OrrexTesting;

namespace OrrexEngineGUITests
{
    // In-game windows through the engine's window pass: focus and depth on
    // a mouse down, where input goes, dragging, the frame's declarations and
    // the drawing order.
    public class GUIWindowTests
    {
        static GUIWindow Record(int id)
        {
            return (GUIWindow)GUI.gameWindowList.windows[id];
        }

        static string Depths(params int[] ids)
        {
            var depths = new List<string>();
            foreach (int id in ids)
                depths.Add(id + ":" + Record(id).depth);
            return string.Join(" ", depths.ToArray());
        }

        static void Fresh()
        {
            GUI.windowToFocus = -1;
            GUI.windowsChanged = false;
            // Depths count the windows there at creation: none left over.
            if (GUI.gameWindowList != null)
                GUI.gameWindowList.windows.Clear();
        }

        [Test]
        public static void AMouseDownFocusesTheWindowUnderItAndRenumbers()
        {
            Fresh();
            var calls = new List<string>();
            GUI.WindowFunction note = id => {
                if (Event.current.rawType == EventType.MouseDown)
                    calls.Add(id + " " + Event.current.mousePosition);
            };
            string depths = null;
            GUIRun.Feed(e => {
                GUI.Window(11, new Rect(0, 0, 50, 50), note, "");
                GUI.Window(12, new Rect(100, 0, 50, 50), note, "");
                GUI.Window(13, new Rect(200, 0, 50, 50), note, "");
                if (e.rawType == EventType.Repaint)
                    depths = (depths == null ? "" : depths + ", ") + Depths(11, 12, 13);
                return null;
            }, GUIRun.Mouse(EventType.MouseDown, 210, 20));
            Assert.AreEqual("11:0 12:1 13:2, 11:1 12:2 13:0", depths);
            Assert.AreEqual(13, GUI.windowToFocus, "focused");
            Assert.AreEqual("13 (10.0, 20.0)", string.Join(", ", calls.ToArray()), "the event in the window's space");
        }

        [Test]
        public static void AMouseDownOutsideUnfocusesAndRenumbersOnlyAfterAChange()
        {
            Fresh();
            var calls = new List<string>();
            GUI.WindowFunction note = id => {
                if (Event.current.rawType == EventType.MouseDown)
                    calls.Add(id.ToString());
            };
            int frame = 0;
            string depths = null;
            GUIRun.Feed(e => {
                GUI.Window(14, new Rect(0, 0, 50, 50), note, "");
                GUI.Window(15, new Rect(100, 0, 50, 50), note, "");
                if (frame == 0 && e.rawType == EventType.Repaint)
                {
                    GUI.FocusWindow(15);
                    GUI.BringWindowToBack(14);
                }
                if (e.rawType == EventType.Repaint)
                {
                    depths = (depths == null ? "" : depths + ", ") + Depths(14, 15);
                    frame++;
                }
                return null;
            }, GUIRun.Mouse(EventType.MouseDown, 300, 300));
            Assert.AreEqual("14:2 15:1, 14:1 15:0", depths, "moved back past the range, then renumbered");
            Assert.AreEqual(-1, GUI.windowToFocus, "no window focused");
            Assert.AreEqual(0, calls.Count, "no window function ran");
            Assert.IsFalse(GUI.windowsChanged, "the change was taken");
        }

        [Test]
        public static void AMouseUpGoesToTheFocusedWindowWhileItsControlIsHot()
        {
            Fresh();
            var calls = new List<string>();
            bool clicked = false;
            GUI.WindowFunction pressable = id => {
                EventType type = Event.current.rawType;
                if (type == EventType.MouseDown || type == EventType.MouseUp)
                    calls.Add(id + " " + type);
                if (GUI.Button(new Rect(0, 0, 50, 50), ""))
                    clicked = true;
            };
            GUIRun.Feed(e => {
                GUI.Window(21, new Rect(0, 0, 100, 100), pressable, "", GUIStyle.none);
                GUI.Window(22, new Rect(200, 0, 100, 100), pressable, "", GUIStyle.none);
                return null;
            }, GUIRun.Mouse(EventType.MouseDown, 10, 10), GUIRun.Mouse(EventType.MouseUp, 210, 10));
            Assert.AreEqual("21 MouseDown, 21 MouseUp", string.Join(", ", calls.ToArray()));
            Assert.IsFalse(clicked, "released outside the button");
            Assert.AreEqual(0, GUIUtility.hotControlID, "released");
        }

        [Test]
        public static void DragWindowMovesTheWindowByThePointer()
        {
            Fresh();
            Rect window = new Rect(100, 100, 80, 60);
            GUIRun.Feed(e => {
                window = GUI.Window(31, window, id => GUI.DragWindow(), "");
                return null;
            }, GUIRun.Mouse(EventType.MouseDown, 110, 105), GUIRun.Mouse(EventType.MouseDrag, 150, 125),
               GUIRun.Mouse(EventType.MouseUp, 150, 125));
            Assert.AreEqual(new Rect(140, 120, 80, 60), window);

            string[] logged = GUIRun.Log(() => GUIRun.In(EventType.Repaint, e => GUI.DragWindow()));
            Assert.AreEqual(1, Array.FindAll(logged, l => l.Contains("DragWindow can only be called inside a window function")).Length,
                            string.Join("\n", logged));
        }

        // A window a frame does not declare (its behaviour destroyed) is
        // gone after that frame's layout; a second declaration of an ID in a
        // frame replaces the first.
        [Test]
        public static void OnlyTheFramesDeclaredWindowsStay()
        {
            Fresh();
            GameObject other = new GameObject("window owner", typeof(OtherGUIProbe));
            other.GetComponent<OtherGUIProbe>().onGUI = e => GUI.Window(42, new Rect(0, 0, 10, 10), id => { }, "");
            int ran = 0;
            var seen = new List<string>();
            try
            {
                GUIRun.Feed(e => {
                    GUI.Window(41, new Rect(0, 0, 10, 10), id => { }, "");
                    GUI.Window(41, new Rect(5, 5, 10, 10), id => ran++, "");
                    if (e.rawType == EventType.Repaint)
                    {
                        seen.Add(GUI.gameWindowList.windows.Count + " " + GUI.gameWindowList.windows.ContainsKey(42));
                        if (other != null)
                        {
                            OrrexEngine.Object.Destroy(other);
                            other = null;
                        }
                    }
                    return null;
                }, new Event[] { null, null });
            }
            finally
            {
                if (other != null)
                    OrrexEngine.Object.DestroyImmediate(other);
            }
            Assert.AreEqual("2 True, 1 False, 1 False", string.Join(", ", seen.ToArray()));
            Assert.AreEqual(new Rect(5, 5, 10, 10), Record(41).rect, "the last declaration");
            Assert.IsTrue(ran > 0, "the last declaration's function runs");
        }

        [Test]
        public static void RepaintDrawsBackToFrontAndOnlyTheFocusedShowsFocus()
        {
            Fresh();
            var order = new List<string>();
            GUI.WindowFunction note = id => {
                if (Event.current.rawType == EventType.Repaint)
                    order.Add(id + (GUIStyle.showKeyboardFocus ? " focus" : ""));
            };
            GUIRun.Feed(e => {
                GUI.Window(51, new Rect(0, 0, 10, 10), note, "");
                GUI.Window(52, new Rect(20, 0, 10, 10), note, "");
                GUI.Window(53, new Rect(40, 0, 10, 10), note, "");
                if (e.rawType == EventType.Layout)
                    GUI.FocusWindow(52);
                return null;
            });
            Assert.AreEqual("53, 52 focus, 51", string.Join(", ", order.ToArray()));
            Assert.IsTrue(GUIStyle.showKeyboardFocus, "shown again after the windows");
        }

        [Test]
        public static void ALaidOutWindowFitsItsRecordToItsLimits()
        {
            Fresh();
            Rect window = new Rect(50, 60, 200, 100);
            string button = null;
            Rect expected = new Rect();
            string seen = GUIRun.Feed(e => {
                RectOffset padding = GUI.skin.window.padding;
                RectOffset margin = GUI.skin.button.margin;
                float left = Math.Max(padding.left, margin.left);
                expected = new Rect(left, Math.Max(padding.top, margin.top),
                                    300 - left - Math.Max(padding.right, margin.right), 20);
                window = GUIAutoLayout.Window(61, window, id => {
                    GUIAutoLayout.Button("", GUIAutoLayout.Height(20));
                    // Windows draw after the behaviours' GUI code.
                    if (Event.current.rawType == EventType.Repaint)
                        button = GUILayoutUtility.GetLastRect().ToString();
                }, "", GUIAutoLayout.MinWidth(300));
                return e.rawType == EventType.Repaint ? window.ToString() : null;
            });
            Assert.AreEqual("Repaint (x:50.00, y:60.00, width:300.00, height:100.00)", seen, "widened to its minimum");
            Assert.AreEqual(expected.ToString(), button, "the button inside the padding");
        }

        // Mended: a window root whose record is gone is laid out at its own
        // rectangle, and the missing record is reported once.
        [Test]
        public static void AWindowRootWithoutItsRecordIsLaidOutWhereItIs()
        {
            GUIRun.In(EventType.Layout, e => {
                GUILayoutContainer root = new GUILayoutContainer();
                root.isWindow = true;
                root.windowID = 999;
                root.rect = new Rect(5, 6, 0, 0);
                root.Add(new GUILayoutElement(40, 40, 30, 30, GUIStyle.none));
                string[] logged = GUIRun.Log(() => {
                    GUILayoutUtility.LayoutSingleContainer(root);
                    GUILayoutUtility.LayoutSingleContainer(root);
                });
                Assert.AreEqual(new Rect(5, 6, 40, 30), root.rect);
                Assert.AreEqual(1, Array.FindAll(logged, l => l.Contains("No GUI window with ID 999")).Length,
                                string.Join("\n", logged));
            });
        }
    }
}
