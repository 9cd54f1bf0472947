namespace OrrexEngine
{
    // An element whose height follows its width.
    internal sealed class GUILayoutAspectElement : GUILayoutElement
    {
        internal float aspectRatio;

        internal GUILayoutAspectElement(float aspectRatio, GUILayoutConstraint[] constraints)
            : base(0, 0, 0, 0, GUIStyle.none)
        {
            this.aspectRatio = aspectRatio;
            ApplyConstraints(constraints);
        }

        // The width is known: the horizontal pass runs first.
        internal override void MeasureHeight()
        {
            minHeight = maxHeight = rect.width / aspectRatio;
        }
    }

    // A block of equal cells, one per content, so many to a row; the gaps
    // between cells are the style's collapsed margins.
    internal sealed class GUILayoutGridElement : GUILayoutElement
    {
        internal int cellCount;
        internal int columns;
        internal float minCellWidth;
        internal float maxCellWidth;
        internal float minCellHeight;
        internal float maxCellHeight;

        internal GUILayoutGridElement(GUIControlContent[] contents, int columns, GUIStyle style,
                                      GUILayoutConstraint[] constraints)
            : base(0, 0, 0, 0, GUIStyle.none)
        {
            minCellWidth = maxCellWidth = minCellHeight = maxCellHeight = -1;
            cellCount = contents.Length;
            this.columns = columns;
            ApplyStyle(style);
            ApplyConstraints(constraints);
            if (columns == 0 || cellCount == 0)
                return;

            RectOffset margin = style.margin;
            float gapX = Mathf.Max(margin.left, margin.right) * (columns - 1);
            float gapY = Mathf.Max(margin.top, margin.bottom) * (RowCount() - 1);
            if (style.fixedWidth != 0)
                minCellWidth = maxCellWidth = style.fixedWidth;
            if (style.fixedHeight != 0)
                minCellHeight = maxCellHeight = style.fixedHeight;
            if (minCellWidth == -1)
            {
                if (minWidth != 0)
                    minCellWidth = (minWidth - gapX) / columns;
                if (maxWidth != 0)
                    maxCellWidth = (maxWidth - gapX) / columns;
            }
            if (minCellHeight == -1)
            {
                if (minHeight != 0)
                    minCellHeight = (minHeight - gapY) / RowCount();
                if (maxHeight != 0)
                    maxCellHeight = (maxHeight - gapY) / RowCount();
            }
            if (minCellWidth == -1 || maxCellWidth == -1 || minCellHeight == -1 || maxCellHeight == -1)
            {
                float widest = 0, tallest = 0;
                foreach (GUIControlContent content in contents)
                {
                    Vector2 size = style.CalcSize(content);
                    widest = Mathf.Max(widest, size.x);
                    tallest = Mathf.Max(tallest, size.y);
                }
                if (minCellWidth == -1)
                    minCellWidth = maxCellWidth != -1 ? Mathf.Min(widest, maxCellWidth) : widest;
                if (maxCellWidth == -1)
                    maxCellWidth = minCellWidth != -1 ? Mathf.Max(widest, minCellWidth) : widest;
                if (minCellHeight == -1)
                    minCellHeight = maxCellHeight != -1 ? Mathf.Min(tallest, maxCellHeight) : tallest;
                if (maxCellHeight == -1)
                    maxCellHeight = minCellHeight != -1 ? Mathf.Max(tallest, minCellHeight) : tallest;
            }
            minWidth = minCellWidth * columns + gapX;
            maxWidth = maxCellWidth * columns + gapX;
            minHeight = minCellHeight * RowCount() + gapY;
            maxHeight = maxCellHeight * RowCount() + gapY;
        }

        internal int RowCount()
        {
            return cellCount / columns + (cellCount % columns != 0 ? 1 : 0);
        }

        // The grid controls' rectangle: declared in the layout event, a
        // placeholder in a used one, the solved cell block otherwise.
        internal static Rect GetGridRect(GUIControlContent[] contents, int columns, GUIStyle style,
                                         GUILayoutConstraint[] constraints)
        {
            EventType type = Event.current.rawType;
            if (type == EventType.Layout)
            {
                GUILayoutUtility.currentContainer.Add(new GUILayoutGridElement(contents, columns, style, constraints));
                return new Rect(0, 0, 0, 0);
            }
            if (type == EventType.Used)
                return placeholderRect;
            return GUILayoutUtility.currentContainer.NextEntry().rect;
        }
    }

    // An element sized by one content whose text may wrap: its height is
    // measured at the width it was given, unless the options fixed it.
    internal sealed class GUILayoutWrapElement : GUILayoutElement
    {
        internal GUIControlContent content;
        internal float fixedMinHeight;
        internal float fixedMaxHeight;

        internal GUILayoutWrapElement(GUIStyle style, GUIControlContent content, GUILayoutConstraint[] constraints)
            : base(0, 0, 0, 0, style)
        {
            this.content = new GUIControlContent(content);
            base.ApplyConstraints(constraints);
            fixedMinHeight = minHeight;
            fixedMaxHeight = maxHeight;
        }

        internal override void MeasureWidth()
        {
            if (minWidth != 0 && maxWidth != 0)
                return;
            float min, max;
            style.CalcMinMaxWidth(content, out min, out max);
            if (minWidth == 0)
                minWidth = min;
            if (maxWidth == 0)
                maxWidth = max;
        }

        internal override void MeasureHeight()
        {
            if (fixedMinHeight != 0 && fixedMaxHeight != 0)
                return;
            float h = style.CalcHeight(content, rect.width);
            minHeight = fixedMinHeight != 0 ? fixedMinHeight : h;
            maxHeight = fixedMaxHeight != 0 ? fixedMaxHeight : h;
        }
    }
}
