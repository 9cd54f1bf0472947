using System;
using OrrexEngine;
using OrrexTesting;

namespace OrrexEngineGUITests
{
    // The text editor's keys and its drawing with the cursor scrolled into
    // view and the input method's composition.
    public class TextEditingKeyTests
    {
        static TextEditingState Editor(string text, int cursor, int select)
        {
            TextEditingState editor = new TextEditingState();
            editor.content.text = text;
            editor.cursorIndex = cursor;
            editor.selectIndex = select;
            return editor;
        }

        [Test]
        public static void KeysRunTheirOperations()
        {
            // key, text, cursor, select; whether handled, then text, cursor and select after.
            var cases = new[] {
                new { key = "left", text = "abc", cursor = 2, select = 2, handled = true, after = "abc 1 1" },
                new { key = "#right", text = "abc", cursor = 1, select = 1, handled = true, after = "abc 2 1" },
                new { key = "&right", text = "one two", cursor = 0, select = 0, handled = true, after = "one two 3 3" },
                new { key = "#&left", text = "one two", cursor = 7, select = 7, handled = true, after = "one two 4 7" },
                new { key = "%down", text = "ab\ncd", cursor = 0, select = 0, handled = true, after = "ab\ncd 5 5" },
                new { key = "^a", text = "ab\ncd", cursor = 4, select = 4, handled = true, after = "ab\ncd 3 3" },
                new { key = "%a", text = "abc", cursor = 1, select = 1, handled = true, after = "abc 0 3" },
                new { key = "delete", text = "abc", cursor = 0, select = 0, handled = true, after = "bc 0 0" },
                new { key = "#backspace", text = "abc", cursor = 3, select = 3, handled = true, after = "ab 2 2" },
                new { key = "&backspace", text = "one two", cursor = 7, select = 7, handled = true, after = "one  4 4" },
                new { key = "x", text = "abc", cursor = 1, select = 1, handled = false, after = "abc 1 1" },
                new { key = "^left", text = "abc", cursor = 2, select = 2, handled = false, after = "abc 2 2" },
            };
            foreach (var c in cases)
            {
                TextEditingState editor = Editor(c.text, c.cursor, c.select);
                Assert.AreEqual(c.handled, editor.HandleKeyEvent(Event.KeyboardEvent(c.key)), c.key + ": handled");
                Assert.AreEqual(c.after, editor.content.text + " " + editor.cursorIndex + " " + editor.selectIndex, c.key);
            }

            Event locked = Event.KeyboardEvent("left");
            locked.capsLock = true;
            TextEditingState moved = Editor("abc", 2, 2);
            Assert.IsTrue(moved.HandleKeyEvent(locked), "Caps Lock plays no part");
            Assert.AreEqual(1, moved.cursorIndex);
            Assert.IsTrue(locked.capsLock, "the event keeps its modifiers");

            Event up = Event.KeyboardEvent("left");
            up.type = EventType.KeyUp;
            Assert.IsFalse(Editor("abc", 2, 2).HandleKeyEvent(up), "a key going up runs nothing");
            Assert.Throws<NullReferenceException>(() => Editor("abc", 2, 2).HandleKeyEvent(null));
        }

        [Test]
        public static void EachPlatformHasItsBindings()
        {
            // platform, key; the operation bound (null for none).
            var cases = new[] {
                new { platform = 8, key = "^a", op = (object)TextEditOp.MoveLineStart },
                new { platform = 8, key = "%c", op = (object)TextEditOp.Copy },
                new { platform = 8, key = "%left", op = (object)TextEditOp.MoveGraphicalLineStart },
                new { platform = 8, key = "#delete", op = (object)null },
                new { platform = 2, key = "^a", op = (object)TextEditOp.SelectAll },
                new { platform = 5, key = "^left", op = (object)TextEditOp.MoveWordLeft },
                new { platform = 7, key = "%left", op = (object)TextEditOp.MoveToEndOfPreviousWord },
                new { platform = 7, key = "#delete", op = (object)TextEditOp.Cut },
                new { platform = 2, key = "&left", op = (object)null },
                new { platform = 2, key = "#backspace", op = (object)TextEditOp.Backspace },
            };
            foreach (var c in cases)
            {
                var actions = (System.Collections.Hashtable)Internals.Call(typeof(TextEditingState), "KeyActionsFor", c.platform);
                Assert.AreEqual(c.op, actions[Event.KeyboardEvent(c.key)], "platform " + c.platform + " " + c.key);
            }
        }

        static Rect Padded(GUIStyle style, Rect position)
        {
            return style.padding.Remove(position);
        }

        // Draws the editor's text in a repaint with the composition given,
        // and answers what the test asks of it after.
        static void Draw(TextEditingState editor, string newText, string composition)
        {
            GUIRun.In(EventType.Repaint, e => {
                GUIFixtures.SetCompositionString(composition);
                try
                {
                    editor.style = GUI.skin.textField;
                    editor.DrawCursor(newText);
                }
                finally
                {
                    GUIFixtures.SetCompositionString("");
                }
                Assert.AreEqual(Vector2.zero, editor.style.contentOffset, "the content offset goes back");
                Assert.AreEqual(Vector2.zero, editor.style.clipOffset, "the clip offset goes back");
                Vector2 expected = editor.graphicalCursorPos +
                                   new Vector2(editor.position.x, editor.position.y + editor.style.lineHeight);
                Assert.AreEqual(expected, Input.compositionCursorPos, "the composition's cursor follows the cursor");
            });
        }

        [Test]
        public static void DrawingScrollsTheCursorIntoView()
        {
            const string kLong = "a line of text far too long for its narrow field";
            TextEditingState editor = Editor("kept", kLong.Length, kLong.Length);
            editor.position = new Rect(10, 20, 60, 30);
            Draw(editor, kLong, "");
            Rect r = Padded(editor.style, editor.position);
            Assert.IsTrue(editor.graphicalCursorPos.x > r.width, "the cursor lies past the field: " + editor.graphicalCursorPos);
            Assert.AreEqual(editor.graphicalCursorPos.x - r.width, editor.scrollOffset.x, "the end meets the right edge");
            Assert.AreEqual("kept", editor.content.text, "the editor's text comes back");

            editor.cursorIndex = editor.selectIndex = 0;
            Draw(editor, kLong, "");
            Assert.AreEqual(editor.graphicalCursorPos.x - editor.style.padding.left, editor.scrollOffset.x,
                            "back at the start");

            editor.scrollOffset = new Vector2(30, 5);
            editor.cursorIndex = editor.selectIndex = 2;
            Draw(editor, "ab", "");
            Assert.AreEqual(Vector2.zero, editor.scrollOffset, "a text that fits does not scroll");

            TextEditingState lines = Editor("", 0, 0);
            lines.multiline = true;
            lines.position = new Rect(0, 0, 200, 30);
            string many = "one\ntwo\nthree\nfour\nfive\nsix";
            lines.cursorIndex = lines.selectIndex = many.Length;
            Draw(lines, many, "");
            Assert.IsTrue(lines.scrollOffset.y > 0, "the last line scrolls up: " + lines.scrollOffset);
            lines.cursorIndex = lines.selectIndex = 0;
            Draw(lines, many, "");
            Assert.AreEqual(0f, lines.scrollOffset.y, "the first line scrolls back");
        }

        [Test]
        public static void TheCompositionIsMeasuredInPlaceAndLeftOut()
        {
            // A short text fits on its own; with a long composition after the
            // cursor it does not, so the field keeps its cursor in view.
            TextEditingState plain = Editor("ab", 2, 2);
            plain.position = new Rect(0, 0, 60, 30);
            plain.scrollOffset = new Vector2(50, 0);
            Draw(plain, "ab", "");
            Assert.AreEqual(0f, plain.scrollOffset.x, "without a composition the text fits");

            TextEditingState composing = Editor("ab", 2, 2);
            composing.position = new Rect(0, 0, 60, 30);
            composing.scrollOffset = new Vector2(50, 0);
            Draw(composing, "ab", "a composition much longer than the field");
            Assert.AreEqual(composing.graphicalCursorPos.x - composing.style.padding.left, composing.scrollOffset.x,
                            "the composition is measured with the text");
            Assert.IsTrue(composing.scrollOffset.x > 0, "scrolled: " + composing.scrollOffset);
            Assert.AreEqual("ab", composing.content.text, "the composition does not stay in the text");

            TextEditingState beyond = Editor("abc", 0, 0);
            beyond.position = new Rect(0, 0, 60, 30);
            beyond.MoveAltCursorToPosition(new Vector2(5, 5));
            beyond.cursorIndex = beyond.selectIndex = 99;
            Draw(beyond, "abc", "xy");
            Assert.AreEqual("abc", beyond.content.text, "indexes past the text stand for its end");
        }
    }
}
