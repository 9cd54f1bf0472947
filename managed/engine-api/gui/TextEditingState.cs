namespace OrrexEngine
{
    // The editing operations by number.
    public enum TextEditOp
    {
        MoveLeft = 0,
        MoveRight = 1,
        MoveUp = 2,
        MoveDown = 3,
        MoveLineStart = 4,
        MoveLineEnd = 5,
        MoveTextStart = 6,
        MoveTextEnd = 7,
        MovePageUp = 8,
        MovePageDown = 9,
        MoveGraphicalLineStart = 10,
        MoveGraphicalLineEnd = 11,
        MoveWordLeft = 12,
        MoveWordRight = 13,
        MoveParagraphForward = 14,
        MoveParagraphBackward = 15,
        MoveToStartOfNextWord = 16,
        MoveToEndOfPreviousWord = 17,
        SelectLeft = 18,
        SelectRight = 19,
        SelectUp = 20,
        SelectDown = 21,
        SelectTextStart = 22,
        SelectTextEnd = 23,
        SelectPageUp = 24,
        SelectPageDown = 25,
        ExpandSelectGraphicalLineStart = 26,
        ExpandSelectGraphicalLineEnd = 27,
        SelectGraphicalLineStart = 28,
        SelectGraphicalLineEnd = 29,
        SelectWordLeft = 30,
        SelectWordRight = 31,
        SelectToEndOfPreviousWord = 32,
        SelectToStartOfNextWord = 33,
        SelectParagraphBackward = 34,
        SelectParagraphForward = 35,
        Delete = 36,
        Backspace = 37,
        DeleteWordBack = 38,
        DeleteWordForward = 39,
        Cut = 40,
        Copy = 41,
        Paste = 42,
        SelectAll = 43,
        SelectNone = 44,
    }

    // The editing state of one text control, kept per control ID: the text,
    // cursor and selection, the undo backup and the on-screen keyboard the
    // control opened.
    public class TextEditingState
    {
        public TouchScreenKeyboard keyboardOnScreen;
        public GUIControlContent content;
        public GUIStyle style;
        public Rect position;
        public int controlID;
        public bool multiline;
        public bool isPasswordField;
        public int cursorIndex;
        public int selectIndex;
        public Vector2 scrollOffset;
        public Vector2 graphicalCursorPos;
        public Vector2 graphicalSelectCursorPos;
        private string oldText;
        private int oldCursorIndex;
        private int oldSelectIndex;
        private int m_AltCursorIndex;
        private bool m_JustSelected;

        public TextEditingState()
        {
            content = new GUIControlContent();
            style = GUIStyle.none;
            scrollOffset = Vector2.zero;
            m_AltCursorIndex = -1;
        }

        // Keeps the cursor, the selection end and the second cursor inside
        // the text.
        public void ClampPos()
        {
            int length = content.text.Length;
            cursorIndex = cursorIndex < 0 ? 0 : (cursorIndex > length ? length : cursorIndex);
            selectIndex = selectIndex < 0 ? 0 : (selectIndex > length ? length : selectIndex);
            if (m_AltCursorIndex > length)
                m_AltCursorIndex = length;
        }

        public void Undo()
        {
            content.text = oldText;
            cursorIndex = oldCursorIndex;
            selectIndex = oldSelectIndex;
        }

        public bool hasSelection
        {
            get { return cursorIndex != selectIndex; }
        }

        public string SelectedText
        {
            get
            {
                int length = content.text.Length;
                if (cursorIndex > length)
                    cursorIndex = length;
                if (selectIndex > length)
                    selectIndex = length;
                if (cursorIndex == selectIndex)
                    return "";
                int min = System.Math.Min(cursorIndex, selectIndex);
                return content.text.Substring(min, System.Math.Max(cursorIndex, selectIndex) - min);
            }
        }

        private int Min
        {
            get { return System.Math.Min(cursorIndex, selectIndex); }
        }

        private int Max
        {
            get { return System.Math.Max(cursorIndex, selectIndex); }
        }

        private void Collapse(int index)
        {
            cursorIndex = index;
            selectIndex = index;
        }

        // Runs one operation; true only when the text changed. The
        // operations that need the style's text layout are not here yet.
        public bool PerformOperation(TextEditOp operation)
        {
            string text = content.text;
            int length = text.Length;
            switch (operation)
            {
            case TextEditOp.MoveLeft:
                MoveLeft();
                break;
            case TextEditOp.MoveRight:
                MoveRight();
                break;
            case TextEditOp.MoveLineStart:
            {
                int p = Min;
                while (p > 0 && text[p - 1] != '\n')
                    p--;
                Collapse(p);
                break;
            }
            case TextEditOp.MoveLineEnd:
            {
                int p = text.IndexOf('\n', Max);
                Collapse(p < 0 ? length : p);
                break;
            }
            case TextEditOp.MoveTextStart:
                Collapse(0);
                break;
            case TextEditOp.MoveTextEnd:
                Collapse(length);
                break;
            case TextEditOp.MoveWordLeft:
                Collapse(FindPrevSeparator(Min));
                break;
            case TextEditOp.MoveWordRight:
                Collapse(FindNextSeparator(Max));
                break;
            case TextEditOp.MoveToStartOfNextWord:
                if (hasSelection)
                    MoveRight();
                else
                    Collapse(FindStartOfNextWord(cursorIndex));
                break;
            case TextEditOp.MoveToEndOfPreviousWord:
                if (hasSelection)
                    MoveLeft();
                else
                    Collapse(FindEndOfPreviousWord(cursorIndex));
                break;
            case TextEditOp.MoveParagraphForward:
                if (Max < length)
                {
                    int p = text.IndexOf('\n', Max + 1 > length ? length : Max + 1);
                    Collapse(p < 0 ? length : p);
                }
                break;
            case TextEditOp.MoveParagraphBackward:
                Collapse(Min > 1 ? LineStartBefore(Min - 2) : 0);
                break;
            case TextEditOp.SelectParagraphForward:
                if (cursorIndex < length)
                {
                    bool before = cursorIndex < selectIndex;
                    int p = text.IndexOf('\n', cursorIndex + 1 > length ? length : cursorIndex + 1);
                    cursorIndex = p < 0 ? length : p;
                    if (before && cursorIndex > selectIndex)
                        cursorIndex = selectIndex;
                }
                return false;
            case TextEditOp.SelectParagraphBackward:
                if (cursorIndex > 1)
                {
                    bool after = cursorIndex > selectIndex;
                    cursorIndex = LineStartBefore(cursorIndex - 2);
                    if (after && cursorIndex < selectIndex)
                        cursorIndex = selectIndex;
                }
                else
                {
                    Collapse(0);
                }
                return false;
            case TextEditOp.SelectWordLeft:
            {
                int keep = selectIndex;
                if (cursorIndex > selectIndex)
                {
                    selectIndex = cursorIndex;
                    PerformOperation(TextEditOp.MoveWordLeft);
                    selectIndex = keep;
                    cursorIndex = System.Math.Max(cursorIndex, selectIndex);
                }
                else
                {
                    selectIndex = cursorIndex;
                    PerformOperation(TextEditOp.MoveWordLeft);
                    selectIndex = keep;
                }
                return false;
            }
            case TextEditOp.SelectWordRight:
            {
                int keep = selectIndex;
                if (cursorIndex < selectIndex)
                {
                    selectIndex = cursorIndex;
                    PerformOperation(TextEditOp.MoveWordRight);
                    selectIndex = keep;
                    cursorIndex = System.Math.Min(cursorIndex, selectIndex);
                }
                else
                {
                    selectIndex = cursorIndex;
                    PerformOperation(TextEditOp.MoveWordRight);
                    selectIndex = keep;
                }
                return false;
            }
            case TextEditOp.SelectLeft:
                if (m_JustSelected && cursorIndex > selectIndex)
                    Swap();
                m_JustSelected = false;
                cursorIndex = System.Math.Max(cursorIndex - 1, 0);
                return false;
            case TextEditOp.SelectRight:
                if (m_JustSelected && cursorIndex < selectIndex)
                    Swap();
                m_JustSelected = false;
                cursorIndex = System.Math.Min(cursorIndex + 1, length);
                break;
            case TextEditOp.SelectTextStart:
                cursorIndex = 0;
                break;
            case TextEditOp.SelectTextEnd:
                cursorIndex = length;
                break;
            case TextEditOp.SelectToEndOfPreviousWord:
                cursorIndex = FindEndOfPreviousWord(cursorIndex);
                break;
            case TextEditOp.SelectToStartOfNextWord:
                cursorIndex = FindStartOfNextWord(cursorIndex);
                break;
            case TextEditOp.SelectAll:
                cursorIndex = 0;
                selectIndex = length;
                break;
            case TextEditOp.SelectNone:
                selectIndex = cursorIndex;
                break;
            case TextEditOp.Delete:
                return Delete();
            case TextEditOp.Backspace:
                return Backspace();
            case TextEditOp.DeleteWordBack:
                return DeleteWordBack();
            case TextEditOp.DeleteWordForward:
                return DeleteWordForward();
            case TextEditOp.Cut:
                return Cut();
            case TextEditOp.Copy:
                Copy();
                return false;
            case TextEditOp.Paste:
                return Paste();
            default:
                Debug.Log("Text editing operation not supported: " + operation);
                return false;
            }
            m_AltCursorIndex = -1;
            return false;
        }

        // One past the last line feed at or before index, 0 without one.
        private int LineStartBefore(int index)
        {
            if (index < 0)
                return 0;
            return content.text.LastIndexOf('\n', index) + 1;
        }

        private void Swap()
        {
            int index = cursorIndex;
            cursorIndex = selectIndex;
            selectIndex = index;
        }

        public void MoveLeft()
        {
            if (hasSelection)
                Collapse(Min);
            else
                Collapse(System.Math.Max(cursorIndex - 1, 0));
        }

        public void MoveRight()
        {
            if (hasSelection)
            {
                Collapse(Max);
                return;
            }
            cursorIndex++;
            ClampPos();
            Collapse(cursorIndex);
        }

        public bool DeleteSelection()
        {
            ClampPos();
            if (!hasSelection)
                return false;
            int min = Min;
            content.text = content.text.Remove(min, Max - min);
            Collapse(min);
            m_AltCursorIndex = -1;
            return true;
        }

        public void ReplaceSelection(string replacement)
        {
            DeleteSelection();
            content.text = content.text.Insert(cursorIndex, replacement);
            Collapse(cursorIndex + replacement.Length);
        }

        public void Insert(char c)
        {
            ReplaceSelection(c.ToString());
        }

        public bool Delete()
        {
            if (hasSelection)
                return DeleteSelection();
            if (cursorIndex >= content.text.Length)
                return false;
            content.text = content.text.Remove(cursorIndex, 1);
            return true;
        }

        public bool Backspace()
        {
            if (hasSelection)
                return DeleteSelection();
            if (cursorIndex <= 0)
                return false;
            content.text = content.text.Remove(cursorIndex - 1, 1);
            Collapse(cursorIndex - 1);
            return true;
        }

        public bool DeleteWordBack()
        {
            if (hasSelection)
                return DeleteSelection();
            int start = FindEndOfPreviousWord(cursorIndex);
            if (start == cursorIndex)
                return false;
            content.text = content.text.Remove(start, cursorIndex - start);
            Collapse(start);
            return true;
        }

        public bool DeleteWordForward()
        {
            if (hasSelection)
                return DeleteSelection();
            if (cursorIndex >= content.text.Length)
                return false;
            int end = FindStartOfNextWord(cursorIndex);
            content.text = content.text.Remove(cursorIndex, end - cursorIndex);
            return true;
        }

        // A password field keeps its text out of the copy buffer.
        public bool Cut()
        {
            if (isPasswordField)
                return false;
            Copy();
            return DeleteSelection();
        }

        public void Copy()
        {
            if (!hasSelection || isPasswordField)
                return;
            GUIUtility.systemCopyBuffer = SelectedText;
        }

        public bool Paste()
        {
            string buffer = GUIUtility.systemCopyBuffer;
            if (buffer == null || buffer == "")
                return false;
            ReplaceSelection(buffer);
            return true;
        }

        public bool CanPaste()
        {
            string buffer = GUIUtility.systemCopyBuffer;
            return buffer != null && buffer.Length != 0;
        }

        // White space 3, letters, digits and the apostrophe 0, the rest 1.
        private static int ClassOf(char c)
        {
            if (char.IsWhiteSpace(c))
                return 3;
            if (char.IsLetterOrDigit(c) || c == '\'')
                return 0;
            return 1;
        }

        private bool IsLetterLike(int index)
        {
            return ClassOf(content.text[index]) == 0;
        }

        private int FindNextSeparator(int p)
        {
            int length = content.text.Length;
            while (p < length && !IsLetterLike(p))
                p++;
            while (p < length && IsLetterLike(p))
                p++;
            return p;
        }

        private int FindPrevSeparator(int p)
        {
            p--;
            while (p > 0 && !IsLetterLike(p))
                p--;
            while (p >= 0 && IsLetterLike(p))
                p--;
            return p + 1;
        }

        private int FindStartOfNextWord(int p)
        {
            string text = content.text;
            int length = text.Length;
            if (p == length)
                return p;
            char c = text[p];
            int kind = ClassOf(c);
            if (kind == 3)
            {
                if (c == '\t' || c == '\n')
                    return p + 1;
            }
            else
            {
                while (p < length && ClassOf(text[p]) == kind)
                    p++;
            }
            if (p < length && text[p] == ' ')
            {
                while (p < length && ClassOf(text[p]) == 3)
                    p++;
            }
            return p;
        }

        private int FindEndOfPreviousWord(int p)
        {
            string text = content.text;
            if (p == 0)
                return 0;
            p--;
            while (p > 0 && text[p] == ' ')
                p--;
            int kind = ClassOf(text[p]);
            if (kind != 3)
            {
                while (p > 0 && ClassOf(text[p - 1]) == kind)
                    p--;
            }
            return p;
        }

        public void SaveBackup()
        {
            oldText = content.text;
            oldCursorIndex = cursorIndex;
            oldSelectIndex = selectIndex;
        }
    }
}
