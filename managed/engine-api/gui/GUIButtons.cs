namespace OrrexEngine
{
    // The clickable controls. A press inside makes the control hot; only
    // the hot control sees the drags and the release, which reports the
    // click when it lands inside.
    public sealed partial class GUI
    {
        public static bool Button(Rect position, string text)
        {
            return Button(position, GUIControlContent.ForText(text), skin.button);
        }

        public static bool Button(Rect position, Texture image)
        {
            return Button(position, GUIControlContent.ForImage(image), skin.button);
        }

        public static bool Button(Rect position, GUIControlContent content)
        {
            return Button(position, content, skin.button);
        }

        public static bool Button(Rect position, string text, GUIStyle style)
        {
            return Button(position, GUIControlContent.ForText(text), style);
        }

        public static bool Button(Rect position, Texture image, GUIStyle style)
        {
            return Button(position, GUIControlContent.ForImage(image), style);
        }

        public static bool Button(Rect position, GUIControlContent content, GUIStyle style)
        {
            GUIUtility.CheckInsideGUI();
            int id = GUIUtility.AllocateControlID(buttonHint, 0, position);
            Event current = Event.current;
            switch (current.GetTypeForControl(id))
            {
            case EventType.MouseDown:
                if (position.Contains(current.mousePosition))
                {
                    GUIUtility.hotControlID = id;
                    current.Use();
                }
                return false;
            case EventType.MouseUp:
                if (GUIUtility.hotControlID != id)
                    return false;
                GUIUtility.hotControlID = 0;
                current.Use();
                return position.Contains(current.mousePosition);
            case EventType.MouseDrag:
                if (GUIUtility.hotControlID == id)
                    current.Use();
                return false;
            case EventType.Repaint:
                style.Draw(position, content, id);
                return false;
            default:
                return false;
            }
        }

        public static bool RepeatButton(Rect position, string text)
        {
            return RepeatButtonControl(position, GUIControlContent.ForText(text), skin.button, 0);
        }

        public static bool RepeatButton(Rect position, Texture image)
        {
            return RepeatButtonControl(position, GUIControlContent.ForImage(image), skin.button, 0);
        }

        public static bool RepeatButton(Rect position, GUIControlContent content)
        {
            return RepeatButtonControl(position, content, skin.button, 0);
        }

        public static bool RepeatButton(Rect position, string text, GUIStyle style)
        {
            return RepeatButtonControl(position, GUIControlContent.ForText(text), style, 0);
        }

        public static bool RepeatButton(Rect position, Texture image, GUIStyle style)
        {
            return RepeatButtonControl(position, GUIControlContent.ForImage(image), style, 0);
        }

        public static bool RepeatButton(Rect position, GUIControlContent content, GUIStyle style)
        {
            return RepeatButtonControl(position, content, style, 0);
        }

        // True on the release inside and on every repaint while held inside;
        // the scrollbars' arrows are these with focus type 2.
        internal static bool RepeatButtonControl(Rect position, GUIControlContent content, GUIStyle style, int focusType)
        {
            GUIUtility.CheckInsideGUI();
            int id = GUIUtility.AllocateControlID(repeatButtonHint, focusType, position);
            Event current = Event.current;
            switch (current.GetTypeForControl(id))
            {
            case EventType.MouseDown:
                if (position.Contains(current.mousePosition))
                {
                    GUIUtility.hotControlID = id;
                    current.Use();
                }
                return false;
            case EventType.MouseUp:
                if (GUIUtility.hotControlID != id)
                    return false;
                GUIUtility.hotControlID = 0;
                current.Use();
                return position.Contains(current.mousePosition);
            case EventType.Repaint:
                style.Draw(position, content, id);
                return GUIUtility.hotControlID == id && position.Contains(current.mousePosition);
            default:
                return false;
            }
        }

        public static bool Toggle(Rect position, bool value, string text)
        {
            return Toggle(position, value, GUIControlContent.ForText(text), skin.toggle);
        }

        public static bool Toggle(Rect position, bool value, Texture image)
        {
            return Toggle(position, value, GUIControlContent.ForImage(image), skin.toggle);
        }

        public static bool Toggle(Rect position, bool value, GUIControlContent content)
        {
            return Toggle(position, value, content, skin.toggle);
        }

        public static bool Toggle(Rect position, bool value, string text, GUIStyle style)
        {
            return Toggle(position, value, GUIControlContent.ForText(text), style);
        }

        public static bool Toggle(Rect position, bool value, Texture image, GUIStyle style)
        {
            return Toggle(position, value, GUIControlContent.ForImage(image), style);
        }

        public static bool Toggle(Rect position, bool value, GUIControlContent content, GUIStyle style)
        {
            GUIUtility.CheckInsideGUI();
            int id = GUIUtility.AllocateControlID(toggleHint, 0, position);
            return ToggleControl(position, id, value, content, style);
        }

        internal static bool ToggleControl(Rect position, int id, bool value, GUIControlContent content, GUIStyle style)
        {
            GUIUtility.CheckInsideGUI();
            Event current = Event.current;
            switch (current.GetTypeForControl(id))
            {
            case EventType.MouseDown:
                if (position.Contains(current.mousePosition))
                {
                    GUIUtility.hotControlID = id;
                    current.Use();
                }
                break;
            case EventType.MouseUp:
                if (GUIUtility.hotControlID == id)
                {
                    GUIUtility.hotControlID = 0;
                    current.Use();
                    if (position.Contains(current.mousePosition))
                    {
                        s_Changed = true;
                        return !value;
                    }
                }
                break;
            case EventType.MouseDrag:
                if (GUIUtility.hotControlID == id)
                    current.Use();
                break;
            case EventType.Repaint:
                style.Draw(position, content, id, value);
                break;
            }
            return value;
        }
    }
}
