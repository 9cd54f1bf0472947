using System;
using System.Collections;
using System.Globalization;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace OrrexEngine
{
    // One GUI event. The fields are the engine's input event record, so the
    // native side copies the object body as one; the command name is a
    // native text the event owns.
    [StructLayout(LayoutKind.Sequential)]
    public sealed partial class Event
    {
        private int m_Type;
        private Vector2 m_MousePosition;
        private Vector2 m_Delta;
        private int m_Button;
        private int m_Modifiers;
        private float m_Pressure;
        private int m_ClickCount;
        private char m_Character;
        private short m_KeyCode;
        private IntPtr m_CommandName;

        private static Event s_Current;
        private static Hashtable s_KeyNames;

        public Event()
        {
        }

        public Event(Event other)
        {
            CopyInternal(other, this);
        }

        // The command name is native text this event owns.
        ~Event()
        {
            if (m_CommandName != IntPtr.Zero)
                m_CommandName = ConvertStringToCString(m_CommandName, null);
        }

        public static Event current
        {
            get { return s_Current; }
            set { s_Current = value; }
        }

        public EventType rawType
        {
            get { return (EventType)m_Type; }
            set { m_Type = (int)value; }
        }

        // What controls see: a disabled GUI ignores input, and without the
        // clip the pointer events that need it are ignored too.
        public EventType type
        {
            get
            {
                if (this != s_Current)
                    return (EventType)m_Type;
                if (!GUI.enabled)
                {
                    if (m_Type == (int)EventType.Repaint || m_Type == (int)EventType.Layout || m_Type == (int)EventType.Used)
                        return (EventType)m_Type;
                    return EventType.Ignore;
                }
                if (GUIClip.enabled)
                    return (EventType)m_Type;
                if (m_Type == (int)EventType.MouseDown || m_Type == (int)EventType.MouseUp ||
                    m_Type == (int)EventType.DragUpdated || m_Type == (int)EventType.DragPerform)
                    return EventType.Ignore;
                return (EventType)m_Type;
            }
            set { m_Type = (int)value; }
        }

        // The hot control (and for key events the keyboard control) still
        // gets its events where the clip would hide them.
        public EventType GetTypeForControl(int controlID)
        {
            if (GUIUtility.hotControlID == 0)
                return type;
            switch (m_Type)
            {
            case (int)EventType.MouseDown:
            case (int)EventType.MouseUp:
            case (int)EventType.MouseMove:
            case (int)EventType.MouseDrag:
                if (!GUI.enabled)
                    return EventType.Ignore;
                if (GUIClip.enabled || GUIUtility.hotControlID == controlID)
                    return (EventType)m_Type;
                return EventType.Ignore;
            case (int)EventType.KeyDown:
            case (int)EventType.KeyUp:
            case (int)EventType.ScrollWheel:
                if (!GUI.enabled)
                    return EventType.Ignore;
                if (GUIClip.enabled || GUIUtility.hotControlID == controlID || GUIUtility.keyboardControl == controlID)
                    return (EventType)m_Type;
                return EventType.Ignore;
            default:
                return (EventType)m_Type;
            }
        }

        public Vector2 mousePosition
        {
            get { return m_MousePosition; }
            set { m_MousePosition = value; }
        }

        public Vector2 delta
        {
            get { return m_Delta; }
            set { m_Delta = value; }
        }

        // There is no pointer ray in a touch GUI; the fixed ray points up.
        public Ray mouseRay
        {
            get { return new Ray(Vector3.up, Vector3.up); }
            set { }
        }

        public int button
        {
            get { return m_Button; }
            set { m_Button = value; }
        }

        public EventModifiers modifiers
        {
            get { return (EventModifiers)m_Modifiers; }
            set { m_Modifiers = (int)value; }
        }

        public float pressure
        {
            get { return m_Pressure; }
            set { m_Pressure = value; }
        }

        public int clickCount
        {
            get { return m_ClickCount; }
            set { m_ClickCount = value; }
        }

        public char character
        {
            get { return m_Character; }
            set { m_Character = value; }
        }

        public KeyCode keyCode
        {
            get { return (KeyCode)m_KeyCode; }
            set { m_KeyCode = (short)value; }
        }

        public string commandName
        {
            get { return ConvertCStringToString(m_CommandName); }
            set { m_CommandName = ConvertStringToCString(m_CommandName, value); }
        }

        public bool shift
        {
            get { return HasModifier(EventModifiers.Shift); }
            set { SetModifier(EventModifiers.Shift, value); }
        }

        public bool control
        {
            get { return HasModifier(EventModifiers.Control); }
            set { SetModifier(EventModifiers.Control, value); }
        }

        public bool alt
        {
            get { return HasModifier(EventModifiers.Alt); }
            set { SetModifier(EventModifiers.Alt, value); }
        }

        public bool command
        {
            get { return HasModifier(EventModifiers.Command); }
            set { SetModifier(EventModifiers.Command, value); }
        }

        public bool capsLock
        {
            get { return HasModifier(EventModifiers.CapsLock); }
            set { SetModifier(EventModifiers.CapsLock, value); }
        }

        public bool numeric
        {
            get { return HasModifier(EventModifiers.Numeric); }
            set { SetModifier(EventModifiers.Numeric, value); }
        }

        public bool functionKey
        {
            get { return HasModifier(EventModifiers.FunctionKey); }
        }

        private bool HasModifier(EventModifiers bit)
        {
            return (m_Modifiers & (int)bit) != 0;
        }

        private void SetModifier(EventModifiers bit, bool on)
        {
            if (on)
                m_Modifiers |= (int)bit;
            else
                m_Modifiers &= ~(int)bit;
        }

        public bool isKey
        {
            get
            {
                EventType t = type;
                return t == EventType.KeyDown || t == EventType.KeyUp;
            }
        }

        public bool isMouse
        {
            get
            {
                EventType t = type;
                return t == EventType.MouseDown || t == EventType.MouseUp || t == EventType.MouseMove || t == EventType.MouseDrag;
            }
        }

        public void Use()
        {
            m_Type = (int)EventType.Used;
        }

        // A key-down event from a description: modifier prefixes "&" alt,
        // "^" control, "%" command, "#" shift, then a key name, one
        // character or a KeyCode name.
        public static Event KeyboardEvent(string key)
        {
            Event evt = new Event();
            evt.m_Type = (int)EventType.KeyDown;
            if (key == null || key.Length == 0)
                return evt;

            int start = 0;
            for (; start < key.Length; start++)
            {
                char c = key[start];
                if (c == '&')
                    evt.m_Modifiers |= (int)EventModifiers.Alt;
                else if (c == '^')
                    evt.m_Modifiers |= (int)EventModifiers.Control;
                else if (c == '%')
                    evt.m_Modifiers |= (int)EventModifiers.Command;
                else if (c == '#')
                    evt.m_Modifiers |= (int)EventModifiers.Shift;
                else
                    break;
            }
            string rest = key.Substring(start).ToLower(CultureInfo.CurrentCulture);

            KeyName named = (KeyName)KeyNames()[rest];
            if (named != null)
            {
                named.ApplyTo(evt);
                return evt;
            }
            if (rest.Length == 1)
            {
                evt.m_Character = rest[0];
                evt.m_KeyCode = (short)rest[0];
                if (evt.m_Modifiers != 0)
                    evt.m_Character = '\0';
                return evt;
            }
            try
            {
                evt.m_KeyCode = (short)(KeyCode)Enum.Parse(typeof(KeyCode), rest, true);
            }
            catch (ArgumentException)
            {
                Debug.LogError(String.Format("Unknown key description '{0}'", rest));
            }
            catch (OverflowException)
            {
                Debug.LogError(String.Format("Unknown key description '{0}'", rest));
            }
            return evt;
        }

        // What one row of the key-name table sets: a character when it has
        // one, the key code, and the function bit set, cleared or left.
        private sealed class KeyName
        {
            private readonly bool m_SetsCharacter;
            private readonly char m_Character;
            private readonly short m_KeyCode;
            private readonly int m_Function; // 1 set, -1 clear, 0 leave

            public KeyName(bool setsCharacter, char character, int keyCode, int function)
            {
                m_SetsCharacter = setsCharacter;
                m_Character = character;
                m_KeyCode = (short)keyCode;
                m_Function = function;
            }

            public void ApplyTo(Event evt)
            {
                if (m_SetsCharacter)
                    evt.m_Character = m_Character;
                evt.m_KeyCode = m_KeyCode;
                if (m_Function > 0)
                    evt.m_Modifiers |= (int)EventModifiers.FunctionKey;
                else if (m_Function < 0)
                    evt.m_Modifiers &= ~(int)EventModifiers.FunctionKey;
            }
        }

        private static Hashtable KeyNames()
        {
            if (s_KeyNames != null)
                return s_KeyNames;
            Hashtable names = new Hashtable();
            for (int i = 0; i <= 9; i++)
                names["[" + i + "]"] = new KeyName(true, (char)('0' + i), 256 + i, 0);
            names["[.]"] = new KeyName(true, '.', 266, 0);
            names["[/]"] = new KeyName(true, '/', 267, 0);
            names["[-]"] = new KeyName(true, '-', 269, 0);
            names["[+]"] = new KeyName(true, '+', 270, 0);
            names["[=]"] = new KeyName(true, '=', 272, 0);
            names["equals"] = new KeyName(true, '=', 272, 0);
            names["[enter]"] = new KeyName(true, '\n', 271, 0);
            names["up"] = new KeyName(false, '\0', 273, 1);
            names["down"] = new KeyName(false, '\0', 274, 1);
            names["left"] = new KeyName(false, '\0', 276, 1);
            names["right"] = new KeyName(false, '\0', 275, 1);
            names["insert"] = new KeyName(false, '\0', 277, 1);
            names["home"] = new KeyName(false, '\0', 278, 1);
            names["end"] = new KeyName(false, '\0', 279, 1);
            names["page down"] = new KeyName(false, '\0', 281, 1);
            names["page up"] = new KeyName(false, '\0', 280, 1);
            names["pgup"] = new KeyName(false, '\0', 280, 1);
            names["pgdown"] = new KeyName(false, '\0', 281, 1);
            names["backspace"] = new KeyName(false, '\0', 8, 1);
            names["delete"] = new KeyName(false, '\0', 127, 1);
            names["tab"] = new KeyName(false, '\0', 9, 0);
            for (int i = 1; i <= 15; i++)
                names["f" + i] = new KeyName(false, '\0', 281 + i, 1);
            names["escape"] = new KeyName(false, '\0', 27, 0);
            names["return"] = new KeyName(true, '\n', 13, -1);
            names["space"] = new KeyName(true, ' ', 32, -1);
            s_KeyNames = names;
            return names;
        }

        // Frees the old text and answers a new native copy of str.
        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern IntPtr ConvertStringToCString(IntPtr oldBuffer, string str);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern string ConvertCStringToString(IntPtr buffer);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void CopyInternal(Event from, Event to);
    }
}
