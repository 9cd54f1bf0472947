using System;
using OrrexEngine;
using OrrexTweens;
using Object = OrrexEngine.Object;

namespace OrrexGuiKit
{
    // A list of items laid one after another downward from the list's
    // origin, along its local y, each by its length, and seen through a
    // viewport of viewLength from the origin down. The items become the
    // list's children. The offset into the list is the scroll: its position
    // is the offset over (total length - viewLength), from 0 at the start to
    // 1 at the end, and always 0 for a list shorter than its viewport.
    // Items wholly outside the viewport are hidden: the list switches off
    // those of their renderers that were on, and the driver looks through
    // their colliders. What lies outside the viewport of the others is cut
    // off (RendererCut), at the end of each frame in which the list was laid
    // out or something was cut, and touches there go through them. The list
    // never switches an item's collider.
    //
    // A list is a control: the touches on its collider, and every record of
    // its items' controls, reach its delegates (its own use stays its
    // own). A drag of such a press scrolls the list with the finger, and
    // when the finger leaves it still moving the list goes on at the
    // finger's speed and slows down, as a phone's list does, until it stops
    // or reaches an end; a press stops a running ScrollToItem or that glide.
    // With its collider off, the list and its items take no touches.
    public class GuiScrollList : GuiControl
    {
        // [Units: the list's local units] The viewport's extent along the list.
        public float viewLength;
        // Kept for the list's owner; the list never reads it.
        public Object content;

        private GuiListItem[] m_Items = new GuiListItem[0];
        private float m_Offset;
        private float m_Total;

        // The running ScrollToItem.
        private bool m_Scrolling;
        private float m_ScrollFrom;
        private float m_ScrollTo;
        private double m_ScrollSeconds;
        private double m_ScrollElapsed;
        private int m_ScrollStartFrame;

        private bool m_OwnDelegate;
        private bool m_LayoutDue;
        // The press whose drag scrolls the list.
        private int m_DragTouch;
        private bool m_Dragging;
        private float m_DragStartY;
        private float m_DragStartOffset;
        // The drag's last points along the list and their game times, oldest
        // first, for the finger's speed when it lifts.
        private readonly float[] m_TrackY = new float[TrackLength];
        private readonly float[] m_TrackTime = new float[TrackLength];
        private int m_Tracked;

        // The glide after a drag. [Units: the list's units a second]
        private bool m_Gliding;
        private float m_GlideSpeed;
        private int m_GlideStartFrame;

        // Cut the items to the viewport at the end of the frame.
        private bool m_CutDue;
        private bool m_Cutting;

        private const int TrackLength = 8;
        // [Units: s] The finger's speed is taken over its last moves within
        // this time; held still longer than HoldTime before it lifts, it
        // leaves the list where it is.
        private const float SpeedWindow = 0.1f;
        private const float HoldTime = 0.12f;
        // [Units: 1/s] The glide's speed falls by e^(-Deceleration t): a
        // phone's normal deceleration, 0.998 a millisecond.
        private const float Deceleration = 2.002f;
        // [Units: the list's units a second] Slower than this, the glide stops.
        private const float StopSpeed = 5f;

        // The items in list order; the list's own array, to read only.
        public GuiListItem[] items
        {
            get { return m_Items; }
        }

        // Setting it stops a running ScrollToItem and lays the list out.
        // Refused: NaN (ArgumentException), with nothing changed.
        public float scrollPosition
        {
            get
            {
                float range = m_Total - viewLength;
                return range > 0f ? Mathf.Clamp01(m_Offset / range) : 0f;
            }
            set
            {
                if (float.IsNaN(value))
                    throw new ArgumentException("the scroll position is NaN", "value");
                m_Scrolling = false;
                m_Gliding = false;
                m_Offset = Mathf.Clamp01(value) * Math.Max(0f, m_Total - viewLength);
                Layout();
            }
        }

        // At that position: -1, or any index outside 0 to the item count,
        // appends. An item already in this list moves; one in another list
        // leaves that one first. Refused: null (ArgumentNullException).
        public void InsertItem(GuiListItem item, int index)
        {
            if (item == null)
                throw new ArgumentNullException("item");
            if (item.list != null)
                item.list.Drop(item, false, true);
            int count = m_Items.Length;
            int at = index < 0 || index > count ? count : index;
            GuiListItem[] grown = new GuiListItem[count + 1];
            Array.Copy(m_Items, 0, grown, 0, at);
            Array.Copy(m_Items, at, grown, at + 1, count - at);
            grown[at] = item;
            m_Items = grown;
            item.Join(this, at);
            for (int i = at + 1; i < grown.Length; ++i)
                grown[i].Renumber(i);
            if (!(item.length > 0f))
                item.length = LengthFromCollider(item);
            Layout();
        }

        // Out of the list, which closes up. With destroy, the item's object
        // is destroyed at the end of the frame; without, the item is shown
        // again, goes back under the parent it had before it was inserted
        // and is no longer laid out. An item not in this list is left as it
        // is, with a warning. Refused: null (ArgumentNullException).
        public void RemoveItem(GuiListItem item, bool destroy)
        {
            if (item == null)
                throw new ArgumentNullException("item");
            if (item.list != this)
            {
                Debug.LogWarning("GuiScrollList on \"" + name + "\": \"" + item.name + "\" is not in the list", this);
                return;
            }
            Drop(item, destroy, true);
            if (destroy)
                Object.Destroy(item.gameObject);
        }

        // Scrolls until the item's start is at the viewport's start, or the
        // list's end is at the viewport's end if that comes first, easing out
        // over that many seconds of game time from the next frame on (at
        // once for 0). An item not in this list leaves the scroll as it is,
        // with a warning. Refused: null (ArgumentNullException), seconds
        // that are negative or not finite (ArgumentException).
        public void ScrollToItem(GuiListItem item, float seconds)
        {
            if (item == null)
                throw new ArgumentNullException("item");
            if (!(seconds >= 0f) || float.IsInfinity(seconds))
                throw new ArgumentException("seconds must be finite and not negative", "seconds");
            if (item.list != this)
            {
                Debug.LogWarning("GuiScrollList on \"" + name + "\": \"" + item.name + "\" is not in the list", this);
                return;
            }
            float target = Math.Min(StartOf(item.index), Math.Max(0f, m_Total - viewLength));
            m_Dragging = false;
            m_Gliding = false;
            if (seconds == 0f)
            {
                m_Scrolling = false;
                m_Offset = target;
                Layout();
                return;
            }
            m_Scrolling = true;
            m_ScrollFrom = m_Offset;
            m_ScrollTo = target;
            m_ScrollSeconds = seconds;
            m_ScrollElapsed = 0.0;
            m_ScrollStartFrame = Time.frameCount;
        }

        internal bool takesTouches
        {
            get
            {
                Collider gate = collider;
                return live && gate != null && gate.enabled;
            }
        }

        // Whether a world point lies in the viewport: between the list's
        // origin and viewLength down its local y, across the whole list.
        internal bool InView(Vector3 point)
        {
            float y = transform.InverseTransformPoint(point).y;
            return y <= 0f && y >= -viewLength;
        }

        // Places every item by the current offset (kept within the list's
        // range) and hides the ones outside the viewport; the others are cut
        // to it at the end of the frame.
        internal void Layout()
        {
            m_LayoutDue = false;
            m_CutDue = true;
            float total = 0f;
            for (int i = 0; i < m_Items.Length; ++i)
                total += SpanOf(m_Items[i]);
            m_Total = total;
            m_Offset = Mathf.Clamp(m_Offset, 0f, Math.Max(0f, total - viewLength));
            float start = -m_Offset;
            for (int i = 0; i < m_Items.Length; ++i)
            {
                GuiListItem item = m_Items[i];
                float length = SpanOf(item);
                Transform placed = item.placed;
                Vector3 at = placed.localPosition;
                at.y = -(start + length * 0.5f);
                placed.localPosition = at;
                item.SetHidden(!(start < viewLength && start + length > 0f));
                start += length;
            }
        }

        // An item destroyed while listed leaves the list; the rest close up
        // at the next update, as the list may be going too.
        internal void Forget(GuiListItem item)
        {
            Drop(item, true, false);
            m_LayoutDue = true;
        }

        // A record of one of the items' controls, for the list's delegates.
        internal void HearItem(GuiInput input)
        {
            RunHandlers(input);
        }

        protected override void OnEnable()
        {
            base.OnEnable();
            AddOwnDelegate();
        }

        void Update()
        {
            if (m_LayoutDue && !m_Scrolling)
                Layout();
            if (m_Gliding && m_GlideStartFrame != Time.frameCount)
                Glide(Time.deltaTime);
            if (!m_Scrolling || m_ScrollStartFrame == Time.frameCount)
                return;
            m_ScrollElapsed += Time.deltaTime;
            if (m_ScrollElapsed >= m_ScrollSeconds)
            {
                m_Scrolling = false;
                m_Offset = m_ScrollTo;
            }
            else
            {
                float eased = EaseCurves.Evaluate(Ease.QuadOut, (float)(m_ScrollElapsed / m_ScrollSeconds));
                m_Offset = m_ScrollFrom + (m_ScrollTo - m_ScrollFrom) * eased;
            }
            Layout();
        }

        // After every script of the frame has moved the items, what lies
        // outside the viewport is cut off; a cut item is cut again each
        // frame, as its sprites may change.
        void LateUpdate()
        {
            if (!m_CutDue && !m_Cutting)
                return;
            m_CutDue = false;
            m_Cutting = false;
            Matrix4x4 toList = transform.worldToLocalMatrix;
            for (int i = 0; i < m_Items.Length; ++i)
            {
                if (m_Items[i] != null)
                    m_Cutting |= m_Items[i].Cut(toList, -viewLength, 0f);
            }
        }

        // One frame of the glide: the distance the slowing speed covers in
        // that time, then the slower speed; it ends at either end of the
        // list or when it has all but stopped.
        private void Glide(float seconds)
        {
            float kept = Mathf.Exp(-Deceleration * seconds);
            m_Offset += m_GlideSpeed * (1f - kept) / Deceleration;
            m_GlideSpeed *= kept;
            float range = Math.Max(0f, m_Total - viewLength);
            if (m_Offset <= 0f || m_Offset >= range || Math.Abs(m_GlideSpeed) < StopSpeed)
                m_Gliding = false;
            Layout();
        }

        // The list follows its own presses as it follows its items'.
        private void AddOwnDelegate()
        {
            if (m_OwnDelegate)
                return;
            m_OwnDelegate = true;
            AddInputDelegate(Follow);
        }

        private void Follow(GuiInput input)
        {
            float y;
            switch (input.code)
            {
                case GuiInputCode.Press:
                    m_Scrolling = false;
                    m_Gliding = false;
                    m_Dragging = PointAlong(input.position, out m_DragStartY);
                    m_DragTouch = input.touchId;
                    m_DragStartOffset = m_Offset;
                    m_Tracked = 0;
                    Track(m_DragStartY);
                    break;
                case GuiInputCode.Move:
                    if (!m_Dragging || input.touchId != m_DragTouch || !PointAlong(input.position, out y))
                        break;
                    m_Scrolling = false;
                    // The content follows the finger: up the screen is on down the list.
                    m_Offset = m_DragStartOffset + (y - m_DragStartY);
                    Track(y);
                    Layout();
                    break;
                case GuiInputCode.MoveOff:
                    break;
                case GuiInputCode.Release:
                case GuiInputCode.ReleaseOff:
                    if (input.touchId != m_DragTouch)
                        break;
                    if (m_Dragging)
                        GlideOn();
                    m_Dragging = false;
                    break;
                default:
                    if (input.touchId == m_DragTouch)
                        m_Dragging = false;
                    break;
            }
        }

        private void Track(float y)
        {
            if (m_Tracked == TrackLength)
            {
                Array.Copy(m_TrackY, 1, m_TrackY, 0, TrackLength - 1);
                Array.Copy(m_TrackTime, 1, m_TrackTime, 0, TrackLength - 1);
                --m_Tracked;
            }
            m_TrackY[m_Tracked] = y;
            m_TrackTime[m_Tracked] = Time.time;
            ++m_Tracked;
        }

        // The finger lifts: a finger still moving sets the list gliding at
        // its speed over its last moves, from the next frame on.
        private void GlideOn()
        {
            int last = m_Tracked - 1;
            if (last < 1 || Time.time - m_TrackTime[last] > HoldTime)
                return;
            int first = last - 1;
            while (first > 0 && m_TrackTime[last] - m_TrackTime[first - 1] <= SpeedWindow)
                --first;
            float seconds = m_TrackTime[last] - m_TrackTime[first];
            if (!(seconds > 0f))
                return;
            float speed = (m_TrackY[last] - m_TrackY[first]) / seconds;
            if (!(Math.Abs(speed) >= StopSpeed) || float.IsInfinity(speed))
                return;
            m_GlideSpeed = speed;
            m_Gliding = true;
            m_GlideStartFrame = Time.frameCount;
        }

        private bool PointAlong(Vector3 screenPoint, out float y)
        {
            Vector3 point;
            bool found = PointIn(transform, screenPoint, out point);
            y = point.y;
            return found;
        }

        private float StartOf(int index)
        {
            float start = 0f;
            for (int i = 0; i < index; ++i)
                start += SpanOf(m_Items[i]);
            return start;
        }

        // A length that is negative or not finite takes no room.
        private static float SpanOf(GuiListItem item)
        {
            float length = item.length;
            return length > 0f && length < float.PositiveInfinity ? length : 0f;
        }

        private void Drop(GuiListItem item, bool destroy, bool layout)
        {
            int at = item.index;
            GuiListItem[] shrunk = new GuiListItem[m_Items.Length - 1];
            Array.Copy(m_Items, 0, shrunk, 0, at);
            Array.Copy(m_Items, at + 1, shrunk, at, m_Items.Length - at - 1);
            m_Items = shrunk;
            for (int i = at; i < shrunk.Length; ++i)
                shrunk[i].Renumber(i);
            item.Leave(!destroy);
            if (layout)
                Layout();
        }

        // The collider's world height in the list's units.
        private float LengthFromCollider(GuiListItem item)
        {
            Collider shape = item.collider;
            if (shape == null)
                return 0f;
            float scale = transform.lossyScale.y;
            return scale != 0f ? shape.bounds.size.y / Math.Abs(scale) : 0f;
        }
    }
}
