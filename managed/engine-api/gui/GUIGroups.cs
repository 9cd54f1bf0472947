namespace OrrexEngine
{
    // Groups and scroll views: each begin pushes one clip rectangle and each
    // end pops it; a scroll view adds its bars, the wheel and ScrollTo.
    public sealed partial class GUI
    {
        // Wheel units are this many pixels.
        private const float kScrollWheelStep = 20;

        public static void BeginGroup(Rect position)
        {
            BeginGroup(position, GUIControlContent.none, GUIStyle.none);
        }

        public static void BeginGroup(Rect position, string text)
        {
            BeginGroup(position, GUIControlContent.ForText(text), GUIStyle.none);
        }

        public static void BeginGroup(Rect position, Texture image)
        {
            BeginGroup(position, GUIControlContent.ForImage(image), GUIStyle.none);
        }

        public static void BeginGroup(Rect position, GUIControlContent content)
        {
            BeginGroup(position, content, GUIStyle.none);
        }

        public static void BeginGroup(Rect position, GUIStyle style)
        {
            BeginGroup(position, GUIControlContent.none, style);
        }

        public static void BeginGroup(Rect position, string text, GUIStyle style)
        {
            BeginGroup(position, GUIControlContent.ForText(text), style);
        }

        public static void BeginGroup(Rect position, Texture image, GUIStyle style)
        {
            BeginGroup(position, GUIControlContent.ForImage(image), style);
        }

        public static void BeginGroup(Rect position, GUIControlContent content, GUIStyle style)
        {
            GUIUtility.CheckInsideGUI();
            int id = GUIUtility.AllocateControlID(beginGroupHint, 2);
            if (content != GUIControlContent.none || style != GUIStyle.none)
            {
                Event current = Event.current;
                if (current.type == EventType.Repaint)
                    style.Draw(position, content, id);
                else if (position.Contains(current.mousePosition))
                    GUIUtility.mouseUsed = true;
            }
            GUIClip.Push(position);
        }

        public static void EndGroup()
        {
            GUIClip.Pop();
        }

        public static Vector2 BeginScrollView(Rect position, Vector2 scrollPosition, Rect viewRect)
        {
            GUISkin current = skin;
            return BeginScrollView(position, scrollPosition, viewRect, false, false, current.horizontalScrollbar,
                                   current.verticalScrollbar, current.scrollView);
        }

        public static Vector2 BeginScrollView(Rect position, Vector2 scrollPosition, Rect viewRect,
                                              bool alwaysShowHorizontal, bool alwaysShowVertical)
        {
            GUISkin current = skin;
            return BeginScrollView(position, scrollPosition, viewRect, alwaysShowHorizontal, alwaysShowVertical,
                                   current.horizontalScrollbar, current.verticalScrollbar, current.scrollView);
        }

        public static Vector2 BeginScrollView(Rect position, Vector2 scrollPosition, Rect viewRect,
                                              GUIStyle horizontalScrollbar, GUIStyle verticalScrollbar)
        {
            return BeginScrollView(position, scrollPosition, viewRect, false, false, horizontalScrollbar,
                                   verticalScrollbar, skin.scrollView);
        }

        public static Vector2 BeginScrollView(Rect position, Vector2 scrollPosition, Rect viewRect,
                                              bool alwaysShowHorizontal, bool alwaysShowVertical,
                                              GUIStyle horizontalScrollbar, GUIStyle verticalScrollbar)
        {
            return BeginScrollView(position, scrollPosition, viewRect, alwaysShowHorizontal, alwaysShowVertical,
                                   horizontalScrollbar, verticalScrollbar, null);
        }

        // The bars take the same IDs whether they show or not, so that the
        // IDs after the view do not depend on its content's size.
        public static Vector2 BeginScrollView(Rect position, Vector2 scrollPosition, Rect viewRect,
                                              bool alwaysShowHorizontal, bool alwaysShowVertical,
                                              GUIStyle horizontalScrollbar, GUIStyle verticalScrollbar,
                                              GUIStyle background)
        {
            GUIUtility.CheckInsideGUI();
            int id = GUIUtility.AllocateControlID(scrollViewHint, 2);
            GUIScrollViewState state = (GUIScrollViewState)GUIUtility.StateObjectFor(typeof(GUIScrollViewState), id);
            if (state.pendingScroll)
            {
                scrollPosition = state.scrollPosition;
                state.pendingScroll = false;
            }
            state.position = position;
            state.scrollPosition = scrollPosition;
            state.visibleRect = new Rect(viewRect.x, viewRect.y,
                                         position.width - verticalScrollbar.fixedWidth + verticalScrollbar.margin.left,
                                         position.height - horizontalScrollbar.fixedHeight +
                                             horizontalScrollbar.margin.top);
            scrollViewStates.Push(state);
            Rect clip = position;
            Event current = Event.current;
            EventType type = current.type;
            if (type == EventType.Layout)
            {
                GUIUtility.AllocateControlID(sliderHint, 2);
                GUIUtility.AllocateControlID(repeatButtonHint, 2);
                GUIUtility.AllocateControlID(repeatButtonHint, 2);
                GUIUtility.AllocateControlID(sliderHint, 2);
                GUIUtility.AllocateControlID(repeatButtonHint, 2);
                GUIUtility.AllocateControlID(repeatButtonHint, 2);
            }
            else if (type != EventType.Used)
            {
                bool needH = alwaysShowHorizontal;
                bool needV = alwaysShowVertical;
                if (needH || viewRect.width > clip.width)
                {
                    clip.height -= horizontalScrollbar.fixedHeight + horizontalScrollbar.margin.top;
                    needH = true;
                }
                if (needV || viewRect.height > clip.height)
                {
                    clip.width -= verticalScrollbar.fixedWidth + verticalScrollbar.margin.left;
                    needV = true;
                    if (!needH && viewRect.width > clip.width)
                    {
                        clip.height -= horizontalScrollbar.fixedHeight + horizontalScrollbar.margin.top;
                        needH = true;
                    }
                }
                if (type == EventType.Repaint && background != null && background != GUIStyle.none)
                    background.Draw(position, position.Contains(current.mousePosition), false, needH && needV, false);
                if (needH && horizontalScrollbar != GUIStyle.none)
                {
                    scrollPosition.x = HorizontalScrollbar(new Rect(position.x,
                                                                    position.y + position.height -
                                                                        horizontalScrollbar.fixedHeight,
                                                                    clip.width, horizontalScrollbar.fixedHeight),
                                                           scrollPosition.x, clip.width, 0, viewRect.width,
                                                           horizontalScrollbar);
                }
                else
                {
                    SkipScrollbarIDs();
                    scrollPosition.x = 0;
                }
                if (needV)
                {
                    scrollPosition.y = VerticalScrollbar(new Rect(clip.x + clip.width + verticalScrollbar.margin.left,
                                                                  clip.y, verticalScrollbar.fixedWidth, clip.height),
                                                         scrollPosition.y, clip.height, 0, viewRect.height,
                                                         verticalScrollbar);
                }
                else
                {
                    scrollPosition.y = 0;
                    SkipScrollbarIDs();
                }
            }
            GUIClip.Push(clip, new Vector2(Mathf.Round(-scrollPosition.x - viewRect.x),
                                           Mathf.Round(-scrollPosition.y - viewRect.y)));
            return scrollPosition;
        }

        // The IDs a hidden bar would have taken: its own and its buttons'.
        private static void SkipScrollbarIDs()
        {
            GUIUtility.AllocateControlID(sliderHint, 2);
            GUIUtility.AllocateControlID(repeatButtonHint, 2);
            GUIUtility.AllocateControlID(repeatButtonHint, 2);
        }

        public static void EndScrollView()
        {
            EndScrollView(true);
        }

        // The wheel's change reaches the script through the next begin.
        public static void EndScrollView(bool handleScrollWheel)
        {
            GUIScrollViewState state = (GUIScrollViewState)scrollViewStates.Peek();
            GUIUtility.CheckInsideGUI();
            GUIClip.Pop();
            scrollViewStates.Pop();
            Event current = Event.current;
            if (handleScrollWheel && current.type == EventType.ScrollWheel && state.position.Contains(current.mousePosition))
            {
                state.scrollPosition += current.delta * kScrollWheelStep;
                state.pendingScroll = true;
                current.Use();
            }
        }

        public static void ScrollTo(Rect position)
        {
            GUIScrollViewState state = TopScrollViewState();
            Rect unclipped = GUIClip.Unclip(position);
            state.ScrollTo(unclipped);
        }
    }
}
