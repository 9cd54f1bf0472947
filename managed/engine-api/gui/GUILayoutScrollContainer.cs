namespace OrrexEngine
{
    // The container of a laid-out scroll view: it may be smaller than its
    // content, which then keeps its full size and gets a bar. Unless given a
    // size it asks its parent for at most 32 pixels, so a view does not
    // push its neighbours out.
    internal sealed class GUILayoutScrollContainer : GUILayoutContainer
    {
        private const float kSmallestView = 32;

        internal GUIStyle horizontalBarStyle;
        internal GUIStyle verticalBarStyle;
        internal float fullMinWidth;
        internal float fullMaxWidth;
        internal float fullMinHeight;
        internal float fullMaxHeight;
        internal float viewWidth;
        internal float viewHeight;
        internal bool canScrollHorizontally = true;
        internal bool canScrollVertically = true;
        internal bool showHorizontalBar;
        internal bool showVerticalBar;

        public GUILayoutScrollContainer()
        {
        }

        internal override void MeasureWidth()
        {
            float givenMin = minWidth, givenMax = maxWidth;
            if (canScrollHorizontally)
                minWidth = maxWidth = 0;
            base.MeasureWidth();
            fullMinWidth = minWidth;
            fullMaxWidth = maxWidth;
            if (!canScrollHorizontally)
                return;
            if (minWidth > kSmallestView)
                minWidth = kSmallestView;
            if (givenMin != 0)
                minWidth = givenMin;
            if (givenMax != 0)
            {
                maxWidth = givenMax;
                stretchWidth = 0;
            }
        }

        internal override void PlaceHorizontally(float x, float width)
        {
            float w = width;
            if (showVerticalBar)
                w -= verticalBarStyle.fixedWidth + verticalBarStyle.margin.left;
            if (canScrollHorizontally && w < fullMinWidth)
            {
                showHorizontalBar = true;
                minWidth = fullMinWidth;
                maxWidth = fullMaxWidth;
                base.PlaceHorizontally(x, fullMinWidth);
                rect.width = width;
                viewWidth = fullMinWidth;
                return;
            }
            showHorizontalBar = false;
            if (canScrollHorizontally)
            {
                minWidth = fullMinWidth;
                maxWidth = fullMaxWidth;
            }
            base.PlaceHorizontally(x, w);
            rect.width = width;
            viewWidth = w;
        }

        internal override void MeasureHeight()
        {
            float givenMin = minHeight, givenMax = maxHeight;
            if (canScrollVertically)
                minHeight = maxHeight = 0;
            base.MeasureHeight();
            fullMinHeight = minHeight;
            fullMaxHeight = maxHeight;
            if (showHorizontalBar)
            {
                float bar = horizontalBarStyle.fixedHeight + horizontalBarStyle.margin.top;
                minHeight += bar;
                maxHeight += bar;
            }
            if (!canScrollVertically)
                return;
            if (minHeight > kSmallestView)
                minHeight = kSmallestView;
            if (givenMin != 0)
                minHeight = givenMin;
            if (givenMax != 0)
            {
                maxHeight = givenMax;
                stretchHeight = 0;
            }
        }

        internal override void PlaceVertically(float y, float height)
        {
            float h = height;
            if (showHorizontalBar)
                h -= horizontalBarStyle.fixedHeight + horizontalBarStyle.margin.top;
            if (canScrollVertically && h < fullMinHeight)
            {
                // A vertical bar takes width from the content: place it again.
                if (!showHorizontalBar && !showVerticalBar)
                {
                    viewWidth = rect.width - verticalBarStyle.fixedWidth - verticalBarStyle.margin.left;
                    if (viewWidth < fullMinWidth)
                        viewWidth = fullMinWidth;
                    float keptWidth = rect.width;
                    PlaceHorizontally(rect.x, viewWidth);
                    MeasureHeight();
                    rect.width = keptWidth;
                }
                float keptMin = minHeight, keptMax = maxHeight;
                minHeight = fullMinHeight;
                maxHeight = fullMaxHeight;
                base.PlaceVertically(y, fullMinHeight);
                minHeight = keptMin;
                maxHeight = keptMax;
                rect.height = height;
                viewHeight = fullMinHeight;
                return;
            }
            if (canScrollVertically)
            {
                minHeight = fullMinHeight;
                maxHeight = fullMaxHeight;
            }
            base.PlaceVertically(y, h);
            rect.height = height;
            viewHeight = h;
        }
    }
}
