using System;
using OrrexEngine;
using OrrexTesting;

namespace OrrexEngineGUITests
{
    // Text fields on the on-screen keyboard: the length limit, the tap that
    // opens the keyboard, the copy back and the password masks.
    public class GUITextFieldTests
    {
        static readonly Rect kA = new Rect(10, 10, 100, 30);
        static readonly Rect kB = new Rect(10, 60, 100, 30);

        static TextEditingState State(int id)
        {
            return (TextEditingState)GUIUtility.FindStateObject(typeof(TextEditingState), id);
        }

        static void Close(TextEditingState state)
        {
            if (state != null && state.keyboardOnScreen != null)
                state.keyboardOnScreen.active = false;
        }

        [Test]
        public static void TextIsCutToTheLimitOnEveryEvent()
        {
            string seen = GUIRun.Feed(e => {
                string a = GUI.TextField(kA, "abcde", 3);
                string b = GUI.TextArea(kB, "abcde", 3, GUI.skin.textArea);
                string c = GUI.PasswordField(new Rect(10, 110, 100, 30), "abcde", '*', 3);
                return a + " " + b + " " + c;
            }, GUIRun.Mouse(EventType.MouseDown, 300, 300));
            Assert.AreEqual("Layout abc abc abcde, Repaint abc abc abcde, Layout abc abc abcde, MouseDown abc abc abcde, " +
                            "Layout abc abc abcde, Repaint abc abc abcde", seen, "a password is cut only when it comes back");
        }

        [Test]
        public static void EachFormHasTheLineFlagOfItsKind()
        {
            GUIRun.In(EventType.Layout, e => {
                GUIStyle style = GUI.skin.textField;
                var forms = new[] {
                    new { call = (Action)(() => GUI.TextField(kA, "t")), multiline = false },
                    new { call = (Action)(() => GUI.TextField(kA, "t", 4)), multiline = false },
                    new { call = (Action)(() => GUI.TextField(kA, "t", style)), multiline = false },
                    new { call = (Action)(() => GUI.TextField(kA, "t", 4, style)), multiline = true },
                    new { call = (Action)(() => GUI.TextField(kA, new GUIControlContent("t"), 4, style)), multiline = false },
                    new { call = (Action)(() => GUI.TextArea(kA, "t")), multiline = true },
                    new { call = (Action)(() => GUI.TextArea(kA, "t", 4)), multiline = true },
                    new { call = (Action)(() => GUI.TextArea(kA, "t", style)), multiline = true },
                    new { call = (Action)(() => GUI.TextArea(kA, "t", 4, style)), multiline = false },
                    new { call = (Action)(() => GUI.PasswordField(kA, "t", '*')), multiline = false },
                };
                for (int i = 0; i < forms.Length; i++)
                {
                    int id = GUIUtility.AllocateControlID(5, 0) + 1;
                    forms[i].call();
                    Assert.AreEqual(forms[i].multiline, State(id).multiline, "form " + i);
                    Assert.AreEqual("t", State(id).content.text, "form " + i + ": the state's text");
                }
            });
        }

        [Test]
        public static void ATapOpensTheKeyboardAndDropsThePreviousOne()
        {
            string text = "start";
            TextEditingState a = null, b = null;
            string seen = GUIRun.Feed(e => {
                EventType type = e.rawType;
                int before = GUIUtility.AllocateControlID(5, 0);
                text = GUI.TextField(kA, text);
                GUI.TextField(kB, "other");
                a = State(before + 1);
                b = State(before + 2);
                // The user types while A's keyboard is open.
                if (type == EventType.Layout && a.keyboardOnScreen != null && b.keyboardOnScreen == null)
                    a.keyboardOnScreen.text = "typed";
                if (type == EventType.Layout)
                    return null;
                return text + " A " + (a.keyboardOnScreen != null) + " B " + (b.keyboardOnScreen != null) + " hot " +
                       (GUIUtility.hotControlID == 0 ? "none" : GUIUtility.hotControlID == before + 1 ? "A" : "B") +
                       " text field " + ((int)Internals.Get(typeof(GUI), "hotTextField") == before + 2 ? "B" :
                                        (int)Internals.Get(typeof(GUI), "hotTextField") == before + 1 ? "A" : "other");
            }, new Event[] { GUIRun.Mouse(EventType.MouseDown, 300, 20), GUIRun.Mouse(EventType.MouseDown, 20, 20), null,
                             GUIRun.Mouse(EventType.MouseDown, 20, 70) });
            Close(a);
            Close(b);
            GUIUtility.hotControlID = 0;
            Assert.AreEqual("Repaint start A False B False hot none text field other, " +
                            "MouseDown start A False B False hot none text field other, " +
                            "Repaint start A False B False hot none text field other, " +
                            "MouseDown start A True B False hot A text field A used, " +
                            "Repaint typed A True B False hot A text field A, " +
                            "Repaint typed A True B False hot A text field A, " +
                            "MouseDown typed A False B True hot B text field B used, " +
                            "Repaint typed A False B True hot B text field B", seen);
        }

        [Test]
        public static void TheKeyboardsTextComesBackAndChangedOnceOnDone()
        {
            string text = "start";
            bool typed = false;
            TextEditingState state = null;
            string seen = GUIRun.Feed(e => {
                EventType type = e.rawType;
                GUI.changed = false;
                int before = GUIUtility.AllocateControlID(5, 0);
                text = GUI.TextField(kA, text);
                state = State(before + 1);
                if (type == EventType.Layout && state.keyboardOnScreen != null)
                {
                    // The user types, then closes the keyboard a frame later.
                    if (!typed)
                        state.keyboardOnScreen.text = "typed";
                    else
                        state.keyboardOnScreen.active = false;
                    typed = true;
                }
                if (type == EventType.Layout)
                    return null;
                return text + " changed " + GUI.changed + " open " + (state.keyboardOnScreen != null);
            }, new Event[] { GUIRun.Mouse(EventType.MouseDown, 20, 20), null, null });
            Close(state);
            GUIUtility.hotControlID = 0;
            // Each frame lays out before its repaint, so the typing shows in
            // the tap's own frame.
            Assert.AreEqual("Repaint start changed False open False, MouseDown start changed False open True used, " +
                            "Repaint typed changed False open True, Repaint typed changed True open False, " +
                            "Repaint typed changed False open False", seen);
        }

        [Test]
        public static void PasswordsShowMasksAndComeBackOnlyWhenDone()
        {
            string password = "abc";
            string shown = null;
            TextEditingState state = null;
            string seen = GUIRun.Feed(e => {
                EventType type = e.rawType;
                GUI.changed = false;
                int before = GUIUtility.AllocateControlID(5, 0);
                shown = (string)Internals.Call(typeof(GUI), "PasswordFieldDisplayText", password, '*');
                password = GUI.PasswordField(kA, password, '*');
                state = State(before + 1);
                if (type == EventType.Layout && state.keyboardOnScreen != null)
                    state.keyboardOnScreen.text = "wxyz";
                if (type == EventType.Layout)
                    return null;
                return password + " shown " + shown + " changed " + GUI.changed;
            }, new Event[] { GUIRun.Mouse(EventType.MouseDown, 20, 20), null });
            Close(state);
            GUIUtility.hotControlID = 0;
            Assert.AreEqual("Repaint abc shown *** changed False, MouseDown abc shown *** changed False used, " +
                            "Repaint abc shown *** changed False, Repaint abc shown *** changed False", seen);
        }
    }
}

namespace OrrexEngineGUITests
{
    // The text editor's operations on its text, indexes and the copy buffer.
    public class TextEditingTests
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
        public static void MovesStopAtWordsAndEnds()
        {
            // text, cursor, select, operation; cursor and select after.
            var cases = new[] {
                new { text = "one two", cursor = 0, select = 0, op = TextEditOp.MoveWordRight, after = "3 3" },
                new { text = "one two", cursor = 7, select = 7, op = TextEditOp.MoveWordLeft, after = "4 4" },
                new { text = "ab cd", cursor = 0, select = 0, op = TextEditOp.MoveToStartOfNextWord, after = "3 3" },
                new { text = "ab cd", cursor = 5, select = 5, op = TextEditOp.MoveToEndOfPreviousWord, after = "3 3" },
                new { text = "a\tb", cursor = 1, select = 1, op = TextEditOp.MoveToStartOfNextWord, after = "2 2" },
                new { text = "don't go", cursor = 0, select = 0, op = TextEditOp.MoveWordRight, after = "5 5" },
                new { text = "abc", cursor = 0, select = 0, op = TextEditOp.MoveLeft, after = "0 0" },
                new { text = "abc", cursor = 3, select = 3, op = TextEditOp.MoveRight, after = "3 3" },
                new { text = "abc", cursor = 1, select = 3, op = TextEditOp.MoveLeft, after = "1 1" },
                new { text = "a\nbc\nd", cursor = 0, select = 0, op = TextEditOp.MoveParagraphForward, after = "1 1" },
                new { text = "a\nbc\nd", cursor = 4, select = 4, op = TextEditOp.MoveLineStart, after = "2 2" },
                new { text = "abc", cursor = 2, select = 2, op = TextEditOp.SelectAll, after = "0 3" },
                new { text = "abc", cursor = 1, select = 1, op = TextEditOp.SelectRight, after = "2 1" },
            };
            foreach (var c in cases)
            {
                TextEditingState editor = Editor(c.text, c.cursor, c.select);
                Assert.IsFalse(editor.PerformOperation(c.op), c.op + ": the text stays");
                Assert.AreEqual(c.after, editor.cursorIndex + " " + editor.selectIndex, c.op + " in \"" + c.text + "\"");
                Assert.AreEqual(c.text, editor.content.text, c.op + ": text");
            }
        }

        [Test]
        public static void EditsAndTheCopyBuffer()
        {
            string kept = GUIUtility.systemCopyBuffer;
            try
            {
                TextEditingState editor = Editor("one two", 0, 0);
                editor.SaveBackup();
                editor.PerformOperation(TextEditOp.SelectAll);
                Assert.IsTrue(editor.PerformOperation(TextEditOp.Cut), "cut changes the text");
                Assert.AreEqual("", editor.content.text);
                Assert.AreEqual("one two", GUIUtility.systemCopyBuffer);
                Assert.IsTrue(editor.PerformOperation(TextEditOp.Paste), "paste changes it");
                Assert.AreEqual("one two", editor.content.text);
                Assert.AreEqual("7 7", editor.cursorIndex + " " + editor.selectIndex);
                Assert.IsTrue(editor.PerformOperation(TextEditOp.Backspace), "backspace");
                Assert.IsTrue(editor.PerformOperation(TextEditOp.DeleteWordBack), "word back");
                Assert.AreEqual("one ", editor.content.text);
                editor.Undo();
                Assert.AreEqual("one two 0 0", editor.content.text + " " + editor.cursorIndex + " " + editor.selectIndex,
                                "the backup comes back");

                TextEditingState password = Editor("secret", 0, 6);
                password.isPasswordField = true;
                GUIUtility.systemCopyBuffer = "before";
                password.PerformOperation(TextEditOp.Copy);
                Assert.IsFalse(password.PerformOperation(TextEditOp.Cut), "a password refuses to cut");
                Assert.AreEqual("before", GUIUtility.systemCopyBuffer, "nor copies");
                Assert.AreEqual("secret", password.content.text);

                GUIUtility.systemCopyBuffer = "";
                TextEditingState empty = Editor("abc", 1, 1);
                Assert.IsFalse(empty.PerformOperation(TextEditOp.Paste), "an empty buffer pastes nothing");
                Assert.AreEqual("abc", empty.content.text);
            }
            finally
            {
                GUIUtility.systemCopyBuffer = kept;
            }
        }

        [Test]
        public static void WordSelectionKeepsApostrophesAndSwapsOnTheFirstStep()
        {
            TextEditingState editor = Editor("don't go", 2, 2);
            editor.SelectCurrentWord();
            Assert.AreEqual("5 0", editor.cursorIndex + " " + editor.selectIndex, "one word with its apostrophe");
            Assert.AreEqual("don't", editor.SelectedText);
            editor.PerformOperation(TextEditOp.SelectLeft);
            Assert.AreEqual("0 5", editor.cursorIndex + " " + editor.selectIndex, "the ends swap, then the step");

            TextEditingState lines = Editor("ab\ncd\nef", 4, 4);
            lines.SelectCurrentParagraph();
            Assert.AreEqual("6 3", lines.cursorIndex + " " + lines.selectIndex, "the paragraph with its line feed");

            TextEditingState single = Editor("abc", 1, 1);
            single.OnFocus();
            Assert.AreEqual("0 3", single.cursorIndex + " " + single.selectIndex, "a single line selects all on focus");
            TextEditingState multi = Editor("abc", 1, 1);
            multi.multiline = true;
            multi.OnFocus();
            Assert.AreEqual("0 0", multi.cursorIndex + " " + multi.selectIndex, "several lines start at 0");
        }

        [Test]
        public static void UnsupportedOperationsLogAndChangeNothing()
        {
            foreach (TextEditOp op in new[] { TextEditOp.MovePageUp, TextEditOp.MovePageDown, TextEditOp.SelectPageUp,
                                              TextEditOp.SelectPageDown })
            {
                TextEditingState editor = Editor("abc", 1, 2);
                bool changed = true;
                string[] log = GUIRun.Log(() => changed = editor.PerformOperation(op));
                Assert.IsFalse(changed, op + ": no change");
                Assert.AreEqual("abc 1 2", editor.content.text + " " + editor.cursorIndex + " " + editor.selectIndex, op.ToString());
                Assert.IsTrue(Array.Exists(log, line => line.IndexOf("Text editing operation not supported: " + op) >= 0),
                              op + ": logged, " + string.Join(" | ", log));
            }
        }
    }
}
