namespace OrrexEngine
{
    // Text fields on a touch screen: a tap opens the on-screen keyboard,
    // whose text each repaint copies back; its done ends the edit and sets
    // changed once. A password field draws only mask characters.
    public sealed partial class GUI
    {
        public static string TextField(Rect position, string text)
        {
            return TextFieldText(position, text, false, -1, skin.textField);
        }

        public static string TextField(Rect position, string text, int maxLength)
        {
            return TextFieldText(position, text, false, maxLength, skin.textField);
        }

        public static string TextField(Rect position, string text, GUIStyle style)
        {
            return TextFieldText(position, text, false, -1, style);
        }

        // Multi-line, unlike the other forms of TextField.
        public static string TextField(Rect position, string text, int maxLength, GUIStyle style)
        {
            return TextFieldText(position, text, true, maxLength, style);
        }

        public static string TextField(Rect position, GUIControlContent content, int maxLength, GUIStyle style)
        {
            GUIControlContent field = GUIControlContent.ForTextAndImage(content.text, content.image);
            int id = GUIUtility.AllocateControlID(1, position);
            TextFieldControl(position, id, field, false, maxLength, style);
            return field.text;
        }

        public static string TextArea(Rect position, string text)
        {
            return TextFieldText(position, text, true, -1, skin.textArea);
        }

        public static string TextArea(Rect position, string text, int maxLength)
        {
            return TextFieldText(position, text, true, maxLength, skin.textArea);
        }

        public static string TextArea(Rect position, string text, GUIStyle style)
        {
            return TextFieldText(position, text, true, -1, style);
        }

        // Single-line, unlike the other forms of TextArea.
        public static string TextArea(Rect position, string text, int maxLength, GUIStyle style)
        {
            return TextFieldText(position, text, false, maxLength, style);
        }

        private static string TextFieldText(Rect position, string text, bool multiline, int maxLength, GUIStyle style)
        {
            GUIControlContent content = GUIControlContent.ForText(text);
            int id = GUIUtility.AllocateControlID(1, position);
            TextFieldControl(position, id, content, multiline, maxLength, style);
            return content.text;
        }

        public static string PasswordField(Rect position, string password, char maskChar)
        {
            return PasswordField(position, password, maskChar, -1, skin.textField);
        }

        public static string PasswordField(Rect position, string password, char maskChar, int maxLength)
        {
            return PasswordField(position, password, maskChar, maxLength, skin.textField);
        }

        public static string PasswordField(Rect position, string password, char maskChar, GUIStyle style)
        {
            return PasswordField(position, password, maskChar, -1, style);
        }

        // The result stays the password until the keyboard finishes.
        public static string PasswordField(Rect position, string password, char maskChar, int maxLength,
                                           GUIStyle style)
        {
            string shown = PasswordFieldDisplayText(password, maskChar);
            GUIControlContent content = GUIControlContent.ForText(shown);
            bool changedBefore = s_Changed;
            s_Changed = false;
            int id = GUIUtility.AllocateControlID(1);
            TextFieldControl(position, id, content, false, maxLength, style, password, maskChar);
            string result = s_Changed ? content.text : password;
            s_Changed = s_Changed || changedBefore;
            return result;
        }

        internal static string PasswordFieldDisplayText(string password, char maskChar)
        {
            EventType type = Event.current.type;
            if (type == EventType.Repaint || type == EventType.MouseDown)
                return new string(maskChar, password.Length);
            return password;
        }

        internal static void TextFieldControl(Rect position, int id, GUIControlContent content, bool multiline,
                                              int maxLength, GUIStyle style)
        {
            TextFieldControl(position, id, content, multiline, maxLength, style, null, '\0');
        }

        internal static void TextFieldControl(Rect position, int id, GUIControlContent content, bool multiline,
                                              int maxLength, GUIStyle style, string secureText, char maskChar)
        {
            if (maxLength >= 0 && content.text.Length > maxLength)
                content.text = content.text.Substring(0, maxLength);
            GUIUtility.CheckInsideGUI();
            TextEditingState state = (TextEditingState)GUIUtility.StateObjectFor(typeof(TextEditingState), id);
            state.content.text = content.text;
            state.SaveBackup();
            state.position = position;
            state.style = style;
            state.multiline = multiline;
            state.controlID = id;
            state.ClampPos();
            Event current = Event.current;
            switch (current.type)
            {
            case EventType.MouseDown:
                if (!position.Contains(current.mousePosition))
                    break;
                GUIUtility.hotControlID = id;
                // The previous field's keyboard is dropped, not closed.
                if (hotTextField != -1 && hotTextField != id)
                {
                    TextEditingState previous =
                        (TextEditingState)GUIUtility.StateObjectFor(typeof(TextEditingState), hotTextField);
                    previous.keyboardOnScreen = null;
                }
                hotTextField = id;
                if (GUIUtility.keyboardControl != id)
                    GUIUtility.keyboardControl = id;
                state.keyboardOnScreen = TouchScreenKeyboard.Open(secureText != null ? secureText : content.text,
                                                                  TouchScreenKeyboardType.Default, true, multiline,
                                                                  secureText != null);
                current.Use();
                break;
            case EventType.Repaint:
                if (state.keyboardOnScreen != null)
                {
                    content.text = state.keyboardOnScreen.text;
                    if (maxLength >= 0 && content.text.Length > maxLength)
                        content.text = content.text.Substring(0, maxLength);
                    if (state.keyboardOnScreen.done)
                    {
                        state.keyboardOnScreen = null;
                        s_Changed = true;
                    }
                }
                GUIControlContent drawn = content;
                if (secureText != null)
                    drawn = new GUIControlContent(new string(maskChar, content.text.Length));
                style.Draw(position, drawn, id, false);
                break;
            }
        }

        public static void NameNextControl(string name)
        {
            GUIUtility.NameNextControl(name);
        }

        public static string FocusedControlName()
        {
            return GUIUtility.FocusedControlName();
        }

        public static void FocusNamedControl(string name)
        {
            GUIUtility.FocusNamedControl(name);
        }
    }
}
