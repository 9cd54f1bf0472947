using System;
using OrrexEngine;
using OrrexTesting;
using Object = OrrexEngine.Object;

namespace OrrexEngineGUITests
{
    // The per-event GUI frame around each OnGUI: opening, closing also after
    // exceptions, the exit exception and the GUI state each pass starts with.
    public class GUIFrameTests
    {
        static bool InsideGUI()
        {
            return (bool)Internals.Get(typeof(GUIUtility), "insideGUI");
        }

        static void ExpectFrameClosed(string after)
        {
            Assert.IsTrue(Event.current == null, "no current event after " + after);
            Assert.IsFalse(InsideGUI(), "outside the GUI after " + after);
            OrrexException raised = Assert.Throws<OrrexException>(() => { GUISkin unused = GUI.skin; });
            Assert.AreEqual("GUI functions can only be called from inside OnGUI.", raised.Message);
        }

        [Test]
        public static void EachFrameLaysOutThenRepaints()
        {
            GameObject holder = new GameObject("Probe", typeof(GUIProbe));
            GUIProbe probe = holder.GetComponent<GUIProbe>();
            NativeFixtures.PlayFrames(1);
            probe.seen.Clear();
            NativeFixtures.PlayFrames(2);
            Assert.AreEqual("Layout Repaint Layout Repaint", string.Join(" ", probe.seen.ConvertAll(t => t.ToString()).ToArray()));
            probe.enabled = false;
            NativeFixtures.PlayFrames(1);
            Assert.AreEqual(4, probe.seen.Count, "a disabled behaviour leaves the GUI");
            Object.DestroyImmediate(holder);
        }

        [Test]
        public static void GUIMembersWorkOnlyInsideOnGUI()
        {
            ExpectFrameClosed("the last frame");
            GUIRun.In(EventType.Layout, e => {
                Assert.IsTrue(InsideGUI(), "inside");
                Assert.IsTrue(GUI.skin != null, "a skin inside OnGUI");
                Assert.IsTrue(Event.current == e, "the pass's event is current");
            });
            ExpectFrameClosed("a pass");
        }

        // What a pass that raises leaves: nothing logged for the exit
        // exception, alone or wrapped once; one error otherwise.
        [Test]
        public static void ExceptionsEndThePassAndCloseTheFrame()
        {
            var cases = new[] {
                new { what = "ExitGUI", raise = (Action)(() => GUIUtility.ExitGUI()), logged = 0 },
                new { what = "wrapped exit", raise = (Action)(() => { throw new InvalidOperationException("outer", new GUIExitException()); }), logged = 0 },
                new { what = "twice wrapped exit", raise = (Action)(() => {
                    throw new InvalidOperationException("outer", new InvalidOperationException("middle", new GUIExitException()));
                }), logged = 1 },
                new { what = "ordinary", raise = (Action)(() => { throw new InvalidOperationException("broken pass"); }), logged = 1 },
            };
            foreach (var c in cases)
            {
                foreach (EventType type in new[] { EventType.MouseDown, EventType.Layout })
                {
                    bool after = false;
                    string[] log = GUIRun.Log(() => GUIRun.In(type, type == EventType.MouseDown ? GUIRun.Mouse(EventType.MouseDown, 5, 5) : null, e => {
                        GUIClip.Push(new Rect(10, 10, 50, 50));
                        c.raise();
                        after = true;
                    }));
                    string what = c.what + " in " + type;
                    Assert.IsFalse(after, what + ": the pass ended at the exception");
                    Assert.AreEqual(c.logged, log.Length, what + ": logged " + string.Join("; ", log));
                    ExpectFrameClosed(what);
                }
            }
            // The clip stack the raising passes left is gone: a normal pass
            // begins and ends silently.
            string[] quiet = GUIRun.Log(() => GUIRun.In(EventType.Repaint, e => {}));
            Assert.AreEqual(0, quiet.Length, string.Join("; ", quiet));
        }

        [Test]
        public static void EachPassStartsUntintedEnabledAndUnchanged()
        {
            Color red = new Color(1, 0, 0, 1);
            GUI.color = red;
            GUI.backgroundColor = red;
            GUI.contentColor = red;
            GUI.enabled = false;
            GUI.changed = true;
            GUI.tooltip = "stale";
            GUIRun.In(EventType.Layout, e => {
                Assert.AreEqual(Color.white, GUI.color);
                Assert.AreEqual(Color.white, GUI.backgroundColor);
                Assert.AreEqual(Color.white, GUI.contentColor);
                Assert.IsTrue(GUI.enabled, "enabled");
                Assert.IsFalse(GUI.changed, "changed");
                Assert.AreEqual("", GUI.tooltip);
                Color tint;
                GUIFixtures.NativeTint(0, out tint);
                Assert.AreEqual(Color.white, tint);
                Assert.IsTrue(GUIFixtures.NativeEnabled(), "the native GUI enabled");
            });
        }

        [Test]
        public static void StateReachesTheNativeGUIAtOnce()
        {
            GUIRun.In(EventType.Repaint, e => {
                Color red = new Color(1, 0, 0, 1), green = new Color(0, 1, 0, 1), blue = new Color(0, 0, 1, 0.5f);
                GUI.color = red;
                GUI.backgroundColor = green;
                GUI.contentColor = blue;
                Color tint, background, content;
                GUIFixtures.NativeTint(0, out tint);
                GUIFixtures.NativeTint(1, out background);
                GUIFixtures.NativeTint(2, out content);
                Assert.AreEqual(red, tint);
                Assert.AreEqual(green, background);
                Assert.AreEqual(blue, content);

                GUI.enabled = false;
                Assert.IsFalse(GUIFixtures.NativeEnabled(), "disabled");
                GUI.enabled = true;
                Assert.IsTrue(GUIFixtures.NativeEnabled(), "enabled again");

                int depth = GUI.depth;
                GUI.depth = 7;
                Assert.AreEqual(7, GUI.depth);
                GUI.depth = depth;
            });
        }

        [Test]
        public static void TheTooltipSetInAPassOutlivesAResetButNotTheNextPass()
        {
            GUIRun.In(EventType.Layout, e => {
                GUI.tooltip = "t";
                Internals.Call(typeof(GUI), "ResetState");
                Assert.AreEqual("t", GUI.tooltip);
            });
            GUIRun.In(EventType.Layout, e => Assert.AreEqual("", GUI.tooltip));
        }

        [Test]
        public static void ANullSkinSelectsTheDefaultSkin()
        {
            GUIRun.In(EventType.Layout, e => {
                GUISkin standard = (GUISkin)Internals.Call(typeof(GUIUtility), "GetDefaultSkin");
                Assert.IsTrue(standard != null, "a default skin");
                Assert.IsTrue(GUI.skin == standard, "the pass begins with it");
                GUI.skin = null;
                Assert.IsTrue(GUI.skin == standard, "null keeps it");
            });
        }

        [Test]
        public static void IdentityRotationsAndScalesLeaveTheMatrix()
        {
            GUIRun.In(EventType.Repaint, e => {
                Matrix4x4 before = GUI.matrix;
                GUIUtility.RotateGUIAroundPivot(0, new Vector2(30, 40));
                Assert.AreEqual(before, GUI.matrix);
                GUIUtility.ScaleGUIAroundPivot(new Vector2(1, 1), new Vector2(30, 40));
                Assert.AreEqual(before, GUI.matrix);
                GUIUtility.ScaleGUIAroundPivot(new Vector2(2, 2), new Vector2(30, 40));
                Assert.AreEqual(new Vector2(50, 60), GUIUtility.GUIPointToScreen(new Vector2(40, 50)));
                Assert.AreEqual(new Vector2(40, 50), GUIUtility.ScreenPointToGUI(new Vector2(50, 60)));
            });
        }

        [Test]
        public static void TheCopyBufferStartsEmptyAndKeepsText()
        {
            Assert.AreEqual("", GUIUtility.systemCopyBuffer);
            foreach (string text in new[] { "plain", "ünïcødé ✓ 日本", "" })
            {
                GUIUtility.systemCopyBuffer = text;
                Assert.AreEqual(text, GUIUtility.systemCopyBuffer);
            }
        }

        [Test]
        public static void GizmosKeepTheirDefaults()
        {
            Gizmos.color = new Color(1, 0, 0, 1);
            Gizmos.matrix = Matrix4x4.TRS(new Vector3(1, 2, 3), Quaternion.identity, Vector3.one);
            Gizmos.DrawLine(Vector3.zero, Vector3.one);
            Gizmos.DrawIcon(Vector3.zero, null);
            Assert.AreEqual(Color.white, Gizmos.color);
            Assert.AreEqual(Matrix4x4.identity, Gizmos.matrix);
        }
    }
}
