using System;

namespace OrrexEngine
{
    // The look of one state of a control: its background and text colour.
    // A style's own records push every change to the style's native twin;
    // records made elsewhere only hold values.
    [Serializable]
    public class GUIStyleState
    {
        [SerializeField]
        private Texture2D m_Background;
        [SerializeField]
        private Color m_TextColor = new Color(0, 0, 0, 1);
        [NonSerialized]
        internal GUIStyle m_Owner;

        public Texture2D background
        {
            get { return m_Background; }
            set
            {
                m_Background = value;
                UpdateOwner();
            }
        }

        public Color textColor
        {
            get { return m_TextColor; }
            set
            {
                m_TextColor = value;
                UpdateOwner();
            }
        }

        // The values only; the owner stays.
        public void CopyFrom(GUIStyleState other)
        {
            m_Background = other.m_Background;
            m_TextColor = other.m_TextColor;
            UpdateOwner();
        }

        private void UpdateOwner()
        {
            if (m_Owner != null)
                m_Owner.Apply();
        }
    }
}
