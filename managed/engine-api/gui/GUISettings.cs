using System;
using System.Runtime.CompilerServices;

namespace OrrexEngine
{
    // How text fields of a skin select text and show their cursor.
    [Serializable]
    public sealed partial class GUISettings
    {
        [SerializeField]
        private bool m_DoubleClickSelectsWord = true;
        [SerializeField]
        private bool m_TripleClickSelectsLine = true;
        [SerializeField]
        private Color m_CursorColor = Color.white;
        [SerializeField]
        private float m_CursorFlashSpeed = -1;
        [SerializeField]
        private Color m_SelectionColor = new Color(0.5f, 0.5f, 1, 1);

        public bool doubleClickSelectsWord
        {
            get { return m_DoubleClickSelectsWord; }
            set { m_DoubleClickSelectsWord = value; }
        }

        public bool tripleClickSelectsLine
        {
            get { return m_TripleClickSelectsLine; }
            set { m_TripleClickSelectsLine = value; }
        }

        public Color cursorColor
        {
            get { return m_CursorColor; }
            set { m_CursorColor = value; }
        }

        // [Units: seconds] the blink period; a negative (or NaN) value
        // stored means the platform's own.
        public float cursorFlashSpeed
        {
            get
            {
                if (m_CursorFlashSpeed >= 0)
                    return m_CursorFlashSpeed;
                return Internal_GetCursorFlashSpeed();
            }
            set { m_CursorFlashSpeed = value; }
        }

        public Color selectionColor
        {
            get { return m_SelectionColor; }
            set { m_SelectionColor = value; }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern float Internal_GetCursorFlashSpeed();
    }
}
