using System;

namespace OrrexEngine
{
    // What one scroll view keeps between events: where it is, what part of
    // its content shows and where it scrolls to.
    internal sealed class GUIScrollViewState
    {
        // Each begin of the scroll view sets these.
#pragma warning disable 649
        internal Rect position;
        internal Rect visibleRect;
#pragma warning restore 649
        internal Vector2 scrollPosition;
        internal bool pendingScroll;
        internal bool hasScrollTarget;
        internal Rect scrollTarget;

        public GUIScrollViewState()
        {
        }

        // Scrolls the least that brings the rectangle into view; the next
        // begin of the scroll view takes the new position.
        internal void ScrollTo(Rect target)
        {
            hasScrollTarget = true;
            scrollTarget = target;
            Rect view = new Rect(visibleRect.x + scrollPosition.x, visibleRect.y + scrollPosition.y, visibleRect.width,
                                 visibleRect.height);
            Vector2 topLeft = new Vector2(target.x, target.y);
            Vector2 bottomRight = new Vector2(target.x + target.width, target.y + target.height);
            if (view.x + view.width < bottomRight.x)
                scrollPosition.x += bottomRight.x - (view.x + view.width);
            if (topLeft.x < view.x)
                scrollPosition.x -= view.x - topLeft.x;
            if (view.y + view.height < bottomRight.y)
                scrollPosition.y += bottomRight.y - (view.y + view.height);
            if (topLeft.y < view.y)
                scrollPosition.y -= view.y - topLeft.y;
            pendingScroll = true;
            hasScrollTarget = false;
        }
    }
}
