using System;

namespace OrrexEngine
{
    // Offsets from the four edges of a rectangle (a style's border, padding,
    // margin and overflow). A style's own records push every change to the
    // style's native twin. Nothing is clamped.
    [Serializable]
    public class RectOffset
    {
        [SerializeField]
        private int m_Left;
        [SerializeField]
        private int m_Right;
        [SerializeField]
        private int m_Top;
        [SerializeField]
        private int m_Bottom;
        [NonSerialized]
        internal GUIStyle m_Owner;

        public RectOffset()
        {
        }

        public RectOffset(int left, int right, int top, int bottom)
        {
            m_Left = left;
            m_Right = right;
            m_Top = top;
            m_Bottom = bottom;
        }

        public int left
        {
            get { return m_Left; }
            set
            {
                m_Left = value;
                UpdateOwner();
            }
        }

        public int right
        {
            get { return m_Right; }
            set
            {
                m_Right = value;
                UpdateOwner();
            }
        }

        public int top
        {
            get { return m_Top; }
            set
            {
                m_Top = value;
                UpdateOwner();
            }
        }

        public int bottom
        {
            get { return m_Bottom; }
            set
            {
                m_Bottom = value;
                UpdateOwner();
            }
        }

        public int horizontal
        {
            get { return m_Left + m_Right; }
        }

        public int vertical
        {
            get { return m_Top + m_Bottom; }
        }

        // The rectangle grown by the offsets.
        public Rect Add(Rect rect)
        {
            return new Rect(rect.x - m_Left, rect.y - m_Top, rect.width + m_Left + m_Right, rect.height + m_Top + m_Bottom);
        }

        // The rectangle shrunk by the offsets.
        public Rect Remove(Rect rect)
        {
            return new Rect(rect.x + m_Left, rect.y + m_Top, rect.width - m_Left - m_Right, rect.height - m_Top - m_Bottom);
        }

        // The values only; the owner stays.
        public void CopyFrom(RectOffset other)
        {
            m_Left = other.m_Left;
            m_Right = other.m_Right;
            m_Top = other.m_Top;
            m_Bottom = other.m_Bottom;
            UpdateOwner();
        }

        public override string ToString()
        {
            return String.Format("RectOffset (left {0}, right {1}, top {2}, bottom {3})", m_Left, m_Right, m_Top, m_Bottom);
        }

        private void UpdateOwner()
        {
            if (m_Owner != null)
                m_Owner.Apply();
        }
    }
}
