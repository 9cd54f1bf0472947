namespace OrrexEngine
{
    // Windows whose controls the automatic layout places.
    public sealed partial class GUIAutoLayout
    {
        public static Rect Window(int id, Rect screenRect, GUI.WindowFunction func, string text,
                                  params GUILayoutConstraint[] options)
        {
            return DoWindow(id, screenRect, func, GUIControlContent.ForText(text), GUI.skin.window, options);
        }

        public static Rect Window(int id, Rect screenRect, GUI.WindowFunction func, Texture image,
                                  params GUILayoutConstraint[] options)
        {
            return DoWindow(id, screenRect, func, GUIControlContent.ForImage(image), GUI.skin.window, options);
        }

        public static Rect Window(int id, Rect screenRect, GUI.WindowFunction func, GUIControlContent content,
                                  params GUILayoutConstraint[] options)
        {
            return DoWindow(id, screenRect, func, content, GUI.skin.window, options);
        }

        public static Rect Window(int id, Rect screenRect, GUI.WindowFunction func, string text, GUIStyle style,
                                  params GUILayoutConstraint[] options)
        {
            return DoWindow(id, screenRect, func, GUIControlContent.ForText(text), style, options);
        }

        public static Rect Window(int id, Rect screenRect, GUI.WindowFunction func, Texture image, GUIStyle style,
                                  params GUILayoutConstraint[] options)
        {
            return DoWindow(id, screenRect, func, GUIControlContent.ForImage(image), style, options);
        }

        public static Rect Window(int id, Rect screenRect, GUI.WindowFunction func, GUIControlContent content, GUIStyle style,
                                  params GUILayoutConstraint[] options)
        {
            return DoWindow(id, screenRect, func, content, style, options);
        }

        // The window function runs inside the window's own layout tree.
        private static Rect DoWindow(int id, Rect screenRect, GUI.WindowFunction func, GUIControlContent content,
                                     GUIStyle style, GUILayoutConstraint[] options)
        {
            GUIUtility.CheckInsideGUI();
            GUIAutoLayoutWindow window = new GUIAutoLayoutWindow(func, screenRect, content, options);
            return GUI.Window(id, screenRect, window.DoWindow, content, style);
        }
    }

    // One declaration of a laid-out window: its function runs with the
    // window's layout root made ready for it.
    internal sealed class GUIAutoLayoutWindow
    {
        internal GUI.WindowFunction windowFunction;
        internal GUILayoutConstraint[] options;
        internal Rect screenRect;

        // The title is the window record's to keep.
        internal GUIAutoLayoutWindow(GUI.WindowFunction windowFunction, Rect screenRect, GUIControlContent title,
                                     GUILayoutConstraint[] options)
        {
            this.windowFunction = windowFunction;
            this.screenRect = screenRect;
            this.options = options;
        }

        internal void DoWindow(int windowID)
        {
            GUILayoutContainer root = GUILayoutUtility.currentContainer;
            if (Event.current.rawType == EventType.Layout)
            {
                GUIWindow record = GUILayoutUtility.FindWindow(windowID);
                root.resetPosition = true;
                root.rect = screenRect;
                if (options != null)
                    root.ApplyConstraints(options);
                root.isWindow = true;
                root.windowID = windowID;
                // Without its record the window keeps the style it was
                // begun with.
                if (record != null)
                    root.style = record.style;
            }
            else
                root.Rewind();
            windowFunction(windowID);
        }
    }
}
