using System;
using OrrexEngine;
using OrrexTesting;

namespace OrrexEngineGUITests
{
    // Groups and scroll views: the clip they push, the bars the content
    // needs, the wheel and ScrollTo.
    public class GUIScrollViewTests
    {
        static readonly Rect kView = new Rect(0, 0, 200, 200);

        // A skin whose scrollbars are 15 pixels thick, with no margins.
        static GUISkin BarSkin()
        {
            GUISkin skin = ScriptableObject.CreateInstance<GUISkin>();
            GUI.skin = skin;
            skin.horizontalScrollbar.fixedHeight = 15;
            skin.horizontalScrollbarLeftButton.fixedWidth = 15;
            skin.horizontalScrollbarRightButton.fixedWidth = 15;
            skin.verticalScrollbar.fixedWidth = 15;
            skin.verticalScrollbarUpButton.fixedHeight = 15;
            skin.verticalScrollbarDownButton.fixedHeight = 15;
            return skin;
        }

        static void Drop(GUISkin skin)
        {
            GUI.skin = null;
            OrrexEngine.Object.DestroyImmediate(skin);
        }

        [Test]
        public static void TheContentDecidesTheBarsAndTheClip()
        {
            // content size, horizontal style hidden; the visible clip size and the returned position.
            var cases = new[] {
                new { content = new Vector2(300, 100), hideH = false, clip = new Vector2(200, 185), at = new Vector2(50, 0) },
                new { content = new Vector2(300, 300), hideH = false, clip = new Vector2(185, 185), at = new Vector2(50, 50) },
                new { content = new Vector2(100, 100), hideH = false, clip = new Vector2(200, 200), at = new Vector2(0, 0) },
                new { content = new Vector2(300, 100), hideH = true, clip = new Vector2(200, 200), at = new Vector2(0, 0) },
            };
            foreach (var c in cases)
            {
                GUIRun.In(EventType.Repaint, e => {
                    GUISkin skin = BarSkin();
                    GUIStyle h = c.hideH ? GUIStyle.none : skin.horizontalScrollbar;
                    int before = GUIUtility.AllocateControlID(5, 0);
                    Vector2 at = GUI.BeginScrollView(kView, new Vector2(50, 50), new Rect(0, 0, c.content.x, c.content.y),
                                                     h, skin.verticalScrollbar);
                    Rect clip = GUIClip.visibleRect;
                    GUI.EndScrollView();
                    int after = GUIUtility.AllocateControlID(5, 0);
                    Drop(skin);
                    string what = "content " + c.content + (c.hideH ? " without a horizontal bar" : "");
                    Assert.AreEqual(c.clip, new Vector2(clip.width, clip.height), what + ": clip");
                    Assert.AreEqual(c.at, at, what + ": position");
                    Assert.AreEqual(8, after - before, what + ": the view and six bar IDs");
                });
            }
        }

        [Test]
        public static void LayoutAndUsedEventsPushTheClipWithoutBars()
        {
            foreach (EventType type in new[] { EventType.Layout, EventType.Repaint })
            {
                GUIRun.In(type, e => {
                    GUISkin skin = BarSkin();
                    if (type == EventType.Repaint)
                        e.Use();
                    int before = GUIUtility.AllocateControlID(5, 0);
                    Vector2 at = GUI.BeginScrollView(new Rect(10, 20, 200, 200), new Vector2(50, 50), new Rect(0, 0, 300, 300));
                    Rect clip = GUIClip.visibleRect;
                    GUI.EndScrollView();
                    int after = GUIUtility.AllocateControlID(5, 0);
                    Drop(skin);
                    Assert.AreEqual(new Vector2(50, 50), at, type + ": the position as given");
                    Assert.AreEqual(new Vector2(200, 200), new Vector2(clip.width, clip.height), type + ": the whole view");
                    Assert.AreEqual(type == EventType.Layout ? 8 : 0, after - before, type + ": IDs taken");
                });
            }
        }

        [Test]
        public static void TheWheelScrollsByTwentyAUnit()
        {
            Event wheel = new Event();
            wheel.type = EventType.ScrollWheel;
            wheel.mousePosition = new Vector2(100, 100);
            wheel.delta = new Vector2(0, 3);
            Vector2 position = Vector2.zero;
            string seen = GUIRun.Feed(e => {
                GUISkin skin = BarSkin();
                EventType type = e.rawType;
                position = GUI.BeginScrollView(kView, position, new Rect(0, 0, 300, 300));
                GUI.EndScrollView();
                Drop(skin);
                return type == EventType.Layout ? null : position.ToString();
            }, wheel);
            Assert.AreEqual("Repaint (0.0, 0.0), ScrollWheel (0.0, 0.0) used, Repaint (0.0, 60.0)", seen);
        }

        [Test]
        public static void ScrollToBringsARectangleIntoView()
        {
            Vector2 position = Vector2.zero;
            bool asked = false;
            string seen = GUIRun.Feed(e => {
                GUISkin skin = BarSkin();
                position = GUI.BeginScrollView(kView, position, new Rect(0, 0, 600, 600));
                if (e.rawType == EventType.Repaint && !asked)
                {
                    asked = true;
                    GUI.ScrollTo(new Rect(300, 10, 50, 20));
                }
                GUI.EndScrollView();
                Drop(skin);
                return e.rawType == EventType.Repaint ? position.ToString() : null;
            }, new Event[] { null });
            // The visible area is 200 - 15 wide: the rectangle's right edge 350 meets it.
            Assert.AreEqual("Repaint (0.0, 0.0), Repaint (165.0, 0.0)", seen);

            GUIRun.In(EventType.Repaint, e => {
                GUIClip.Push(new Rect(1, 2, 3, 4));
                Assert.Throws<InvalidOperationException>(() => GUI.EndScrollView());
                Assert.Throws<NullReferenceException>(() => GUI.ScrollTo(new Rect(0, 0, 1, 1)));
                Assert.AreEqual(new Vector2(3, 4), new Vector2(GUIClip.visibleRect.width, GUIClip.visibleRect.height),
                                "the clip stack untouched");
                GUIClip.Pop();
            });
        }

        [Test]
        public static void TabToAFieldInsideAScrollViewScrollsItIntoView()
        {
            // Five fields 80 apart in a view 100 high. The script steps the
            // focus on the first two Tabs; the third it leaves to the engine,
            // whose Tab search scrolls the same way.
            Event tab = Event.KeyboardEvent("tab");
            tab.character = '\t';
            Event backTab = Event.KeyboardEvent("#tab");
            backTab.character = '\t';
            Vector2 position = Vector2.zero;
            bool focused = false;
            int stepped = 0;
            string seen;
            try
            {
                seen = GUIRun.Feed(e => {
                    GUISkin skin = BarSkin();
                    EventType type = e.rawType;
                    position = GUI.BeginScrollView(new Rect(0, 0, 200, 100), position, new Rect(0, 0, 180, 400));
                    int before = GUIUtility.AllocateControlID(5, 0);
                    for (int i = 0; i < 5; i++)
                        GUI.TextField(new Rect(0, i * 80, 150, 30), "field " + i);
                    GUI.EndScrollView();
                    Drop(skin);
                    if (type == EventType.Repaint && !focused)
                    {
                        focused = true;
                        GUIUtility.keyboardControl = before + 2;
                    }
                    if (type == EventType.KeyDown && stepped++ < 2)
                    {
                        Internals.Call(typeof(GUIUtility), "StepFocusAndReveal", !e.shift);
                        e.Use();
                    }
                    if (type != EventType.Repaint && type != EventType.KeyDown)
                        return null;
                    return "field " + (GUIUtility.keyboardControl - before - 1) + " at " + position.y;
                }, tab, tab, tab, backTab);
            }
            finally
            {
                Internals.Call(typeof(GUIUtility), "Internal_SetKeyboardControl", 0);
            }
            // The visible area is 100 - 15 high: field 2's bottom (190), then
            // field 3's (270) and field 4's (350) meet it; back to field 3, its
            // top (240) meets the area's top.
            Assert.AreEqual("Repaint field 1 at 0, KeyDown field 2 at 0 used, Repaint field 2 at 105, " +
                            "KeyDown field 3 at 105 used, Repaint field 3 at 185, " +
                            "KeyDown field 3 at 185, Repaint field 4 at 265, " +
                            "KeyDown field 4 at 265, Repaint field 3 at 240", seen);
        }

        [Test]
        public static void GroupsMoveAndClipWhatTheyHold()
        {
            GUIRun.In(EventType.Repaint, e => {
                int before = GUIUtility.AllocateControlID(5, 0);
                GUI.BeginGroup(new Rect(30, 40, 100, 50));
                Rect inside = GUIClip.visibleRect;
                Vector2 screen = GUIUtility.GUIPointToScreen(new Vector2(5, 6));
                GUI.EndGroup();
                int after = GUIUtility.AllocateControlID(5, 0);
                Assert.AreEqual(new Vector2(100, 50), new Vector2(inside.width, inside.height), "the group's clip");
                Assert.AreEqual(new Vector2(35, 46), screen, "controls inside are relative to its corner");
                Assert.AreEqual(2, after - before, "one ID");
                Assert.AreEqual(new Vector2(5, 6), GUIUtility.GUIPointToScreen(new Vector2(5, 6)), "popped again");
            });
        }
    }
}
