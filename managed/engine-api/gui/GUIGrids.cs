namespace OrrexEngine
{
    // Toolbars and selection grids: one button-grid control that lays its
    // cells out, draws them and turns a click into the selected index.
    public sealed partial class GUI
    {
        // A button toolbar's cells are the skin's "buttonleft", "buttonmid"
        // and "buttonright" when it has them.
        internal const string kToolbarFirstSuffix = "left";
        internal const string kToolbarMiddleSuffix = "mid";
        internal const string kToolbarLastSuffix = "right";

        public static int Toolbar(Rect position, int selected, string[] texts)
        {
            return Toolbar(position, selected, GUIControlContent.ListForTexts(texts), skin.button);
        }

        public static int Toolbar(Rect position, int selected, Texture[] images)
        {
            return Toolbar(position, selected, GUIControlContent.ListForImages(images), skin.button);
        }

        public static int Toolbar(Rect position, int selected, GUIControlContent[] contents)
        {
            return Toolbar(position, selected, contents, skin.button);
        }

        public static int Toolbar(Rect position, int selected, string[] texts, GUIStyle style)
        {
            return Toolbar(position, selected, GUIControlContent.ListForTexts(texts), style);
        }

        public static int Toolbar(Rect position, int selected, Texture[] images, GUIStyle style)
        {
            return Toolbar(position, selected, GUIControlContent.ListForImages(images), style);
        }

        public static int Toolbar(Rect position, int selected, GUIControlContent[] contents, GUIStyle style)
        {
            GUIStyle first, middle, last;
            FindCellStyles(ref style, out first, out middle, out last, kToolbarFirstSuffix, kToolbarMiddleSuffix,
                           kToolbarLastSuffix);
            return ButtonGridControl(position, selected, contents, contents.Length, style, first, middle, last);
        }

        public static int SelectionGrid(Rect position, int selected, string[] texts, int xCount)
        {
            return SelectionGrid(position, selected, GUIControlContent.ListForTexts(texts), xCount, null);
        }

        public static int SelectionGrid(Rect position, int selected, Texture[] images, int xCount)
        {
            return SelectionGrid(position, selected, GUIControlContent.ListForImages(images), xCount, null);
        }

        public static int SelectionGrid(Rect position, int selected, GUIControlContent[] contents, int xCount)
        {
            return SelectionGrid(position, selected, contents, xCount, null);
        }

        public static int SelectionGrid(Rect position, int selected, string[] texts, int xCount, GUIStyle style)
        {
            return SelectionGrid(position, selected, GUIControlContent.ListForTexts(texts), xCount, style);
        }

        public static int SelectionGrid(Rect position, int selected, Texture[] images, int xCount, GUIStyle style)
        {
            return SelectionGrid(position, selected, GUIControlContent.ListForImages(images), xCount, style);
        }

        public static int SelectionGrid(Rect position, int selected, GUIControlContent[] contents, int xCount,
                                        GUIStyle style)
        {
            if (style == null)
                style = skin.button;
            return ButtonGridControl(position, selected, contents, xCount, style, style, style, style);
        }

        // The cell styles are the style's name with a suffix; a missing
        // middle is the style itself, a missing end the middle.
        internal static void FindCellStyles(ref GUIStyle style, out GUIStyle first, out GUIStyle middle,
                                            out GUIStyle last, string firstSuffix, string middleSuffix,
                                            string lastSuffix)
        {
            if (style == null)
                style = skin.button;
            GUISkin current = skin;
            string name = style.name;
            middle = current.FindStyle(name + middleSuffix);
            if (middle == null)
                middle = style;
            first = current.FindStyle(name + firstSuffix);
            if (first == null)
                first = middle;
            last = current.FindStyle(name + lastSuffix);
            if (last == null)
                last = middle;
        }

        // Neighbouring margins collapse into the larger one.
        internal static int TotalHorizontalSpacing(int xCount, GUIStyle style, GUIStyle first, GUIStyle middle,
                                                   GUIStyle last)
        {
            if (xCount < 2)
                return 0;
            if (xCount == 2)
                return Mathf.Max(first.margin.right, last.margin.left);
            int inner = Mathf.Max(middle.margin.left, middle.margin.right);
            return Mathf.Max(first.margin.right, middle.margin.left) + Mathf.Max(middle.margin.right, last.margin.left) +
                   inner * (xCount - 3);
        }

        internal static int ButtonGridControl(Rect position, int selected, GUIControlContent[] contents, int xCount,
                                              GUIStyle style, GUIStyle first, GUIStyle middle, GUIStyle last)
        {
            GUIUtility.CheckInsideGUI();
            int count = contents.Length;
            if (count == 0)
                return selected;
            int id = GUIUtility.AllocateControlID(buttonGridHint, 0, position);
            int rows = count / xCount;
            if (count % xCount != 0)
                rows++;
            float horizontalSpacing = TotalHorizontalSpacing(xCount, style, first, middle, last);
            float verticalSpacing = Mathf.Max(style.margin.top, style.margin.bottom) * (rows - 1);
            float cellWidth = (position.width - horizontalSpacing) / xCount;
            float cellHeight = (position.height - verticalSpacing) / rows;
            if (style.fixedWidth != 0)
                cellWidth = style.fixedWidth;
            if (style.fixedHeight != 0)
                cellHeight = style.fixedHeight;
            Event current = Event.current;
            Rect[] rects;
            switch (current.GetTypeForControl(id))
            {
            case EventType.MouseDown:
                if (position.Contains(current.mousePosition))
                {
                    rects = CellRects(position, count, xCount, cellWidth, cellHeight, style, first, middle, last, false);
                    if (CellUnderPoint(rects, current.mousePosition, true) != -1)
                    {
                        GUIUtility.hotControlID = id;
                        current.Use();
                    }
                }
                return selected;
            case EventType.MouseUp:
                if (GUIUtility.hotControlID != id)
                    return selected;
                GUIUtility.hotControlID = 0;
                current.Use();
                rects = CellRects(position, count, xCount, cellWidth, cellHeight, style, first, middle, last, false);
                s_Changed = true;
                return CellUnderPoint(rects, current.mousePosition, true);
            case EventType.MouseDrag:
                if (GUIUtility.hotControlID == id)
                    current.Use();
                return selected;
            case EventType.Repaint:
                DrawButtonGrid(position, id, selected, contents, xCount, cellWidth, cellHeight, style, first, middle,
                               last);
                return selected;
            default:
                return selected;
            }
        }

        private static void DrawButtonGrid(Rect position, int id, int selected, GUIControlContent[] contents, int xCount,
                                           float cellWidth, float cellHeight, GUIStyle style, GUIStyle first,
                                           GUIStyle middle, GUIStyle last)
        {
            int count = contents.Length;
            GUIClip.Push(position);
            Event current = Event.current;
            Vector2 mouse = current.mousePosition;
            Rect local = new Rect(0, 0, position.width, position.height);
            Rect[] rects = CellRects(local, count, xCount, cellWidth, cellHeight, style, first, middle, last, false);
            int hot = GUIUtility.hotControlID;
            int hoverCell = CellUnderPoint(rects, mouse, hot == id);
            GUIUtility.mouseUsed = GUIUtility.mouseUsed || local.Contains(mouse);
            GUIStyle selectedStyle = null;
            for (int i = 0; i < count; i++)
            {
                GUIStyle cellStyle = i == 0 ? first : middle;
                if (i == count - 1)
                    cellStyle = last;
                if (count == 1)
                    cellStyle = style;
                if (i == selected)
                {
                    selectedStyle = cellStyle;
                    continue;
                }
                bool hover = i == hoverCell && (GUIClip.enabled || hot == id) && (hot == id || hot == 0);
                cellStyle.Draw(rects[i], contents[i], hover, hot == id && enabled, false, false);
            }
            if (selected >= 0 && selected < count)
            {
                bool hover = selected == hoverCell && (GUIClip.enabled || hot == id) && (hot == id || hot == 0);
                bool active = hot == id ? true : selected == hoverCell && hot == 0;
                selectedStyle.Draw(rects[selected], contents[selected], hover, active, true, false);
            }
            GUIClip.Pop();
        }

        // Cells left to right, then top to bottom, x and width on whole
        // pixels.
        internal static Rect[] CellRects(Rect position, int count, int xCount, float cellWidth, float cellHeight,
                                         GUIStyle style, GUIStyle first, GUIStyle middle, GUIStyle last,
                                         bool addMargins)
        {
            Rect[] rects = new Rect[count];
            float x = position.x;
            float y = position.y;
            int column = 0;
            GUIStyle currentStyle = count > 1 ? first : style;
            for (int i = 0; i < count; i++)
            {
                Rect cell = new Rect(x, y, cellWidth, cellHeight);
                if (addMargins)
                    cell = currentStyle.margin.Add(cell);
                float left = Mathf.Round(cell.x);
                cell.width = Mathf.Round(cell.x + cell.width) - left;
                cell.x = left;
                rects[i] = cell;
                GUIStyle next = i == count - 2 ? last : middle;
                x += cellWidth + Mathf.Max(currentStyle.margin.right, next.margin.left);
                column++;
                if (column >= xCount)
                {
                    column = 0;
                    y += cellHeight + Mathf.Max(style.margin.top, style.margin.bottom);
                    x = position.x;
                }
            }
            return rects;
        }

        // The first cell holding the point, else (when asked) the nearest;
        // ties keep the earlier cell.
        internal static int CellUnderPoint(Rect[] rects, Vector2 point, bool findNearest)
        {
            for (int i = 0; i < rects.Length; i++)
                if (rects[i].Contains(point))
                    return i;
            if (!findNearest)
                return -1;
            int best = -1;
            float bestDistance = 10000000;
            for (int i = 0; i < rects.Length; i++)
            {
                Rect r = rects[i];
                Vector2 clamped = new Vector2(Mathf.Clamp(point.x, r.xMin, r.xMax), Mathf.Clamp(point.y, r.yMin, r.yMax));
                float distance = (point - clamped).sqrMagnitude;
                if (distance < bestDistance)
                {
                    best = i;
                    bestDistance = distance;
                }
            }
            return best;
        }
    }
}
