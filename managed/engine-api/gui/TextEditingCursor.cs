namespace OrrexEngine
{
    // Drawing the edited text with its cursor and selection, scrolled so the
    // cursor shows, with the input method's pending composition in place of
    // the selection.
    public partial class TextEditingState
    {
        public void DrawCursor(string newText)
        {
            string kept = content.text;
            string text = newText ?? "";
            string composition = Input.compositionString ?? "";
            if (composition.Length == 0)
            {
                content.text = text;
            }
            else
            {
                // Indexes past the text stand for its end.
                int before = System.Math.Min(System.Math.Max(cursorIndex, 0), text.Length);
                int after = System.Math.Min(System.Math.Max(selectIndex, 0), text.Length);
                content.text = text.Substring(0, before) + composition + text.Substring(after);
            }

            graphicalCursorPos = style.GetCursorPixelPosition(new Rect(0, 0, position.width, position.height), content,
                                                              cursorIndex);
            Input.compositionCursorPos = graphicalCursorPos + new Vector2(position.x, position.y + style.lineHeight);

            RevealCursor();
            style.contentOffset = -scrollOffset;
            style.Internal_clipOffset = scrollOffset;

            if (composition.Length == 0)
                style.DrawWithTextSelection(position, content, controlID, cursorIndex, selectIndex);
            else
                style.DrawWithTextSelection(position, content, controlID, cursorIndex, cursorIndex + composition.Length, true);
            if (m_AltCursorIndex != -1)
                style.DrawCursor(position, content, controlID, m_AltCursorIndex);

            style.contentOffset = Vector2.zero;
            style.Internal_clipOffset = Vector2.zero;
            content.text = kept;
        }

        // Scrolls so that the cursor lies inside the padded rectangle, and not
        // at all when the text fits.
        private void RevealCursor()
        {
            Vector2 c = graphicalCursorPos;
            Vector2 o = scrollOffset;
            float lineHeight = style.lineHeight;
            RectOffset padding = style.padding;
            Rect r = padding.Remove(position);
            Vector2 size = style.CalcSize(content);

            if (size.x < r.width)
            {
                o.x = 0;
            }
            else
            {
                if (o.x + r.width < c.x + 1)
                    o.x = c.x - r.width;
                if (c.x < o.x + padding.left)
                    o.x = c.x - padding.left;
            }

            if (size.y < r.height)
            {
                o.y = 0;
            }
            else
            {
                if (o.y + r.height + padding.top < c.y + lineHeight)
                    o.y = c.y - r.height - padding.top + lineHeight;
                if (c.y < o.y + padding.top)
                    o.y = c.y - padding.top;
            }
            if (o.y > 0 && size.y - o.y < r.height)
                o.y = size.y - r.height - padding.top - padding.bottom;
            if (o.y < 0)
                o.y = 0;
            scrollOffset = o;
        }
    }
}
