using System;
using OrrexEngine;
using OrrexTesting;

namespace OrrexEngineGUITests
{
    // Events as scripts see and make them, and the clip stack over them.
    public class GUIEventTests
    {
        [Test]
        public static void KeyboardEventsFromDescriptions()
        {
            var cases = new[] {
                new { key = "^#a", modifiers = 3, keyCode = 97, character = '\0', errors = 0 },
                new { key = "a", modifiers = 0, keyCode = 97, character = 'a', errors = 0 },
                new { key = "&", modifiers = 4, keyCode = 0, character = '\0', errors = 1 },
                new { key = "#up", modifiers = 1 | 64, keyCode = 273, character = '\0', errors = 0 },
                new { key = "[enter]", modifiers = 0, keyCode = 271, character = '\n', errors = 0 },
                new { key = "%space", modifiers = 8, keyCode = 32, character = ' ', errors = 0 },
                new { key = "F12", modifiers = 64, keyCode = 293, character = '\0', errors = 0 },
                new { key = "PageUp", modifiers = 0, keyCode = 280, character = '\0', errors = 0 },
                new { key = "nokey", modifiers = 0, keyCode = 0, character = '\0', errors = 1 },
            };
            foreach (var c in cases)
            {
                Event made = null;
                string[] log = GUIRun.Log(() => made = Event.KeyboardEvent(c.key));
                Assert.AreEqual(EventType.KeyDown, made.type, c.key);
                Assert.AreEqual(c.modifiers, (int)made.modifiers, c.key + " modifiers");
                Assert.AreEqual(c.keyCode, (int)made.keyCode, c.key + " key code");
                Assert.AreEqual(c.character, made.character, c.key + " character");
                Assert.AreEqual(c.errors, log.Length, c.key + " errors: " + string.Join("; ", log));
            }
            string[] unknown = GUIRun.Log(() => Event.KeyboardEvent("#nokey"));
            Assert.IsTrue(unknown[0].EndsWith("|Unknown key description 'nokey'"), unknown[0]);
        }

        [Test]
        public static void ModifierPropertiesSetTheirOwnBit()
        {
            var bits = new[] {
                new { name = "shift", bit = 1, set = (Action<Event>)(e => e.shift = true) },
                new { name = "control", bit = 2, set = (Action<Event>)(e => e.control = true) },
                new { name = "alt", bit = 4, set = (Action<Event>)(e => e.alt = true) },
                new { name = "command", bit = 8, set = (Action<Event>)(e => e.command = true) },
                new { name = "capsLock", bit = 16, set = (Action<Event>)(e => e.capsLock = true) },
                new { name = "numeric", bit = 32, set = (Action<Event>)(e => e.numeric = true) },
            };
            foreach (var b in bits)
            {
                Event e = new Event();
                b.set(e);
                Assert.AreEqual(b.bit, (int)e.modifiers, b.name);
            }
            Event both = new Event();
            both.modifiers = EventModifiers.Shift | EventModifiers.Alt;
            both.shift = false;
            Assert.AreEqual(EventModifiers.Alt, both.modifiers);
        }

        [Test]
        public static void ADisabledGUIHidesInputFromTheCurrentEventOnly()
        {
            GUIRun.In(EventType.MouseDown, GUIRun.Mouse(EventType.MouseDown, 5, 5), e => {
                GUI.enabled = false;
                Assert.AreEqual(EventType.Ignore, e.type);
                Assert.AreEqual(EventType.MouseDown, e.rawType);
                Event other = GUIRun.Mouse(EventType.MouseDown, 5, 5);
                Assert.AreEqual(EventType.MouseDown, other.type);
                GUI.enabled = true;
                Assert.AreEqual(EventType.MouseDown, e.type);
            });
            GUIRun.In(EventType.Repaint, e => {
                GUI.enabled = false;
                Assert.AreEqual(EventType.Repaint, e.type);
            });
        }

        [Test]
        public static void CommandNamesAreOwnedByEachEvent()
        {
            Event source = new Event();
            Assert.AreEqual("", source.commandName ?? "");
            source.commandName = "Copy";
            source.commandName = "Paste";
            Assert.AreEqual("Paste", source.commandName);
            Event copy = new Event(source);
            source.commandName = "Cut";
            Assert.AreEqual("Paste", copy.commandName);
            source.commandName = null;
            Assert.AreEqual("", source.commandName ?? "");
            Assert.AreEqual("Paste", copy.commandName);
            copy.commandName = "ünï";
            Assert.AreEqual("ünï", copy.commandName);
        }

        [Test]
        public static void KeyAndMouseKinds()
        {
            Assert.IsTrue(Event.KeyboardEvent("a").isKey, "key down");
            Assert.IsFalse(Event.KeyboardEvent("a").isMouse, "key down");
            foreach (EventType type in new[] { EventType.MouseDown, EventType.MouseUp, EventType.MouseMove, EventType.MouseDrag })
                Assert.IsTrue(GUIRun.Mouse(type, 0, 0).isMouse, type.ToString());
            Event used = GUIRun.Mouse(EventType.MouseDown, 0, 0);
            used.Use();
            Assert.AreEqual(EventType.Used, used.type);
            Assert.IsFalse(used.isMouse, "used");
        }

        [Test]
        public static void TheClipStackBalancesAndRefusesBadInput()
        {
            string[] quiet = GUIRun.Log(() => GUIRun.In(EventType.Repaint, e => {
                GUIClip.Push(new Rect(10, 20, 100, 100));
                GUIClip.Push(new Rect(5, 5, 50, 50), new Vector2(2, 3));
                Vector2 point = new Vector2(30, 40);
                Assert.AreEqual(point, GUIClip.Unclip(GUIClip.Clip(point)));
                Assert.AreEqual(new Vector2(15 + 2, 25 + 3), GUIClip.Unclip(Vector2.zero));
                GUIClip.Pop();
                e.Use();
                GUIClip.Pop();
            }));
            Assert.AreEqual(0, quiet.Length, "balanced: " + string.Join("; ", quiet));

            string[] popped = GUIRun.Log(() => GUIRun.In(EventType.Repaint, e => GUIClip.Pop()));
            Assert.AreEqual(1, Array.FindAll(popped, l => l.EndsWith("|Invalid GUIClip stack popping")).Length, string.Join("; ", popped));

            string[] matrix = GUIRun.Log(() => GUIRun.In(EventType.Repaint, e => {
                Matrix4x4 before = GUI.matrix;
                GUI.matrix = Matrix4x4.TRS(Vector3.zero, Quaternion.identity, new Vector3(1, 1, 0));
                Assert.AreEqual(before, GUI.matrix);
            }));
            Assert.AreEqual(1, matrix.Length, string.Join("; ", matrix));
            Assert.IsTrue(matrix[0].Contains("|Ignoring invalid matrix assinged to GUI.matrix"), matrix[0]);

            Assert.Throws<NullReferenceException>(() => GUIClip.SetMatrix(null, EventType.Repaint, Matrix4x4.identity));
        }
    }
}
