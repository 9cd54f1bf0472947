using System;
using System.Collections;
using System.Globalization;

namespace OrrexEngine
{
    // The styles of every built-in control, any number of named custom
    // styles, a font and the text settings. Look-ups fold names to lower
    // case; the slot keys are the slot names in lower case so each can be
    // found. A missing style gives the shared error style, never null.
    [Serializable]
    public sealed class GUISkin : ScriptableObject
    {
        [SerializeField]
        private Font m_Font;
        [SerializeField]
        private GUIStyle m_box;
        [SerializeField]
        private GUIStyle m_button;
        [SerializeField]
        private GUIStyle m_toggle;
        [SerializeField]
        private GUIStyle m_label;
        [SerializeField]
        private GUIStyle m_textField;
        [SerializeField]
        private GUIStyle m_textArea;
        [SerializeField]
        private GUIStyle m_window;
        [SerializeField]
        private GUIStyle m_horizontalSlider;
        [SerializeField]
        private GUIStyle m_horizontalSliderThumb;
        [SerializeField]
        private GUIStyle m_verticalSlider;
        [SerializeField]
        private GUIStyle m_verticalSliderThumb;
        [SerializeField]
        private GUIStyle m_horizontalScrollbar;
        [SerializeField]
        private GUIStyle m_horizontalScrollbarThumb;
        [SerializeField]
        private GUIStyle m_horizontalScrollbarLeftButton;
        [SerializeField]
        private GUIStyle m_horizontalScrollbarRightButton;
        [SerializeField]
        private GUIStyle m_verticalScrollbar;
        [SerializeField]
        private GUIStyle m_verticalScrollbarThumb;
        [SerializeField]
        private GUIStyle m_verticalScrollbarUpButton;
        [SerializeField]
        private GUIStyle m_verticalScrollbarDownButton;
        [SerializeField]
        private GUIStyle m_ScrollView;
        [SerializeField]
        internal GUIStyle[] m_CustomStyles;
        [SerializeField]
        private GUISettings m_Settings = new GUISettings();
        [NonSerialized]
        private Hashtable styles;

        internal static GUISkin current;
        private static GUIStyle s_Error;
        internal delegate void SkinChangedDelegate();
        internal static SkinChangedDelegate skinChanged;

        public GUISkin()
        {
            m_CustomStyles = new GUIStyle[1];
        }

        public Font font
        {
            get { return m_Font; }
            set
            {
                m_Font = value;
                if (current == this)
                    GUIStyle.SetDefaultFont(m_Font);
                Apply();
            }
        }

        public GUIStyle box
        {
            get { return m_box; }
            set { m_box = value; Apply(); }
        }

        public GUIStyle label
        {
            get { return m_label; }
            set { m_label = value; Apply(); }
        }

        public GUIStyle textField
        {
            get { return m_textField; }
            set { m_textField = value; Apply(); }
        }

        public GUIStyle textArea
        {
            get { return m_textArea; }
            set { m_textArea = value; Apply(); }
        }

        public GUIStyle button
        {
            get { return m_button; }
            set { m_button = value; Apply(); }
        }

        public GUIStyle toggle
        {
            get { return m_toggle; }
            set { m_toggle = value; Apply(); }
        }

        public GUIStyle window
        {
            get { return m_window; }
            set { m_window = value; Apply(); }
        }

        public GUIStyle horizontalSlider
        {
            get { return m_horizontalSlider; }
            set { m_horizontalSlider = value; Apply(); }
        }

        public GUIStyle horizontalSliderThumb
        {
            get { return m_horizontalSliderThumb; }
            set { m_horizontalSliderThumb = value; Apply(); }
        }

        public GUIStyle verticalSlider
        {
            get { return m_verticalSlider; }
            set { m_verticalSlider = value; Apply(); }
        }

        public GUIStyle verticalSliderThumb
        {
            get { return m_verticalSliderThumb; }
            set { m_verticalSliderThumb = value; Apply(); }
        }

        public GUIStyle horizontalScrollbar
        {
            get { return m_horizontalScrollbar; }
            set { m_horizontalScrollbar = value; Apply(); }
        }

        public GUIStyle horizontalScrollbarThumb
        {
            get { return m_horizontalScrollbarThumb; }
            set { m_horizontalScrollbarThumb = value; Apply(); }
        }

        public GUIStyle horizontalScrollbarLeftButton
        {
            get { return m_horizontalScrollbarLeftButton; }
            set { m_horizontalScrollbarLeftButton = value; Apply(); }
        }

        public GUIStyle horizontalScrollbarRightButton
        {
            get { return m_horizontalScrollbarRightButton; }
            set { m_horizontalScrollbarRightButton = value; Apply(); }
        }

        public GUIStyle verticalScrollbar
        {
            get { return m_verticalScrollbar; }
            set { m_verticalScrollbar = value; Apply(); }
        }

        public GUIStyle verticalScrollbarThumb
        {
            get { return m_verticalScrollbarThumb; }
            set { m_verticalScrollbarThumb = value; Apply(); }
        }

        public GUIStyle verticalScrollbarUpButton
        {
            get { return m_verticalScrollbarUpButton; }
            set { m_verticalScrollbarUpButton = value; Apply(); }
        }

        public GUIStyle verticalScrollbarDownButton
        {
            get { return m_verticalScrollbarDownButton; }
            set { m_verticalScrollbarDownButton = value; Apply(); }
        }

        public GUIStyle scrollView
        {
            get { return m_ScrollView; }
            set { m_ScrollView = value; Apply(); }
        }

        public GUIStyle[] customStyles
        {
            get { return m_CustomStyles; }
            set { m_CustomStyles = value; Apply(); }
        }

        public GUISettings settings
        {
            get { return m_Settings; }
        }

        // Shared by every skin; each table build re-applies its look.
        internal static GUIStyle error
        {
            get
            {
                if (s_Error == null)
                    s_Error = new GUIStyle();
                return s_Error;
            }
        }

        private void Apply()
        {
            BuildStyleCache();
        }

        internal void BuildStyleCache()
        {
            if (m_box == null) m_box = new GUIStyle();
            if (m_button == null) m_button = new GUIStyle();
            if (m_toggle == null) m_toggle = new GUIStyle();
            if (m_label == null) m_label = new GUIStyle();
            if (m_window == null) m_window = new GUIStyle();
            if (m_textField == null) m_textField = new GUIStyle();
            if (m_textArea == null) m_textArea = new GUIStyle();
            if (m_horizontalSlider == null) m_horizontalSlider = new GUIStyle();
            if (m_horizontalSliderThumb == null) m_horizontalSliderThumb = new GUIStyle();
            if (m_verticalSlider == null) m_verticalSlider = new GUIStyle();
            if (m_verticalSliderThumb == null) m_verticalSliderThumb = new GUIStyle();
            if (m_horizontalScrollbar == null) m_horizontalScrollbar = new GUIStyle();
            if (m_horizontalScrollbarThumb == null) m_horizontalScrollbarThumb = new GUIStyle();
            if (m_horizontalScrollbarLeftButton == null) m_horizontalScrollbarLeftButton = new GUIStyle();
            if (m_horizontalScrollbarRightButton == null) m_horizontalScrollbarRightButton = new GUIStyle();
            if (m_verticalScrollbar == null) m_verticalScrollbar = new GUIStyle();
            if (m_verticalScrollbarThumb == null) m_verticalScrollbarThumb = new GUIStyle();
            if (m_verticalScrollbarUpButton == null) m_verticalScrollbarUpButton = new GUIStyle();
            if (m_verticalScrollbarDownButton == null) m_verticalScrollbarDownButton = new GUIStyle();
            if (m_ScrollView == null) m_ScrollView = new GUIStyle();

            styles = new Hashtable(0, 1.0f);
            Store("box", m_box);
            Store("button", m_button);
            Store("toggle", m_toggle);
            Store("label", m_label);
            Store("window", m_window);
            Store("textfield", m_textField);
            Store("textarea", m_textArea);
            Store("horizontalslider", m_horizontalSlider);
            Store("horizontalsliderthumb", m_horizontalSliderThumb);
            Store("verticalslider", m_verticalSlider);
            Store("verticalsliderthumb", m_verticalSliderThumb);
            Store("horizontalscrollbar", m_horizontalScrollbar);
            Store("horizontalscrollbarthumb", m_horizontalScrollbarThumb);
            Store("horizontalscrollbarleftbutton", m_horizontalScrollbarLeftButton);
            Store("horizontalscrollbarrightbutton", m_horizontalScrollbarRightButton);
            Store("verticalscrollbar", m_verticalScrollbar);
            Store("verticalscrollbarthumb", m_verticalScrollbarThumb);
            Store("verticalscrollbarupbutton", m_verticalScrollbarUpButton);
            Store("verticalscrollbardownbutton", m_verticalScrollbarDownButton);
            Store("scrollview", m_ScrollView);

            if (m_CustomStyles != null)
            {
                for (int i = 0; i < m_CustomStyles.Length; i++)
                {
                    GUIStyle style = m_CustomStyles[i];
                    if (style != null)
                        styles[style.name.ToLower(CultureInfo.CurrentCulture)] = style;
                }
            }

            error.stretchHeight = true;
            error.normal.textColor = Color.red;
        }

        // The slot's key becomes the style's name; the native twin keeps
        // no name, so nothing is pushed.
        private void Store(string key, GUIStyle style)
        {
            styles[key] = style;
            style.m_Name = key;
        }

        public GUIStyle FindStyle(string styleName)
        {
            if (this == null)
            {
                Debug.LogError("The GUI skin has been destroyed; its styles cannot be looked up.");
                return null;
            }
            if (styles == null)
                BuildStyleCache();
            return (GUIStyle)styles[styleName.ToLower(CultureInfo.CurrentCulture)];
        }

        // Outside a GUI event there is no event to name.
        public GUIStyle GetStyle(string styleName)
        {
            GUIStyle style = FindStyle(styleName);
            if (style != null)
                return style;
            Event current = Event.current;
            string eventType = current != null ? "(event " + current.type + ")" : "(no event)";
            Debug.LogWarning("GUI style '" + styleName + "' is not in skin '" + name + "' " + eventType);
            return error;
        }

        internal void MakeCurrent()
        {
            current = this;
            GUIStyle.SetDefaultFont(m_Font);
            if (skinChanged != null)
                skinChanged();
        }

        // Called by the engine when the skin is loaded or made.
        private void OnEnable()
        {
            styles = null;
            BuildStyleCache();
        }

        public IEnumerator GetEnumerator()
        {
            if (styles == null)
                BuildStyleCache();
            return styles.Values.GetEnumerator();
        }
    }
}
