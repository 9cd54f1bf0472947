using System.Globalization;

namespace OrrexEngine
{
    // An event as a value: key events compare by key code, mouse events by
    // position, both by type and modifiers.
    public sealed partial class Event
    {
        public override int GetHashCode()
        {
            int hash = 1;
            if (isKey)
                hash = (int)(ushort)m_KeyCode;
            if (isMouse)
                hash = m_MousePosition.GetHashCode();
            return hash * 37 | m_Modifiers;
        }

        public override bool Equals(object obj)
        {
            if (obj == null)
                return false;
            if (ReferenceEquals(this, obj))
                return true;
            if (obj.GetType() != GetType())
                return false;
            Event other = (Event)obj;
            if (m_Type != other.m_Type || m_Modifiers != other.m_Modifiers)
                return false;
            if (isKey)
                return m_KeyCode == other.m_KeyCode;
            if (isMouse)
                return m_MousePosition == other.m_MousePosition;
            return false;
        }

        // "Event KeyDown, character 'a', modifiers Shift, key code A", "Event
        // MouseDown, position (1.5, 2.0), modifiers None".
        public override string ToString()
        {
            CultureInfo invariant = CultureInfo.InvariantCulture;
            string text = "Event " + type;
            if (isKey)
            {
                string character = m_Character == '\0' ? "\\0" : m_Character.ToString();
                return text + string.Format(invariant, ", character '{0}', modifiers {1}, key code {2}", character,
                                            modifiers, keyCode);
            }
            if (isMouse)
                return text + string.Format(invariant, ", position ({0:F1}, {1:F1}), modifiers {2}", m_MousePosition.x,
                                            m_MousePosition.y, modifiers);
            return text;
        }
    }
}
