using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace OrrexEngine
{
    // What Internal_Draw takes; zero-filled before it is set.
    [StructLayout(LayoutKind.Sequential)]
    internal struct GUIStyleDrawArguments
    {
        public Texture image;
        public IntPtr style;
        public Rect position;
    }

    // What Internal_DrawWithTextSelection takes; zero-filled before it is set.
    [StructLayout(LayoutKind.Sequential)]
    internal struct GUIStyleSelectionDrawArguments
    {
        public IntPtr style;
        public Texture image;
        public Rect position;
        public int firstSelectedCharacter;
        public int lastSelectedCharacter;
        public Color cursorColor;
        public Color selectionColor;
    }

    // The look of one kind of GUI control: eight states, four offsets, a font
    // and the text settings. This object owns every setting; its native twin
    // draws and measures, and every change of a setting (or of one of the
    // style's own state and offset records) is copied to it at once. The
    // native twin lives from the constructor to the finaliser.
    [Serializable]
    [StructLayout(LayoutKind.Sequential)]
    public partial class GUIStyle
    {
        [NonSerialized]
        internal IntPtr m_Ptr;
        [SerializeField]
        internal string m_Name = "";
        [SerializeField]
        private GUIStyleState m_Normal;
        [SerializeField]
        private GUIStyleState m_Hover;
        [SerializeField]
        private GUIStyleState m_Active;
        [SerializeField]
        private GUIStyleState m_Focused;
        [SerializeField]
        private GUIStyleState m_OnNormal;
        [SerializeField]
        private GUIStyleState m_OnHover;
        [SerializeField]
        private GUIStyleState m_OnActive;
        [SerializeField]
        private GUIStyleState m_OnFocused;
        [SerializeField]
        private RectOffset m_Border;
        [SerializeField]
        private RectOffset m_Padding;
        [SerializeField]
        private RectOffset m_Margin;
        [SerializeField]
        private RectOffset m_Overflow;
        [SerializeField]
        private Font m_Font;
        [SerializeField]
        private ImagePosition m_ImagePosition;
        [SerializeField]
        private TextAnchor m_Alignment;
        [SerializeField]
        private bool m_WordWrap;
        [SerializeField]
        private TextClipping m_TextClipping;
        [SerializeField]
        private Vector2 m_ContentOffset;
        [SerializeField]
        private Vector2 m_ClipOffset;
        [SerializeField]
        private float m_FixedWidth;
        [SerializeField]
        private float m_FixedHeight;
        [SerializeField]
        private int m_FontSize;
        [SerializeField]
        private FontStyle m_FontStyle;
        [SerializeField]
        private bool m_StretchWidth;
        [SerializeField]
        private bool m_StretchHeight;

        private static GUIStyle s_None;
        // Whether drawing shows keyboard focus; only the focused window's
        // function shows it.
        public static bool showKeyboardFocus;

        static GUIStyle()
        {
            showKeyboardFocus = true;
        }

        public GUIStyle()
        {
            MakeRecordsAndTwin();
            Apply();
        }

        // The other style's settings in records of this style's own.
        public GUIStyle(GUIStyle other)
        {
            MakeRecordsAndTwin();
            m_Normal.CopyFrom(other.m_Normal);
            m_Hover.CopyFrom(other.m_Hover);
            m_Active.CopyFrom(other.m_Active);
            m_Focused.CopyFrom(other.m_Focused);
            m_OnNormal.CopyFrom(other.m_OnNormal);
            m_OnHover.CopyFrom(other.m_OnHover);
            m_OnActive.CopyFrom(other.m_OnActive);
            m_OnFocused.CopyFrom(other.m_OnFocused);
            m_Border.CopyFrom(other.m_Border);
            m_Padding.CopyFrom(other.m_Padding);
            m_Margin.CopyFrom(other.m_Margin);
            m_Overflow.CopyFrom(other.m_Overflow);
            m_Font = other.m_Font;
            m_ImagePosition = other.m_ImagePosition;
            m_Alignment = other.m_Alignment;
            m_WordWrap = other.m_WordWrap;
            m_TextClipping = other.m_TextClipping;
            m_ContentOffset = other.m_ContentOffset;
            m_ClipOffset = other.m_ClipOffset;
            m_FixedWidth = other.m_FixedWidth;
            m_FixedHeight = other.m_FixedHeight;
            m_FontSize = other.m_FontSize;
            m_FontStyle = other.m_FontStyle;
            m_StretchWidth = other.m_StretchWidth;
            m_StretchHeight = other.m_StretchHeight;
            m_Name = other.m_Name;
            Apply();
        }

        ~GUIStyle()
        {
            Cleanup();
        }

        // The records have no owner yet, so filling them pushes nothing.
        private void MakeRecordsAndTwin()
        {
            m_Normal = new GUIStyleState();
            m_Hover = new GUIStyleState();
            m_Active = new GUIStyleState();
            m_Focused = new GUIStyleState();
            m_OnNormal = new GUIStyleState();
            m_OnHover = new GUIStyleState();
            m_OnActive = new GUIStyleState();
            m_OnFocused = new GUIStyleState();
            m_Border = new RectOffset();
            m_Padding = new RectOffset();
            m_Margin = new RectOffset();
            m_Overflow = new RectOffset();
            m_TextClipping = TextClipping.Clip;
            m_ContentOffset = Vector2.zero;
            m_ClipOffset = Vector2.zero;
            m_StretchWidth = true;
            Init();
        }

        // Makes this style the owner of the records it holds (also those the
        // script-field reader stored) and copies every setting to the native
        // twin.
        internal void Apply()
        {
            Own(m_Normal);
            Own(m_Hover);
            Own(m_Active);
            Own(m_Focused);
            Own(m_OnNormal);
            Own(m_OnHover);
            Own(m_OnActive);
            Own(m_OnFocused);
            Own(m_Border);
            Own(m_Padding);
            Own(m_Margin);
            Own(m_Overflow);
            Internal_ApplyToCache();
        }

        private void Own(GUIStyleState state)
        {
            if (state != null)
                state.m_Owner = this;
        }

        private void Own(RectOffset offset)
        {
            if (offset != null)
                offset.m_Owner = this;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void Init();

        // A second call does nothing.
        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void Cleanup();

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void Internal_ApplyToCache();

        public string name
        {
            get { return m_Name; }
            set { m_Name = value; }
        }

        public GUIStyleState normal
        {
            get { return m_Normal; }
            set { m_Normal.CopyFrom(value); }
        }

        public GUIStyleState hover
        {
            get { return m_Hover; }
            set { m_Hover.CopyFrom(value); }
        }

        public GUIStyleState active
        {
            get { return m_Active; }
            set { m_Active.CopyFrom(value); }
        }

        public GUIStyleState focused
        {
            get { return m_Focused; }
            set { m_Focused.CopyFrom(value); }
        }

        public GUIStyleState onNormal
        {
            get { return m_OnNormal; }
            set { m_OnNormal.CopyFrom(value); }
        }

        public GUIStyleState onHover
        {
            get { return m_OnHover; }
            set { m_OnHover.CopyFrom(value); }
        }

        public GUIStyleState onActive
        {
            get { return m_OnActive; }
            set { m_OnActive.CopyFrom(value); }
        }

        public GUIStyleState onFocused
        {
            get { return m_OnFocused; }
            set { m_OnFocused.CopyFrom(value); }
        }

        public RectOffset border
        {
            get { return m_Border; }
            set { m_Border.CopyFrom(value); }
        }

        public RectOffset padding
        {
            get { return m_Padding; }
            set { m_Padding.CopyFrom(value); }
        }

        public RectOffset margin
        {
            get { return m_Margin; }
            set { m_Margin.CopyFrom(value); }
        }

        public RectOffset overflow
        {
            get { return m_Overflow; }
            set { m_Overflow.CopyFrom(value); }
        }

        public Font font
        {
            get { return m_Font; }
            set
            {
                m_Font = value;
                Internal_ApplyToCache();
            }
        }

        public ImagePosition imagePosition
        {
            get { return m_ImagePosition; }
            set
            {
                m_ImagePosition = value;
                Internal_ApplyToCache();
            }
        }

        public TextAnchor alignment
        {
            get { return m_Alignment; }
            set
            {
                m_Alignment = value;
                Internal_ApplyToCache();
            }
        }

        public bool wordWrap
        {
            get { return m_WordWrap; }
            set
            {
                m_WordWrap = value;
                Internal_ApplyToCache();
            }
        }

        public TextClipping clipping
        {
            get { return m_TextClipping; }
            set
            {
                m_TextClipping = value;
                Internal_ApplyToCache();
            }
        }

        public Vector2 contentOffset
        {
            get { return m_ContentOffset; }
            set
            {
                m_ContentOffset = value;
                Internal_ApplyToCache();
            }
        }

        public Vector2 clipOffset
        {
            get { return m_ClipOffset; }
            set
            {
                m_ClipOffset = value;
                Internal_ApplyToCache();
            }
        }

        // The same field as clipOffset, for the text controls.
        internal Vector2 Internal_clipOffset
        {
            get { return m_ClipOffset; }
            set
            {
                m_ClipOffset = value;
                Internal_ApplyToCache();
            }
        }

        public float fixedWidth
        {
            get { return m_FixedWidth; }
            set
            {
                m_FixedWidth = value;
                Internal_ApplyToCache();
            }
        }

        public float fixedHeight
        {
            get { return m_FixedHeight; }
            set
            {
                m_FixedHeight = value;
                Internal_ApplyToCache();
            }
        }

        public int fontSize
        {
            get { return m_FontSize; }
            set
            {
                m_FontSize = value;
                Internal_ApplyToCache();
            }
        }

        public FontStyle fontStyle
        {
            get { return m_FontStyle; }
            set
            {
                m_FontStyle = value;
                Internal_ApplyToCache();
            }
        }

        public bool stretchWidth
        {
            get { return m_StretchWidth; }
            set
            {
                m_StretchWidth = value;
                Internal_ApplyToCache();
            }
        }

        public bool stretchHeight
        {
            get { return m_StretchHeight; }
            set
            {
                m_StretchHeight = value;
                Internal_ApplyToCache();
            }
        }

        // [Units: pixels] one text line of the style's font at its size.
        public float lineHeight
        {
            get { return Mathf.Round(Internal_GetLineHeight(m_Ptr)); }
        }

        // The shared empty style.
        public static GUIStyle none
        {
            get
            {
                if (s_None == null)
                    s_None = new GUIStyle();
                return s_None;
            }
        }

        public bool isHeightDependentOnWidth
        {
            get { return m_FixedHeight == 0 && m_WordWrap && m_ImagePosition != ImagePosition.ImageOnly; }
        }

        public void Draw(Rect position, bool isHover, bool isActive, bool on, bool hasKeyboardFocus)
        {
            Draw(position, (string)null, null, isHover, isActive, on, hasKeyboardFocus);
        }

        public void Draw(Rect position, string text, bool isHover, bool isActive, bool on, bool hasKeyboardFocus)
        {
            Draw(position, text, null, isHover, isActive, on, hasKeyboardFocus);
        }

        public void Draw(Rect position, Texture image, bool isHover, bool isActive, bool on, bool hasKeyboardFocus)
        {
            Draw(position, null, image, isHover, isActive, on, hasKeyboardFocus);
        }

        public void Draw(Rect position, GUIControlContent content, bool isHover, bool isActive, bool on, bool hasKeyboardFocus)
        {
            Draw(position, content.text, content.image, isHover, isActive, on, hasKeyboardFocus);
        }

        public void Draw(Rect position, GUIControlContent content, int controlID)
        {
            Draw(position, content, controlID, false);
        }

        // The four flags from the control's state: hovered only while the
        // pointer (a touch) is over it and no other control is hot, active
        // while it is hot and pressed on.
        public void Draw(Rect position, GUIControlContent content, int controlID, bool on)
        {
            Event current = Event.current;
            bool inside = position.Contains(current.mousePosition) && Internal_AnyTouchesOnScreen();
            bool hoverCandidate = inside && GUIClip.enabled;
            int hot = GUIUtility.hotControlID;
            bool isHover = hoverCandidate && (hot == controlID || hot == 0);
            if (hoverCandidate)
                GUIUtility.mouseUsed = true;
            bool isActive = hot == controlID && GUI.enabled && inside;
            bool hasKeyboardFocus = GUIUtility.keyboardControl == controlID && GUI.enabled && showKeyboardFocus;
            Draw(position, content.text, content.image, isHover, isActive, on, hasKeyboardFocus);
        }

        private void Draw(Rect position, string text, Texture image, bool isHover, bool isActive, bool on, bool hasKeyboardFocus)
        {
            GUIStyleDrawArguments arguments = new GUIStyleDrawArguments();
            arguments.image = image;
            arguments.style = m_Ptr;
            arguments.position = position;
            Internal_Draw(ref arguments, text, isHover, isActive, on, hasKeyboardFocus);
        }

        // The text cursor before the character, on repaint only; it blinks
        // with the skin's flash speed.
        public void DrawCursor(Rect position, GUIControlContent content, int controlID, int characterIndex)
        {
            if (Event.current.type != EventType.Repaint)
                return;
            Internal_ApplyToCache();
            GUISettings settings = GUI.skin.settings;
            Color cursorColor = FlashingCursorColor(settings);
            Internal_DrawCursor(m_Ptr, position, content.text, content.image, characterIndex, cursorColor);
        }

        public void DrawWithTextSelection(Rect position, GUIControlContent content, int controlID, int firstSelectedCharacter,
                                          int lastSelectedCharacter)
        {
            DrawWithTextSelection(position, content, controlID, firstSelectedCharacter, lastSelectedCharacter, false);
        }

        public void DrawWithTextSelection(Rect position, GUIControlContent content, int controlID, int firstSelectedCharacter,
                                          int lastSelectedCharacter, bool drawSelectionAsComposition)
        {
            GUISettings settings = GUI.skin.settings;
            GUIStyleSelectionDrawArguments arguments = new GUIStyleSelectionDrawArguments();
            arguments.style = m_Ptr;
            arguments.image = content.image;
            arguments.position = position;
            arguments.firstSelectedCharacter = firstSelectedCharacter;
            arguments.lastSelectedCharacter = lastSelectedCharacter;
            arguments.cursorColor = FlashingCursorColor(settings);
            arguments.selectionColor = settings.selectionColor;
            bool isHover = position.Contains(Event.current.mousePosition);
            bool isActive = GUIUtility.hotControlID == controlID;
            bool hasKeyboardFocus = GUIUtility.keyboardControl == controlID && showKeyboardFocus;
            Internal_DrawWithTextSelection(ref arguments, content.text, isHover, isActive, false, hasKeyboardFocus,
                                           drawSelectionAsComposition);
        }

        // The cursor colour while the cursor shows (the first half of each
        // flash period from the flash offset, or always at speed 0), else
        // clear.
        private static Color FlashingCursorColor(GUISettings settings)
        {
            float speed = settings.cursorFlashSpeed;
            double since = (double)Time.realtimeSinceStartup - (double)Internal_GetCursorFlashOffset();
            double phase = (since % speed) / speed;
            if (speed == 0 || phase < 0.5)
                return settings.cursorColor;
            return new Color(0, 0, 0, 0);
        }

        public Vector2 GetCursorPixelPosition(Rect position, GUIControlContent content, int cursorStringIndex)
        {
            Internal_ApplyToCache();
            Vector2 result;
            Internal_GetCursorPixelPosition(m_Ptr, position, content.text, content.image, cursorStringIndex, out result);
            return result;
        }

        public int GetCursorStringIndex(Rect position, GUIControlContent content, Vector2 cursorPixelPosition)
        {
            Internal_ApplyToCache();
            return Internal_GetCursorStringIndex(m_Ptr, position, content.text, content.image, cursorPixelPosition);
        }

        public Vector2 CalcSize(GUIControlContent content)
        {
            Vector2 result;
            Internal_CalcSize(m_Ptr, content.text, content.image, out result);
            return result;
        }

        // A content size with the padding, rounded up; a fixed size wins.
        public Vector2 CalcScreenSize(Vector2 contentSize)
        {
            float width = m_FixedWidth != 0
                              ? m_FixedWidth
                              : (float)((double)Mathf.Ceil(contentSize.x) + m_Padding.left + m_Padding.right);
            float height = m_FixedHeight != 0
                               ? m_FixedHeight
                               : (float)((double)Mathf.Ceil(contentSize.y) + m_Padding.top + m_Padding.bottom);
            return new Vector2(width, height);
        }

        public float CalcHeight(GUIControlContent content, float width)
        {
            return Internal_CalcHeight(m_Ptr, content.text, content.image, width);
        }

        public void CalcMinMaxWidth(GUIControlContent content, out float minWidth, out float maxWidth)
        {
            Internal_CalcMinMaxWidth(m_Ptr, content.text, content.image, out minWidth, out maxWidth);
        }

        public override string ToString()
        {
            return String.Format("GUIStyle '{0}'", m_Name);
        }

        // The current skin's style of that name; without a current skin the
        // error style, after an error.
        public static implicit operator GUIStyle(string str)
        {
            if (GUISkin.current == null)
            {
                Debug.LogError("No GUI skin is current; '" + str + "' gives the error style.");
                return GUISkin.error;
            }
            return GUISkin.current.GetStyle(str);
        }

        // Null restores the built-in font.
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void SetDefaultFont(Font font);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern float Internal_GetLineHeight(IntPtr target);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void Internal_CalcSize(IntPtr target, string text, Texture image, out Vector2 ret);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern float Internal_CalcHeight(IntPtr target, string text, Texture image, float width);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void Internal_CalcMinMaxWidth(IntPtr target, string text, Texture image, out float minWidth,
                                                            out float maxWidth);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void Internal_Draw(ref GUIStyleDrawArguments arguments, string text, bool isHover, bool isActive,
                                                 bool on, bool hasKeyboardFocus);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void Internal_DrawWithTextSelection(ref GUIStyleSelectionDrawArguments arguments, string text,
                                                                  bool isHover, bool isActive, bool on, bool hasKeyboardFocus,
                                                                  bool drawSelectionAsComposition);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern float Internal_GetCursorFlashOffset();

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern bool Internal_AnyTouchesOnScreen();
    }
}
