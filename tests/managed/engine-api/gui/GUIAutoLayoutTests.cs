using System;
using System.Collections.Generic;
using OrrexEngine;
using OrrexTesting;

namespace OrrexEngineGUITests
{
    // The automatically laid-out controls and groups as scripts use them.
    public class GUIAutoLayoutTests
    {
        static GUIStyle Sized(string name, float width, float height, int marginLeft, int marginRight)
        {
            GUIStyle style = new GUIStyle();
            style.name = name;
            style.fixedWidth = width;
            style.fixedHeight = height;
            style.margin = new RectOffset(marginLeft, marginRight, 0, 0);
            return style;
        }

        static TextEditingState State(int id)
        {
            return (TextEditingState)GUIUtility.FindStateObject(typeof(TextEditingState), id);
        }

        [Test]
        public static void TextFieldsTakeTheLineFlagOfTheirForm()
        {
            GUIRun.Feed(e => {
                if (e.rawType != EventType.Layout)
                    return null;
                GUIStyle style = GUI.skin.textField;
                var forms = new[] {
                    new { call = (Action)(() => GUIAutoLayout.TextField("t")), multiline = false },
                    new { call = (Action)(() => GUIAutoLayout.TextField("t", 4)), multiline = false },
                    new { call = (Action)(() => GUIAutoLayout.TextField("t", style)), multiline = false },
                    new { call = (Action)(() => GUIAutoLayout.TextField("t", 4, style)), multiline = true },
                    new { call = (Action)(() => GUIAutoLayout.TextArea("t")), multiline = true },
                    new { call = (Action)(() => GUIAutoLayout.TextArea("t", 4, style)), multiline = true },
                };
                for (int i = 0; i < forms.Length; i++)
                {
                    int id = GUIUtility.AllocateControlID(5, 0) + 1;
                    forms[i].call();
                    Assert.AreEqual(forms[i].multiline, State(id).multiline, "form " + i);
                }
                return null;
            });
        }

        [Test]
        public static void TheFocusedFieldIsMeasuredWithTheComposedText()
        {
            var widths = new List<string>();
            try
            {
                GUIFixtures.SetCompositionString("WWWW");
                GUIRun.Feed(e => {
                    GUIAutoLayout.BeginHorizontal();
                    GUIAutoLayout.TextField("ab");
                    float plain = GUILayoutUtility.GetLastRect().width;
                    int next = GUIUtility.AllocateControlID(5, 0) + 1;
                    GUIUtility.keyboardControl = next;
                    string text = GUIAutoLayout.TextField("ab");
                    float composing = GUILayoutUtility.GetLastRect().width;
                    GUIUtility.keyboardControl = 0;
                    GUIAutoLayout.EndHorizontal();
                    if (e.rawType == EventType.Repaint)
                        widths.Add((composing > plain) + " " + text);
                    return null;
                });
            }
            finally
            {
                GUIFixtures.SetCompositionString("");
            }
            Assert.AreEqual("True ab", string.Join(", ", widths.ToArray()), "wider, the text itself unchanged");
        }

        [Test]
        public static void APasswordFieldIsMeasuredAsATextField()
        {
            string seen = GUIRun.Feed(e => {
                GUIStyle big = new GUIStyle();
                big.fixedHeight = 57;
                GUIAutoLayout.PasswordField("secret", '*', big);
                Rect password = GUILayoutUtility.GetLastRect();
                GUIAutoLayout.TextField("******");
                Rect field = GUILayoutUtility.GetLastRect();
                return e.rawType == EventType.Repaint ? (password.height == field.height) + " " + password.height : null;
            });
            Assert.IsTrue(seen.StartsWith("Repaint True "), seen);
            Assert.IsFalse(seen.EndsWith(" 57"), seen);
        }

        // Part styles of a cell toolbar, told apart by width and margins.
        [Test]
        public static void AToolbarIsMeasuredWithItsPartStyles()
        {
            var widths = new List<string>();
            GUIRun.Feed(e => {
                GUISkin skin = ScriptableObject.CreateInstance<GUISkin>();
                GUI.skin = skin;
                GUIStyle plain = Sized("tb", 40, 5, 1, 1);
                skin.customStyles = new[] { Sized("tbleft", 50, 6, 2, 3), Sized("tbmid", 20, 9, 5, 7),
                                            Sized("tbright", 10, 7, 11, 13) };
                for (int count = 1; count <= 4; count++)
                {
                    string[] texts = new string[count];
                    for (int i = 0; i < count; i++)
                        texts[i] = "";
                    GUIAutoLayout.Toolbar(0, texts, plain);
                    Rect r = GUILayoutUtility.GetLastRect();
                    if (e.rawType == EventType.Repaint)
                        widths.Add(r.width + "x" + r.height);
                }
                GUI.skin = null;
                OrrexEngine.Object.DestroyImmediate(skin);
                return null;
            });
            // 1: plain 40 + 1 + 1; 2: mid and last, 20 x 2 + 2 + max(7, 11) + 13;
            // 3: first, mid, last, 50 x 3 + 2 + 5 + 11 + 13; 4: first twice, 50 x 4 + 2 + 5 + 5 + 11 + 13.
            Assert.AreEqual("42x5 66x9 181x9 236x9", string.Join(" ", widths.ToArray()));
        }

        [Test]
        public static void SpacesFollowTheGroupsDirection()
        {
            string seen = GUIRun.Feed(e => {
                GUILayoutUtility.GetRect(10, 10);
                GUIAutoLayout.Space(8);
                Rect below = GUILayoutUtility.GetRect(10, 10);
                GUIAutoLayout.BeginHorizontal();
                GUILayoutUtility.GetRect(10, 10);
                GUIAutoLayout.Space(8);
                Rect beside = GUILayoutUtility.GetRect(10, 10);
                GUIAutoLayout.FlexibleSpace();
                int rowStretch = GUILayoutUtility.currentContainer.entries[3].stretchWidth;
                GUIAutoLayout.EndHorizontal();
                GUIAutoLayout.FlexibleSpace();
                int columnStretch = GUILayoutUtility.currentContainer.entries[4].stretchHeight;
                if (e.rawType == EventType.Layout)
                    return rowStretch + " " + columnStretch;
                return below.y + " " + beside.x;
            });
            Assert.AreEqual("Layout 10000 10000, Repaint 18 18", seen);
        }

        // Options with equal values may be one object: each still sizes by
        // its own value, a flexible space changes no expand option, and the
        // sign of a zero size is kept.
        [Test]
        public static void OptionsMadeAgainKeepTheirOwnValues()
        {
            string seen = GUIRun.Feed(e => {
                if (e.rawType != EventType.Layout)
                    return null;
                GUIAutoLayout.FlexibleSpace();
                float[] heights = { 20, 30, 30, 20, 0, -0f };
                foreach (float height in heights)
                    GUILayoutUtility.GetRect(5, 5, GUIAutoLayout.Height(height), GUIAutoLayout.ExpandWidth(true));
                GUIAutoLayout.FlexibleSpace();
                GUILayoutUtility.GetRect(5, 5, GUIAutoLayout.ExpandHeight(true), GUIAutoLayout.ExpandWidth(false));
                var notes = new List<string>();
                foreach (GUILayoutElement entry in GUILayoutUtility.currentContainer.entries)
                    notes.Add((1 / entry.minHeight < 0 ? "-" : "") + entry.minHeight + "/" + entry.stretchWidth + "/" +
                              entry.stretchHeight);
                return string.Join(" ", notes.ToArray());
            });
            Assert.AreEqual("Layout 0/0/10000 20/1/0 30/1/0 30/1/0 20/1/0 0/1/0 -0/1/0 0/0/10000 5/0/1", seen);
        }

        [Test]
        public static void OnlyTheSharedEmptyStyleDrawsNoBox()
        {
            string seen = GUIRun.Feed(e => {
                int before = GUIUtility.AllocateControlID(5, 0);
                GUIAutoLayout.BeginHorizontal(GUIStyle.none);
                GUIAutoLayout.EndHorizontal();
                int afterNone = GUIUtility.AllocateControlID(5, 0);
                GUIAutoLayout.BeginVertical(new GUIStyle(GUIStyle.none));
                GUIAutoLayout.EndVertical();
                int afterCopy = GUIUtility.AllocateControlID(5, 0);
                return (afterNone - before - 1) + " " + (afterCopy - afterNone - 1);
            });
            Assert.AreEqual("Layout 0 1, Repaint 0 1", seen, "box IDs taken");
        }

        [Test]
        public static void EndScrollViewHandlesTheWheel()
        {
            Event wheel = new Event();
            wheel.type = EventType.ScrollWheel;
            wheel.mousePosition = new Vector2(50, 50);
            wheel.delta = new Vector2(0, 3);
            Vector2 position = Vector2.zero;
            string seen = GUIRun.Feed(e => {
                EventType type = e.rawType;
                GUIAutoLayout.BeginArea(new Rect(0, 0, 200, 200));
                position = GUIAutoLayout.BeginScrollView(position);
                GUILayoutUtility.GetRect(400, 400);
                GUIAutoLayout.EndScrollView();
                GUIAutoLayout.EndArea();
                return type == EventType.Repaint ? position.ToString() : null;
            }, wheel);
            Assert.AreEqual("Repaint (0.0, 0.0), Repaint (0.0, 60.0)", seen);
        }

        // Kept as designed: a used event leaves the area's container and
        // group open, and the frame's end copes with the clip left pushed.
        [Test]
        public static void EndAreaInAUsedEventEndsNothing()
        {
            int frame = 0;
            string seen = GUIRun.Feed(e => {
                string note = null;
                GUIAutoLayout.BeginArea(new Rect(10, 10, 50, 40));
                if (frame == 0 && e.rawType == EventType.Repaint)
                {
                    e.Use();
                    int open = GUILayoutUtility.current.containerStack.Count;
                    GUIAutoLayout.EndArea();
                    note = (GUILayoutUtility.current.containerStack.Count - open) + " " + GUIClip.visibleRect.width;
                }
                else
                {
                    Rect inside = GUILayoutUtility.GetRect(10, 10);
                    GUIAutoLayout.EndArea();
                    if (e.rawType == EventType.Repaint)
                        note = inside.ToString();
                }
                if (e.rawType == EventType.Repaint || e.rawType == EventType.Used)
                    frame++;
                return note;
            }, new Event[] { null });
            Assert.AreEqual("Repaint 0 50 used, Repaint (x:0.00, y:0.00, width:50.00, height:10.00)", seen,
                            "still open in the used event; the next frame lays out afresh");
        }

        [Test]
        public static void ControlsDrawAtTheirSolvedRectangles()
        {
            bool clicked = false;
            string seen = GUIRun.Feed(e => {
                GUIAutoLayout.BeginArea(new Rect(20, 20, 200, 300));
                GUIAutoLayout.Label("");
                if (GUIAutoLayout.Button("", GUIAutoLayout.Height(30)))
                    clicked = true;
                Rect button = GUILayoutUtility.GetLastRect();
                GUIAutoLayout.EndArea();
                return e.rawType == EventType.Repaint ? button.ToString() : null;
            }, GUIRun.Mouse(EventType.MouseDown, 60, 60), GUIRun.Mouse(EventType.MouseUp, 60, 60));
            Assert.IsTrue(clicked, "the button took the press inside its rectangle: " + seen);
        }

        [Test]
        public static void WithoutLayoutABehaviourGetsNoLayoutEventAndItsControlsWork()
        {
            GameObject holder = new GameObject("no layout", typeof(GUIProbe));
            GUIProbe probe = holder.GetComponent<GUIProbe>();
            probe.useGUILayout = false;
            bool clicked = false;
            probe.onGUI = e => {
                if (GUI.Button(new Rect(0, 0, 50, 50), "b"))
                    clicked = true;
            };
            try
            {
                NativeFixtures.PlayFrames(1);
                GUIFixtures.QueueEvent(GUIRun.Mouse(EventType.MouseDown, 10, 10));
                NativeFixtures.PlayFrames(1);
                GUIFixtures.QueueEvent(GUIRun.Mouse(EventType.MouseUp, 10, 10));
                NativeFixtures.PlayFrames(1);
            }
            finally
            {
                OrrexEngine.Object.DestroyImmediate(holder);
            }
            Assert.IsFalse(probe.seen.Contains(EventType.Layout), "no layout event");
            Assert.IsTrue(probe.seen.Contains(EventType.Repaint), "repaints");
            Assert.IsTrue(clicked, "the button works");
        }
    }
}
