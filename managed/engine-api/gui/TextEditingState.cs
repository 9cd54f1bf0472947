namespace OrrexEngine
{
    // What dragging after a double click snaps to.
    public enum DoubleClickSnapping : byte
    {
        Words = 0,
        Paragraphs = 1,
    }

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
    public partial class TextEditingState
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
        private bool m_DragSelectsWholeWords;
        private int m_DoubleClickStart;
        private DoubleClickSnapping m_DoubleClickSnap;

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

        // Runs one operation; true only when the text changed.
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
            case TextEditOp.MoveUp:
                Collapse(Max);
                GrabGraphicalCursorPos();
                Collapse(IndexAt(new Vector2(graphicalCursorPos.x, graphicalCursorPos.y - 1)));
                if (cursorIndex <= 0)
                    m_AltCursorIndex = -1;
                return false;
            case TextEditOp.MoveDown:
                Collapse(Min);
                GrabGraphicalCursorPos();
                Collapse(IndexAt(new Vector2(graphicalCursorPos.x, graphicalCursorPos.y + style.lineHeight + 5)));
                if (cursorIndex == content.text.Length)
                    m_AltCursorIndex = -1;
                return false;
            case TextEditOp.MoveGraphicalLineStart:
                Collapse(GetGraphicalLineStart(Min));
                break;
            case TextEditOp.MoveGraphicalLineEnd:
                Collapse(GetGraphicalLineEnd(Max));
                break;
            case TextEditOp.SelectUp:
                GrabGraphicalCursorPos();
                cursorIndex = IndexAt(new Vector2(graphicalCursorPos.x, graphicalCursorPos.y - 1));
                break;
            case TextEditOp.SelectDown:
                GrabGraphicalCursorPos();
                cursorIndex = IndexAt(new Vector2(graphicalCursorPos.x, graphicalCursorPos.y + style.lineHeight + 5));
                break;
            case TextEditOp.SelectGraphicalLineStart:
                cursorIndex = GetGraphicalLineStart(cursorIndex);
                break;
            case TextEditOp.SelectGraphicalLineEnd:
                cursorIndex = GetGraphicalLineEnd(cursorIndex);
                break;
            case TextEditOp.ExpandSelectGraphicalLineStart:
                if (cursorIndex < selectIndex)
                {
                    cursorIndex = GetGraphicalLineStart(cursorIndex);
                }
                else
                {
                    int old = cursorIndex;
                    cursorIndex = GetGraphicalLineStart(selectIndex);
                    selectIndex = old;
                }
                break;
            case TextEditOp.ExpandSelectGraphicalLineEnd:
                if (cursorIndex > selectIndex)
                {
                    cursorIndex = GetGraphicalLineEnd(cursorIndex);
                }
                else
                {
                    int old = cursorIndex;
                    cursorIndex = GetGraphicalLineEnd(selectIndex);
                    selectIndex = old;
                }
                break;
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

        public void OnFocus()
        {
            if (multiline)
                Collapse(0);
            else
                PerformOperation(TextEditOp.SelectAll);
        }

        public void OnLostFocus()
        {
            scrollOffset = Vector2.zero;
        }

        // The pixel positions of both indexes, from the style's layout.
        public void GrabGraphicalCursorPos()
        {
            graphicalCursorPos = style.GetCursorPixelPosition(position, content, cursorIndex);
            graphicalSelectCursorPos = style.GetCursorPixelPosition(position, content, selectIndex);
        }

        private int IndexAt(Vector2 point)
        {
            return style.GetCursorStringIndex(position, content, point);
        }

        private int GetGraphicalLineStart(int p)
        {
            Vector2 point = style.GetCursorPixelPosition(position, content, p);
            point.x = 0;
            return IndexAt(point);
        }

        private int GetGraphicalLineEnd(int p)
        {
            Vector2 point = style.GetCursorPixelPosition(position, content, p);
            point.x += 5000;
            return IndexAt(point);
        }

        public void MoveCursorToPosition(Vector2 cursorPosition)
        {
            selectIndex = IndexAt(cursorPosition + scrollOffset);
            if ((Event.current.modifiers & EventModifiers.Shift) == 0)
                cursorIndex = selectIndex;
            ClampPos();
        }

        public void MoveAltCursorToPosition(Vector2 cursorPosition)
        {
            m_AltCursorIndex = IndexAt(cursorPosition + scrollOffset);
            ClampPos();
        }

        public bool IsOverSelection(Vector2 cursorPosition)
        {
            int p = IndexAt(cursorPosition + scrollOffset);
            return p < Max && p > Min;
        }

        public void MouseDragSelectsWholeWords(bool on)
        {
            m_DragSelectsWholeWords = on;
            m_DoubleClickStart = cursorIndex;
        }

        public void DblClickSnap(DoubleClickSnapping snapping)
        {
            m_DoubleClickSnap = snapping;
        }

        public void SelectToPosition(Vector2 cursorPosition)
        {
            string text = content.text;
            int length = text.Length;
            int p = IndexAt(cursorPosition + scrollOffset);
            int start = m_DoubleClickStart;
            if (!m_DragSelectsWholeWords)
            {
                cursorIndex = p;
                return;
            }
            if (m_DoubleClickSnap == DoubleClickSnapping.Words)
            {
                if (p < start)
                {
                    cursorIndex = FindEndOfClassification(p, -1);
                    selectIndex = FindEndOfClassification(start, 1);
                }
                else
                {
                    if (p >= length)
                        p = length - 1;
                    cursorIndex = FindEndOfClassification(p, 1);
                    selectIndex = FindEndOfClassification(start - 1, -1);
                }
                return;
            }
            if (p < start)
            {
                cursorIndex = p < 1 ? 0 : LineStartBefore(p - 2);
                selectIndex = start > 0 ? System.Math.Max(0, text.LastIndexOf('\n', System.Math.Min(start, length - 1))) : 0;
            }
            else
            {
                int next = p < length ? text.IndexOf('\n', System.Math.Min(p + 1, length)) : -1;
                cursorIndex = next < 0 ? length : next + 1;
                selectIndex = start > 1 ? LineStartBefore(start - 2) : 0;
            }
        }

        public void SelectCurrentWord()
        {
            m_AltCursorIndex = -1;
            selectIndex = cursorIndex;
            int length = content.text.Length;
            if (length == 0)
                return;
            if (cursorIndex >= length)
                cursorIndex = length - 1;
            if (selectIndex >= length)
                selectIndex--;
            if (cursorIndex < selectIndex)
            {
                cursorIndex = FindEndOfClassification(cursorIndex, -1);
                selectIndex = FindEndOfClassification(selectIndex, 1);
            }
            else
            {
                cursorIndex = FindEndOfClassification(cursorIndex, 1);
                selectIndex = FindEndOfClassification(selectIndex, -1);
            }
            m_JustSelected = true;
        }

        public void SelectCurrentParagraph()
        {
            ClampPos();
            string text = content.text;
            int length = text.Length;
            if (cursorIndex < length)
            {
                int next = text.IndexOf('\n', cursorIndex);
                cursorIndex = next < 0 ? length : next + 1;
            }
            if (selectIndex != 0)
                selectIndex = LineStartBefore(selectIndex - 1);
        }

        // Where the run of characters of p's class ends in that direction.
        private int FindEndOfClassification(int p, int direction)
        {
            string text = content.text;
            int length = text.Length;
            if (p >= length || p < 0)
                return p;
            int kind = ClassOf(text[p]);
            do
            {
                p += direction;
                if (p < 0)
                    return 0;
                if (p >= length)
                    return length;
            } while (ClassOf(text[p]) == kind);
            return direction == 1 ? p : p + 1;
        }

        // Moves the selected text to the second cursor.
        public void MoveSelectionToAltCursor()
        {
            if (m_AltCursorIndex == -1)
                return;
            int at = m_AltCursorIndex;
            string selected = SelectedText;
            content.text = content.text.Insert(at, selected);
            if (at < cursorIndex)
            {
                cursorIndex += selected.Length;
                selectIndex += selected.Length;
            }
            DeleteSelection();
            Collapse(at);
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
