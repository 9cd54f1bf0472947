using System;
using OrrexEngine;

namespace OrrexGuiKit
{
    // A control on a slider's track, whose knob moves along its local x from
    // minX (value 0) to maxX (value 1). A press on the track grabs the knob
    // where it is, and the drag moves it with the finger, clamped to its
    // range; when the press ends in any way, the knob snaps to the nearest
    // of stepCount evenly spaced positions, when stepCount is above 1.
    public class GuiSlider : GuiControl
    {
        public GameObject knob;
        // [Units: the knob's parent's local units]
        public float minX;
        public float maxX = 1f;
        // The positions the knob snaps to, both ends included; none below 2.
        public int stepCount;
        // The number of intervals the knob moves over, kept for the
        // slider's owner; the snapping follows stepCount.
        public int knobRange;

        private float m_Value;
        private bool m_OwnDelegate;
        private bool m_Dragging;
        private int m_DragTouch;
        private float m_Grab;

        // From 0 to 1, clamped; setting it places the knob at once, without
        // snapping. Refused: NaN (ArgumentException), the knob left as it is.
        public float value
        {
            get { return m_Value; }
            set
            {
                if (float.IsNaN(value))
                    throw new ArgumentException("the slider value is NaN", "value");
                m_Value = Mathf.Clamp01(value);
                PlaceKnob();
            }
        }

        void Awake()
        {
            if (knob != null && maxX != minX)
                m_Value = Mathf.Clamp01((knob.transform.localPosition.x - minX) / (maxX - minX));
        }

        protected override void OnEnable()
        {
            base.OnEnable();
            if (m_OwnDelegate)
                return;
            m_OwnDelegate = true;
            AddInputDelegate(Follow);
        }

        private void Follow(GuiInput input)
        {
            float x = 0f;
            switch (input.code)
            {
                case GuiInputCode.Press:
                    m_Dragging = knob != null && FingerX(input.position, out x);
                    m_DragTouch = input.touchId;
                    if (m_Dragging)
                        m_Grab = knob.transform.localPosition.x - x;
                    break;
                case GuiInputCode.Move:
                    if (!m_Dragging || input.touchId != m_DragTouch || knob == null || !FingerX(input.position, out x))
                        break;
                    float to = Mathf.Clamp(x + m_Grab, Math.Min(minX, maxX), Math.Max(minX, maxX));
                    m_Value = maxX != minX ? Mathf.Clamp01((to - minX) / (maxX - minX)) : 0f;
                    LocalX.Set(knob, to);
                    break;
                case GuiInputCode.MoveOff:
                    break;
                default:
                    if (!m_Dragging || input.touchId != m_DragTouch)
                        break;
                    m_Dragging = false;
                    if (stepCount > 1)
                    {
                        int last = stepCount - 1;
                        m_Value = (float)Math.Round(m_Value * last, MidpointRounding.AwayFromZero) / last;
                        PlaceKnob();
                    }
                    break;
            }
        }

        private bool FingerX(Vector3 screenPoint, out float x)
        {
            Vector3 point;
            bool found = PointIn(knob.transform.parent, screenPoint, out point);
            x = point.x;
            return found;
        }

        private void PlaceKnob()
        {
            LocalX.Set(knob, minX + (maxX - minX) * m_Value);
        }
    }
}
