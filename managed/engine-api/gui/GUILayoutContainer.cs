using System;
using System.Collections.Generic;
using System.Globalization;
using System.Text;

namespace OrrexEngine
{
    // A vertical or horizontal stack of layout elements. Neighbouring
    // margins collapse into the larger one; a container without a style
    // hands its children's outer margins up to its parent, one with a style
    // keeps them inside its padding.
    internal class GUILayoutContainer : GUILayoutElement
    {
        // Walked by index in the measuring and placing passes: the list's
        // enumerator costs calls per child on this runtime (GUILayoutBench:
        // about a seventh of a laid-out frame at 500).
        internal List<GUILayoutElement> entries = new List<GUILayoutElement>();
        internal RectOffset ownMargin = new RectOffset();
        internal bool isVertical = true;
        internal bool resetPosition = false;
        internal float spacing = 0;
        internal bool isWindow = false;
        internal int windowID = -1;
        internal int nextIndex = 0;
        internal int stretchUnitsX = 100;
        internal int stretchUnitsY = 100;
        internal bool heightConstraintGiven = false;
        internal bool widthConstraintGiven = false;
        internal float contentMinWidth = 100;
        internal float contentMaxWidth = 100;
        internal float contentMinHeight = 100;
        internal float contentMaxHeight = 100;
        // Where the tree this container belongs to takes its plain elements
        // and containers from; null outside a cache's tree.
        internal GUILayoutPool pool;

        public GUILayoutContainer() : base(0, 0, 0, 0, GUIStyle.none)
        {
        }

        // As new, for a container used again: the values the field
        // initialisers and the default constructor give.
        internal void Clear()
        {
            entries.Clear();
            ownMargin.left = ownMargin.right = ownMargin.top = ownMargin.bottom = 0;
            isVertical = true;
            resetPosition = false;
            spacing = 0;
            isWindow = false;
            windowID = -1;
            nextIndex = 0;
            stretchUnitsX = stretchUnitsY = 100;
            heightConstraintGiven = widthConstraintGiven = false;
            contentMinWidth = contentMaxWidth = contentMinHeight = contentMaxHeight = 100;
            pool = null;
            rect = new Rect(0, 0, 0, 0);
            minWidth = maxWidth = minHeight = maxHeight = 0;
            style = GUIStyle.none;
        }

        internal GUILayoutContainer(GUIStyle style, GUILayoutConstraint[] constraints) : base(0, 0, 0, 0, style)
        {
            if (constraints != null)
                ApplyConstraints(constraints);
            CopyMargin(this.style.margin);
        }

        private void CopyMargin(RectOffset margin)
        {
            ownMargin.left = margin.left;
            ownMargin.right = margin.right;
            ownMargin.top = margin.top;
            ownMargin.bottom = margin.bottom;
        }

        internal override RectOffset layoutMargin
        {
            get { return ownMargin; }
        }

        internal override void ApplyConstraints(GUILayoutConstraint[] constraints)
        {
            base.ApplyConstraints(constraints);
            if (constraints == null)
                return;
            foreach (GUILayoutConstraint constraint in constraints)
            {
                switch (constraint.kind)
                {
                case GUILayoutConstraintKind.ExactWidth:
                case GUILayoutConstraintKind.MinimumWidth:
                case GUILayoutConstraintKind.MaximumWidth:
                    widthConstraintGiven = true;
                    break;
                case GUILayoutConstraintKind.ExactHeight:
                case GUILayoutConstraintKind.MinimumHeight:
                case GUILayoutConstraintKind.MaximumHeight:
                    heightConstraintGiven = true;
                    break;
                case GUILayoutConstraintKind.ItemSpacing:
                    spacing = (int)constraint.value;
                    break;
                }
            }
        }

        internal override void ApplyStyle(GUIStyle style)
        {
            base.ApplyStyle(style);
            CopyMargin(style.margin);
        }

        internal void Add(GUILayoutElement element)
        {
            entries.Add(element);
        }

        internal void Rewind()
        {
            nextIndex = 0;
        }

        internal GUILayoutElement NextEntry()
        {
            if (nextIndex >= entries.Count)
                throw PastTheEnd();
            return entries[nextIndex++];
        }

        internal Rect PeekNextRect()
        {
            if (nextIndex >= entries.Count)
                throw PastTheEnd();
            return entries[nextIndex].rect;
        }

        internal Rect LastRect()
        {
            if (nextIndex == 0)
            {
                Debug.LogError("GUI layout: no control has been placed yet");
                return placeholderRect;
            }
            if (nextIndex > entries.Count)
            {
                Debug.LogError(String.Format("GUI layout: entry {0} of {1} requested in event {2}", nextIndex,
                                             entries.Count, Event.current.rawType));
                return placeholderRect;
            }
            return entries[nextIndex - 1].rect;
        }

        private ArgumentException PastTheEnd()
        {
            return new ArgumentException(String.Format(
                "GUI layout: entry {0} of {1} requested in event {2}; the layout event declared fewer controls",
                nextIndex, entries.Count, Event.current.rawType));
        }

        private static bool IsSpace(GUILayoutElement element)
        {
            return element.style == GUILayoutUtility.spaceStyle;
        }

        internal override void MeasureWidth()
        {
            RectOffset padding = style.padding;
            if (entries.Count == 0)
            {
                minWidth = maxWidth = padding.left + padding.right;
                return;
            }
            contentMinWidth = contentMaxWidth = 0;
            stretchUnitsX = 0;
            int leftMargin = 0, rightMargin = 0;
            if (isVertical)
            {
                bool first = true;
                for (int i = 0; i < entries.Count; i++)
                {
                    GUILayoutElement child = entries[i];
                    child.MeasureWidth();
                    RectOffset m = child.layoutMargin;
                    if (!IsSpace(child))
                    {
                        if (first)
                        {
                            leftMargin = m.left;
                            rightMargin = m.right;
                            first = false;
                        }
                        else
                        {
                            leftMargin = Mathf.Min(m.left, leftMargin);
                            rightMargin = Mathf.Min(m.right, rightMargin);
                        }
                        contentMinWidth = Mathf.Max(child.minWidth + m.left + m.right, contentMinWidth);
                        contentMaxWidth = Mathf.Max(child.maxWidth + m.left + m.right, contentMaxWidth);
                    }
                    stretchUnitsX += child.stretchWidth;
                }
                contentMinWidth -= leftMargin + rightMargin;
                contentMaxWidth -= leftMargin + rightMargin;
            }
            else
            {
                int gap = 0;
                bool first = true;
                for (int i = 0; i < entries.Count; i++)
                {
                    GUILayoutElement child = entries[i];
                    child.MeasureWidth();
                    RectOffset m = child.layoutMargin;
                    if (IsSpace(child))
                    {
                        contentMinWidth += child.minWidth;
                        contentMaxWidth += child.maxWidth;
                    }
                    else
                    {
                        if (first)
                        {
                            gap = 0;
                            first = false;
                        }
                        else
                            gap = Mathf.Max(gap, m.left);
                        contentMinWidth += child.minWidth + spacing + gap;
                        contentMaxWidth += child.maxWidth + spacing + gap;
                        gap = m.right;
                    }
                    stretchUnitsX += child.stretchWidth;
                }
                contentMinWidth -= spacing;
                contentMaxWidth -= spacing;
                leftMargin = entries[0].layoutMargin.left;
                rightMargin = first ? 0 : gap;
            }

            float leftPad = 0, rightPad = 0;
            if (style != GUIStyle.none || heightConstraintGiven)
            {
                leftPad = Mathf.Max(padding.left, leftMargin);
                rightPad = Mathf.Max(padding.right, rightMargin);
            }
            else
            {
                ownMargin.left = leftMargin;
                ownMargin.right = rightMargin;
            }
            minWidth = Mathf.Max(minWidth, contentMinWidth + leftPad + rightPad);
            if (maxWidth == 0)
            {
                stretchWidth += stretchUnitsX + (style.stretchWidth ? 1 : 0);
                maxWidth = contentMaxWidth + leftPad + rightPad;
            }
            else
                stretchWidth = 0;
            maxWidth = Mathf.Max(maxWidth, minWidth);
            if (style.fixedWidth != 0)
            {
                minWidth = maxWidth = style.fixedWidth;
                stretchWidth = 0;
            }
        }

        internal override void MeasureHeight()
        {
            RectOffset padding = style.padding;
            if (entries.Count == 0)
            {
                minHeight = maxHeight = padding.top + padding.bottom;
                return;
            }
            contentMinHeight = contentMaxHeight = 0;
            stretchUnitsY = 0;
            int topMargin = 0, bottomMargin = 0;
            if (isVertical)
            {
                int gap = 0;
                bool first = true;
                for (int i = 0; i < entries.Count; i++)
                {
                    GUILayoutElement child = entries[i];
                    child.MeasureHeight();
                    RectOffset m = child.layoutMargin;
                    if (IsSpace(child))
                    {
                        contentMinHeight += child.minHeight;
                        contentMaxHeight += child.maxHeight;
                    }
                    else
                    {
                        if (first)
                        {
                            gap = 0;
                            first = false;
                        }
                        else
                            gap = Mathf.Max(gap, m.top);
                        contentMinHeight += child.minHeight + spacing + gap;
                        contentMaxHeight += child.maxHeight + spacing + gap;
                        gap = m.bottom;
                    }
                    stretchUnitsY += child.stretchHeight;
                }
                contentMinHeight -= spacing;
                contentMaxHeight -= spacing;
                topMargin = entries[0].layoutMargin.top;
                bottomMargin = first ? 0 : gap;
            }
            else
            {
                // Across a row the heights are taken without the margins.
                bool first = true;
                for (int i = 0; i < entries.Count; i++)
                {
                    GUILayoutElement child = entries[i];
                    child.MeasureHeight();
                    RectOffset m = child.layoutMargin;
                    if (!IsSpace(child))
                    {
                        if (first)
                        {
                            topMargin = m.top;
                            bottomMargin = m.bottom;
                            first = false;
                        }
                        else
                        {
                            topMargin = Mathf.Min(m.top, topMargin);
                            bottomMargin = Mathf.Min(m.bottom, bottomMargin);
                        }
                        contentMinHeight = Mathf.Max(child.minHeight, contentMinHeight);
                        contentMaxHeight = Mathf.Max(child.maxHeight, contentMaxHeight);
                    }
                    stretchUnitsY += child.stretchHeight;
                }
            }

            float topPad = 0, bottomPad = 0;
            if (style != GUIStyle.none || widthConstraintGiven)
            {
                topPad = Mathf.Max(padding.top, topMargin);
                bottomPad = Mathf.Max(padding.bottom, bottomMargin);
            }
            else
            {
                ownMargin.top = topMargin;
                ownMargin.bottom = bottomMargin;
            }
            minHeight = Mathf.Max(minHeight, contentMinHeight + topPad + bottomPad);
            if (maxHeight == 0)
            {
                stretchHeight += stretchUnitsY + (style.stretchHeight ? 1 : 0);
                maxHeight = contentMaxHeight + topPad + bottomPad;
            }
            else
                stretchHeight = 0;
            maxHeight = Mathf.Max(maxHeight, minHeight);
            if (style.fixedHeight != 0)
            {
                minHeight = maxHeight = style.fixedHeight;
                stretchHeight = 0;
            }
        }

        internal override void PlaceHorizontally(float x, float width)
        {
            base.PlaceHorizontally(x, width);
            if (resetPosition)
                x = 0;
            RectOffset padding = style.padding;
            if (isVertical)
            {
                if (style != GUIStyle.none)
                {
                    for (int i = 0; i < entries.Count; i++)
                    {
                        GUILayoutElement child = entries[i];
                        RectOffset m = child.layoutMargin;
                        float left = Mathf.Max(m.left, padding.left);
                        float childX = x + left;
                        float childWidth = width - Mathf.Max(m.right, padding.right) - left;
                        PlaceAcross(child, childX, childWidth, true);
                    }
                }
                else
                {
                    RectOffset own = layoutMargin;
                    float baseX = x - own.left;
                    float baseWidth = width + own.left + own.right;
                    for (int i = 0; i < entries.Count; i++)
                    {
                        GUILayoutElement child = entries[i];
                        RectOffset m = child.layoutMargin;
                        PlaceAcross(child, baseX + m.left, baseWidth - (m.left + m.right), true);
                    }
                }
                return;
            }

            if (style != GUIStyle.none)
            {
                float leftPad = padding.left, rightPad = padding.right;
                if (entries.Count != 0)
                {
                    leftPad = Mathf.Max(leftPad, entries[0].layoutMargin.left);
                    rightPad = Mathf.Max(rightPad, entries[entries.Count - 1].layoutMargin.right);
                }
                x += leftPad;
                width -= leftPad + rightPad;
            }
            float available = width - spacing * (entries.Count - 1);
            float t = 0;
            if (contentMinWidth != contentMaxWidth)
                t = Mathf.Clamp((available - contentMinWidth) / (contentMaxWidth - contentMinWidth), 0, 1);
            float extraPerUnit = 0;
            if (available > contentMaxWidth && stretchUnitsX > 0)
                extraPerUnit = (available - contentMaxWidth) / stretchUnitsX;
            int gap = 0;
            bool first = true;
            for (int i = 0; i < entries.Count; i++)
            {
                GUILayoutElement child = entries[i];
                float w = Mathf.Lerp(child.minWidth, child.maxWidth, t) + extraPerUnit * child.stretchWidth;
                if (!IsSpace(child))
                {
                    RectOffset m = child.layoutMargin;
                    int lead = m.left;
                    if (first)
                    {
                        lead = 0;
                        first = false;
                    }
                    x += Mathf.Max(gap, lead);
                    gap = m.right;
                }
                // Rounded where handed on, not where kept: the error does
                // not add up along the row.
                child.PlaceHorizontally(Mathf.Round(x), Mathf.Round(w));
                x += w + spacing;
            }
        }

        internal override void PlaceVertically(float y, float height)
        {
            base.PlaceVertically(y, height);
            if (entries.Count == 0)
                return;
            if (resetPosition)
                y = 0;
            RectOffset padding = style.padding;
            if (!isVertical)
            {
                if (style != GUIStyle.none)
                {
                    for (int i = 0; i < entries.Count; i++)
                    {
                        GUILayoutElement child = entries[i];
                        RectOffset m = child.layoutMargin;
                        float top = Mathf.Max(m.top, padding.top);
                        float childY = y + top;
                        float childHeight = height - Mathf.Max(m.bottom, padding.bottom) - top;
                        PlaceAcross(child, childY, childHeight, false);
                    }
                }
                else
                {
                    RectOffset own = layoutMargin;
                    float baseY = y - own.top;
                    float baseHeight = height + own.top + own.bottom;
                    for (int i = 0; i < entries.Count; i++)
                    {
                        GUILayoutElement child = entries[i];
                        RectOffset m = child.layoutMargin;
                        PlaceAcross(child, baseY + m.top, baseHeight - (m.top + m.bottom), false);
                    }
                }
                return;
            }

            if (style != GUIStyle.none)
            {
                float topPad = padding.top, bottomPad = padding.bottom;
                topPad = Mathf.Max(topPad, entries[0].layoutMargin.top);
                bottomPad = Mathf.Max(bottomPad, entries[entries.Count - 1].layoutMargin.bottom);
                y += topPad;
                height -= topPad + bottomPad;
            }
            float available = height - spacing * (entries.Count - 1);
            float t = 0;
            if (contentMinHeight != contentMaxHeight)
                t = Mathf.Clamp((available - contentMinHeight) / (contentMaxHeight - contentMinHeight), 0, 1);
            float extraPerUnit = 0;
            if (available > contentMaxHeight && stretchUnitsY > 0)
                extraPerUnit = (available - contentMaxHeight) / stretchUnitsY;
            int gap = 0;
            bool first = true;
            for (int i = 0; i < entries.Count; i++)
            {
                GUILayoutElement child = entries[i];
                float h = Mathf.Lerp(child.minHeight, child.maxHeight, t) + extraPerUnit * child.stretchHeight;
                if (!IsSpace(child))
                {
                    RectOffset m = child.layoutMargin;
                    int lead = m.top;
                    if (first)
                    {
                        lead = 0;
                        first = false;
                    }
                    y += Mathf.Max(gap, lead);
                    gap = m.bottom;
                }
                child.PlaceVertically(Mathf.Round(y), Mathf.Round(h));
                y += h + spacing;
            }
        }

        // A stretched child takes the whole span across the stack, any other
        // its own range of it.
        private static void PlaceAcross(GUILayoutElement child, float position, float size, bool horizontally)
        {
            if (horizontally)
            {
                if (child.stretchWidth != 0)
                    child.PlaceHorizontally(position, size);
                else
                    child.PlaceHorizontally(position, Mathf.Clamp(size, child.minWidth, child.maxWidth));
            }
            else
            {
                if (child.stretchHeight != 0)
                    child.PlaceVertically(position, size);
                else
                    child.PlaceVertically(position, Mathf.Clamp(size, child.minHeight, child.maxHeight));
            }
        }

        public override string ToString()
        {
            StringBuilder text = new StringBuilder();
            text.Append(base.ToString());
            text.Append(" content height ");
            text.Append(contentMinHeight.ToString(CultureInfo.InvariantCulture));
            text.Append(" {");
            text.Append(Environment.NewLine);
            debugIndent += 4;
            foreach (GUILayoutElement child in entries)
            {
                text.Append(child.ToString());
                text.Append(Environment.NewLine);
            }
            debugIndent -= 4;
            text.Append(Indentation());
            text.Append("}");
            return text.ToString();
        }
    }
}
