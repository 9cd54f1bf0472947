using OrrexEngine;
using OrrexTesting;

namespace OrrexEngineDeviceTests
{
    public class EventValueTests
    {
        static Event Mouse(EventType type, float x, float y, EventModifiers modifiers)
        {
            Event e = new Event();
            e.type = type;
            e.mousePosition = new Vector2(x, y);
            e.modifiers = modifiers;
            return e;
        }

        static Event Key(KeyCode code, char character, EventModifiers modifiers)
        {
            Event e = new Event();
            e.type = EventType.KeyDown;
            e.keyCode = code;
            e.character = character;
            e.modifiers = modifiers;
            return e;
        }

        [Test]
        public static void EventsCompareByKindPositionKeyAndModifiers()
        {
            Event a = Mouse(EventType.MouseDown, 10f, 20f, EventModifiers.Shift);
            Event b = Mouse(EventType.MouseDown, 10f, 20f, EventModifiers.Shift);
            Assert.IsTrue(a.Equals(b) && b.Equals(a), "equal positions and modifiers");
            Assert.AreEqual(a.GetHashCode(), b.GetHashCode());
            Assert.IsTrue(a.Equals(a), "itself");
            Assert.IsFalse(a.Equals(null), "null");
            Assert.IsFalse(a.Equals("Event"), "another class");

            Event key = Key(KeyCode.A, 'a', EventModifiers.Shift);
            Event[] different = {
                Mouse(EventType.MouseDown, 10f, 21f, EventModifiers.Shift),
                Mouse(EventType.MouseDown, 10f, 20f, EventModifiers.Control),
                Mouse(EventType.MouseUp, 10f, 20f, EventModifiers.Shift),
                key,
            };
            foreach (Event other in different)
                Assert.IsFalse(a.Equals(other) || other.Equals(a), "not equal to " + other);

            Assert.IsTrue(key.Equals(Key(KeyCode.A, 'b', EventModifiers.Shift)), "keys compare by key code, not character");
            Assert.IsFalse(key.Equals(Key(KeyCode.B, 'a', EventModifiers.Shift)), "another key code");
            Assert.AreEqual((int)KeyCode.A * 37 | (int)EventModifiers.Shift, key.GetHashCode());
            Event repaint = new Event();
            repaint.type = EventType.Repaint;
            Event repaint2 = new Event();
            repaint2.type = EventType.Repaint;
            Assert.IsFalse(repaint.Equals(repaint2), "other event types never compare equal");
            Assert.AreEqual(37, repaint.GetHashCode());
        }

        [Test]
        public static void TheTextFormNamesTheTypeAndTheEventsFields()
        {
            System.Threading.Thread.CurrentThread.CurrentCulture = new System.Globalization.CultureInfo("de-DE");
            string[,] cases = {
                { Key(KeyCode.A, 'a', EventModifiers.Shift).ToString(), "Event KeyDown, character 'a', modifiers Shift, key code A" },
                { Key(KeyCode.F1, '\0', EventModifiers.None).ToString(), "Event KeyDown, character '\\0', modifiers None, key code F1" },
                { Mouse(EventType.MouseDrag, 1.25f, 2f, EventModifiers.Control).ToString(), "Event MouseDrag, position (1.3, 2.0), modifiers Control" },
                { new Event().ToString(), "Event MouseDown, position (0.0, 0.0), modifiers None" },
            };
            System.Threading.Thread.CurrentThread.CurrentCulture = System.Globalization.CultureInfo.InvariantCulture;
            for (int i = 0; i < cases.GetLength(0); ++i)
                Assert.AreEqual(cases[i, 1], cases[i, 0]);
            Event layout = new Event();
            layout.type = EventType.Layout;
            Assert.AreEqual("Event Layout", layout.ToString());
        }
    }
}
