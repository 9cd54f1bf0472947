using System;

namespace OrrexEngine
{
    // What a slider keeps between events: where a drag started.
    internal class SliderState
    {
        public float dragStartPos;
        public float dragStartValue;
        public bool isDragging;

        public SliderState()
        {
        }
    }

    // The event logic of one slider or scrollbar for one call: thumb drags,
    // trough clicks (a jump, or paging with repeat while held) and drawing.
    internal struct SliderHandler
    {
        private readonly Rect position;
        private readonly float currentValue;
        private readonly float size;
        private readonly float start;
        private readonly float end;
        private readonly GUIStyle slider;
        private readonly GUIStyle thumb;
        private readonly bool horiz;
        private readonly int id;
        private bool m_HasThumbRect;
        private Rect m_CachedThumbRect;

        public SliderHandler(Rect position, float currentValue, float size, float start, float end, GUIStyle slider,
                             GUIStyle thumb, bool horiz, int id)
        {
            this.position = position;
            this.currentValue = currentValue;
            this.size = size;
            this.start = start;
            this.end = end;
            this.slider = slider;
            this.thumb = thumb;
            this.horiz = horiz;
            this.id = id;
            m_HasThumbRect = false;
            m_CachedThumbRect = new Rect();
        }

        public float Handle()
        {
            if (slider == null || thumb == null)
                return currentValue;
            switch (CurrentEvent().GetTypeForControl(id))
            {
            case EventType.MouseDown:
                return OnMouseDown();
            case EventType.MouseDrag:
                return OnMouseDrag();
            case EventType.MouseUp:
                return OnMouseUp();
            case EventType.Repaint:
                return OnRepaint();
            default:
                return currentValue;
            }
        }

        private float OnMouseDown()
        {
            if (!position.Contains(CurrentEvent().mousePosition) || IsEmptySlider())
                return currentValue;
            GUI.troughPressSide = 0;
            GUIUtility.hotControlID = id;
            CurrentEvent().Use();
            if (ThumbSelectionRect().Contains(CurrentEvent().mousePosition))
            {
                StartDraggingWithValue(ClampedCurrentValue());
                return currentValue;
            }
            GUI.changed = true;
            if (SupportsPageMovements())
            {
                State().isDragging = false;
                GUI.nextRepeatStepTime = SystemClock.now.AddMilliseconds(250);
                GUI.troughPressSide = CurrentScrollTroughSide();
                return PageMovementValue();
            }
            float value = ValueForCurrentMousePosition();
            StartDraggingWithValue(value);
            return Clamp(value);
        }

        private float OnMouseDrag()
        {
            if (GUIUtility.hotControlID != id)
                return currentValue;
            SliderState state = State();
            if (!state.isDragging)
                return currentValue;
            GUI.changed = true;
            CurrentEvent().Use();
            float delta = MousePosition() - state.dragStartPos;
            return Clamp(state.dragStartValue + delta / ValuesPerPixel());
        }

        private float OnMouseUp()
        {
            if (GUIUtility.hotControlID == id)
            {
                CurrentEvent().Use();
                GUIUtility.hotControlID = 0;
            }
            return currentValue;
        }

        private float OnRepaint()
        {
            slider.Draw(position, GUIControlContent.none, id);
            thumb.Draw(ThumbRect(), GUIControlContent.none, id);
            if (GUIUtility.hotControlID != id || !position.Contains(CurrentEvent().mousePosition) || IsEmptySlider())
                return currentValue;
            if (ThumbRect().Contains(CurrentEvent().mousePosition))
            {
                if (GUI.troughPressSide != 0)
                    GUIUtility.hotControlID = 0;
                return currentValue;
            }
            GUI.InternalRepaintEditorWindow();
            DateTime now = SystemClock.now;
            if (now < GUI.nextRepeatStepTime || CurrentScrollTroughSide() != GUI.troughPressSide)
                return currentValue;
            GUI.nextRepeatStepTime = now.AddMilliseconds(30);
            if (SupportsPageMovements())
            {
                State().isDragging = false;
                GUI.changed = true;
                return PageMovementValue();
            }
            return ClampedCurrentValue();
        }

        private static Event CurrentEvent()
        {
            return Event.current;
        }

        private float MousePosition()
        {
            Vector2 mouse = CurrentEvent().mousePosition;
            return horiz ? mouse.x - position.x : mouse.y - position.y;
        }

        private float ThumbSize()
        {
            if (horiz)
                return thumb.fixedWidth != 0 ? thumb.fixedWidth : thumb.padding.horizontal;
            return thumb.fixedHeight != 0 ? thumb.fixedHeight : thumb.padding.vertical;
        }

        // An empty range has no pixels per value: its thumb sits at the
        // start of the trough instead of at a position that is not a number.
        private float ValuesPerPixel()
        {
            if (IsEmptySlider())
                return 0;
            if (horiz)
                return (position.width - slider.padding.horizontal - ThumbSize()) / (end - start);
            return (position.height - slider.padding.vertical - ThumbSize()) / (end - start);
        }

        private float MinValue()
        {
            return Mathf.Min(start, end);
        }

        private float MaxValue()
        {
            return Mathf.Max(start, end) - size;
        }

        private float Clamp(float value)
        {
            return Mathf.Clamp(value, MinValue(), MaxValue());
        }

        private float ClampedCurrentValue()
        {
            return Clamp(currentValue);
        }

        private bool IsEmptySlider()
        {
            return start == end;
        }

        private bool SupportsPageMovements()
        {
            return size != 0 && GUI.usePageScrollbars;
        }

        private Rect ThumbRect()
        {
            if (!m_HasThumbRect)
            {
                m_CachedThumbRect = horiz ? HorizontalThumbRect() : VerticalThumbRect();
                m_HasThumbRect = true;
            }
            return m_CachedThumbRect;
        }

        private Rect HorizontalThumbRect()
        {
            RectOffset p = slider.padding;
            float v = ValuesPerPixel();
            if (start < end)
                return new Rect((ClampedCurrentValue() - start) * v + position.x + p.left, position.y + p.top,
                                size * v + ThumbSize(), position.height - (p.top + p.bottom));
            return new Rect((ClampedCurrentValue() + size - start) * v + position.x + p.left, position.y,
                            size * -v + ThumbSize(), position.height);
        }

        private Rect VerticalThumbRect()
        {
            RectOffset p = slider.padding;
            float v = ValuesPerPixel();
            if (start < end)
                return new Rect(position.x + p.left, (ClampedCurrentValue() - start) * v + position.y + p.top,
                                position.width - (p.left + p.right), size * v + ThumbSize());
            return new Rect(position.x + p.left, (ClampedCurrentValue() + size - start) * v + position.y + p.top,
                            position.width - (p.left + p.right), size * -v + ThumbSize());
        }

        // The thumb, grown about its centre to at least 12 by 12 pixels, so
        // that a thin thumb can still be grabbed.
        private Rect ThumbSelectionRect()
        {
            Rect r = ThumbRect();
            const float kMinimum = 12;
            if (r.width < kMinimum)
            {
                r.x -= (kMinimum - r.width) / 2;
                r.width = kMinimum;
            }
            if (r.height < kMinimum)
            {
                r.y -= (kMinimum - r.height) / 2;
                r.height = kMinimum;
            }
            return r;
        }

        private int CurrentScrollTroughSide()
        {
            Vector2 mouse = CurrentEvent().mousePosition;
            Rect r = ThumbRect();
            float along = horiz ? mouse.x : mouse.y;
            float thumbStart = horiz ? r.x : r.y;
            return along > thumbStart ? 1 : -1;
        }

        private float PageUpMovementBound()
        {
            Rect r = ThumbRect();
            return horiz ? r.xMax - position.x : r.yMax - position.y;
        }

        private float PageMovementValue()
        {
            int sign = start > end ? -1 : 1;
            float value = MousePosition() > PageUpMovementBound() ? currentValue + size * sign * 0.9f
                                                                  : currentValue - size * sign * 0.9f;
            return Clamp(value);
        }

        private float ValueForCurrentMousePosition()
        {
            Rect r = ThumbRect();
            float half = horiz ? r.width * 0.5f : r.height * 0.5f;
            return (MousePosition() - half) / ValuesPerPixel() + start - size * 0.5f;
        }

        private void StartDraggingWithValue(float value)
        {
            SliderState state = State();
            state.dragStartPos = MousePosition();
            state.dragStartValue = value;
            state.isDragging = true;
        }

        private SliderState State()
        {
            return (SliderState)GUIUtility.StateObjectFor(typeof(SliderState), id);
        }
    }
}
