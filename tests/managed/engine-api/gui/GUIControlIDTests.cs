using System;
using System.Collections;
using System.Collections.Generic;
using OrrexEngine;
using OrrexTesting;
using Object = OrrexEngine.Object;

namespace OrrexEngineGUITests
{
    // A state object that notes its focus changes.
    public class FocusNotes : IKeyboardFocusReceiver
    {
        public List<string> notes = new List<string>();

        public void OnKeyboardFocusLost()
        {
            notes.Add("lost");
        }

        public void OnKeyboardFocusGained()
        {
            notes.Add("gained");
        }
    }

    public class NoDefaultConstructor
    {
        public NoDefaultConstructor(int unused)
        {
        }
    }

    // Control IDs from the behaviour's list, keyboard focus and Tab.
    public class GUIControlIDTests
    {
        static IDList CurrentList()
        {
            return (IDList)Internals.Get(typeof(GUIUtility), "currentIDList");
        }

        static ArrayList Candidates()
        {
            return (ArrayList)Internals.GetOn(CurrentList(), "keyboardCandidates");
        }

        [Test]
        public static void IDsFollowTheHintsAndRepeatInEachPass()
        {
            GameObject holder = new GameObject("Probe", typeof(GUIProbe));
            GUIProbe probe = holder.GetComponent<GUIProbe>();
            var ids = new Dictionary<EventType, int[]>();
            probe.onGUI = e => {
                int a = GUIUtility.AllocateControlID(5, 0);
                int b = GUIUtility.AllocateControlID(5, 0);
                int first = GUIUtility.AllocateControlID(new GUIControlContent("A"), 0);
                int second = GUIUtility.AllocateControlID(new GUIControlContent("B"), 0);
                int third = GUIUtility.AllocateControlID(new GUIControlContent("A"), 0);
                Internals.CallOn(CurrentList(), "RestartIDs", false);
                int a2 = GUIUtility.AllocateControlID(5, 0);
                int b2 = GUIUtility.AllocateControlID(5, 0);
                int first2 = GUIUtility.AllocateControlID(new GUIControlContent("A"), 0);
                int second2 = GUIUtility.AllocateControlID(new GUIControlContent("B"), 0);
                int third2 = GUIUtility.AllocateControlID(new GUIControlContent("A"), 0);
                ids[e.rawType] = new[] { a, b, first, second, third, a2, b2, first2, second2, third2 };
            };
            NativeFixtures.PlayFrames(1);
            Object.DestroyImmediate(holder);

            int[] layout = ids[EventType.Layout];
            Assert.AreEqual(layout[0] + 1, layout[1], "hints 5, 5");
            Assert.IsTrue(layout[2] != layout[3] && layout[3] != layout[4] && layout[2] != layout[4], "A, B, A three new IDs");
            for (int i = 0; i < 5; i++)
                Assert.AreEqual(layout[i], layout[i + 5], "after the restart, request " + i);
            Assert.AreEqual(string.Join(",", Array.ConvertAll(layout, x => x.ToString())),
                            string.Join(",", Array.ConvertAll(ids[EventType.Repaint], x => x.ToString())));
        }

        [Test]
        public static void AUsedEventGivesNoIDs()
        {
            GUIRun.In(EventType.MouseDown, GUIRun.Mouse(EventType.MouseDown, 5, 5), e => {
                e.Use();
                Rect r = new Rect(0, 0, 10, 10);
                int[] got = {
                    GUIUtility.AllocateControlID(0), GUIUtility.AllocateControlID(3, 1), GUIUtility.AllocateControlID(GUIControlContent.none, 1),
                    GUIUtility.AllocateControlID(1, r), GUIUtility.AllocateControlID(3, 1, r), GUIUtility.AllocateControlID(new GUIControlContent("x"), 2, r),
                };
                foreach (int id in got)
                    Assert.AreEqual(-1, id);
            });
        }

        [Test]
        public static void ADestroyedBehavioursListRaises()
        {
            GameObject holder = new GameObject("Probe", typeof(GUIProbe));
            IDList list = null;
            holder.GetComponent<GUIProbe>().onGUI = e => list = CurrentList();
            NativeFixtures.PlayFrames(1);
            Assert.IsTrue(list != null, "the pass had a list");
            Object.DestroyImmediate(holder);
            NullReferenceException raised = Assert.Throws<NullReferenceException>(() => Internals.CallOn(list, "RestartIDs", false));
            Assert.AreEqual("ResetIDx accessing GUI state from destroyed monobehaviour", raised.Message);
            raised = Assert.Throws<NullReferenceException>(() => Internals.CallOn(list, "SkipToControlID", 3));
            Assert.AreEqual("SkipToControlID accessing GUI state from destroyed monobehaviour", raised.Message);
        }

        [Test]
        public static void StateObjectsAreMadeOncePerTypeAndID()
        {
            GUIRun.In(EventType.Layout, e => {
                int id = GUIUtility.AllocateControlID(0);
                object made = GUIUtility.StateObjectFor(typeof(FocusNotes), id);
                Assert.IsTrue(made == GUIUtility.StateObjectFor(typeof(FocusNotes), id), "the same object again");
                Assert.IsTrue(made == GUIUtility.FindStateObject(typeof(IKeyboardFocusReceiver), id), "found by an interface");
                Assert.IsTrue(GUIUtility.FindStateObject(typeof(string), id) == null, "not of another type");
                Assert.Throws<MissingMethodException>(() => GUIUtility.StateObjectFor(typeof(NoDefaultConstructor), id));
            });
        }

        [Test]
        public static void SettingTheFocusTellsTheReceivers()
        {
            GUIRun.In(EventType.Layout, e => {
                int first = GUIUtility.AllocateControlID(1), second = GUIUtility.AllocateControlID(1);
                FocusNotes a = (FocusNotes)GUIUtility.StateObjectFor(typeof(FocusNotes), first);
                FocusNotes b = (FocusNotes)GUIUtility.StateObjectFor(typeof(FocusNotes), second);
                GUIUtility.keyboardControl = first;
                GUIUtility.keyboardControl = second;
                Assert.AreEqual("gained lost", string.Join(" ", a.notes.ToArray()));
                Assert.AreEqual("gained", string.Join(" ", b.notes.ToArray()));
                b.notes.Clear();
                GUIUtility.keyboardControl = second;
                Assert.AreEqual("lost gained", string.Join(" ", b.notes.ToArray()));
                GUIUtility.keyboardControl = 0;
            });
        }

        [Test]
        public static void TabWrapsInsideABehaviourOrHandsOver()
        {
            GUIRun.In(EventType.KeyDown, Event.KeyboardEvent("tab"), e => {
                Rect r = new Rect(0, 0, 20, 20);
                int first = GUIUtility.AllocateControlID(1, r);
                int passive = GUIUtility.AllocateControlID(0, r);
                int noRect = GUIUtility.AllocateControlID(1);
                int last = GUIUtility.AllocateControlID(4, r);
                Assert.AreEqual(string.Join(",", new[] { first, noRect, last }.ConvertAll()), string.Join(",", Candidates().ToArray().ConvertAll()));
                Hashtable rects = (Hashtable)Internals.Get(typeof(GUIUtility), "focusRects");
                Assert.IsTrue(rects.ContainsKey(first) && rects.ContainsKey(last), "the rectangles noted");
                Assert.IsFalse(rects.ContainsKey(noRect), "no rectangle for a control without one");
                Assert.IsTrue(rects.ContainsKey(passive), "a passive control's rectangle is noted too");

                GUIUtility.keyboardControl = last;
                Internals.Call(typeof(GUIUtility), "HandleTabKey");
                Assert.AreEqual(first, GUIUtility.keyboardControl, "Tab from the last wraps");
                GUIUtility.keyboardControl = last;
                Internals.Call(typeof(GUIUtility), "StepFocusAndReveal", true);
                Assert.AreEqual(1, (int)Internals.Call(typeof(GUIUtility), "GetKeyboardDirection"), "handed over forward");
                Assert.AreEqual(last, GUIUtility.keyboardControl, "the focus stays until the next behaviour takes it");
                Internals.Call(typeof(GUIUtility), "SetKeyboardDirection", 0);
                GUIUtility.keyboardControl = 0;
                e.Use();
            });
        }

        [Test]
        public static void NamedControls()
        {
            GUIRun.In(EventType.Layout, e => {
                GUIUtility.keyboardControl = 0;
                Assert.AreEqual("", Internals.Call(typeof(GUIUtility), "FocusedControlName"));
                Internals.Call(typeof(GUIUtility), "FocusNamedControl", "never");
                Assert.AreEqual(0, GUIUtility.keyboardControl, "an unknown name moves nothing");
                Internals.Call(typeof(GUIUtility), "NameNextControl", "field");
                int id = GUIUtility.AllocateControlID(1);
                Internals.Call(typeof(GUIUtility), "FocusNamedControl", "field");
                Assert.AreEqual(id, GUIUtility.keyboardControl);
                Assert.AreEqual("field", Internals.Call(typeof(GUIUtility), "FocusedControlName"));
                GUIUtility.keyboardControl = 0;
            });
        }
    }

    static class IntArrays
    {
        public static string[] ConvertAll(this int[] values)
        {
            return Array.ConvertAll(values, x => x.ToString());
        }

        public static string[] ConvertAll(this object[] values)
        {
            return Array.ConvertAll(values, x => x.ToString());
        }
    }
}
