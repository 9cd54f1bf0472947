namespace OrrexEngine
{
    // Declaring in-game windows, dragging them and changing their order.
    // The window pass (BeginWindows, EndWindows) lays them out, draws them
    // and hands them their input.
    public sealed partial class GUI
    {
        // The whole window, however large.
        private static readonly Rect s_WholeWindow = new Rect(0, 0, 10000, 10000);

        public static Rect Window(int id, Rect clientRect, WindowFunction func, string text)
        {
            return WindowControl(id, clientRect, func, GUIControlContent.ForText(text), skin.window, true);
        }

        public static Rect Window(int id, Rect clientRect, WindowFunction func, Texture image)
        {
            return WindowControl(id, clientRect, func, GUIControlContent.ForImage(image), skin.window, true);
        }

        public static Rect Window(int id, Rect clientRect, WindowFunction func, GUIControlContent content)
        {
            return WindowControl(id, clientRect, func, content, skin.window, true);
        }

        public static Rect Window(int id, Rect clientRect, WindowFunction func, string text, GUIStyle style)
        {
            return WindowControl(id, clientRect, func, GUIControlContent.ForText(text), style, true);
        }

        public static Rect Window(int id, Rect clientRect, WindowFunction func, Texture image, GUIStyle style)
        {
            return WindowControl(id, clientRect, func, GUIControlContent.ForImage(image), style, true);
        }

        public static Rect Window(int id, Rect clientRect, WindowFunction func, GUIControlContent content,
                                  GUIStyle style)
        {
            return WindowControl(id, clientRect, func, content, style, true);
        }

        // Declares the window for this frame; a window the user dragged or
        // the layout resized keeps its own rectangle once.
        internal static Rect WindowControl(int id, Rect clientRect, WindowFunction func, GUIControlContent title,
                                           GUIStyle style, bool forceRect)
        {
            GUIUtility.CheckInsideGUI();
            GUIWindowList list = GUIWindowList.current;
            GUIWindow window = (GUIWindow)list.windows[id];
            if (window == null)
            {
                window = new GUIWindow(id);
                list.windows[id] = window;
                windowsChanged = true;
            }
            if (!window.moved)
                window.rect = clientRect;
            window.moved = false;
            window.style = style;
            window.title.text = title.text;
            window.title.image = title.image;
            window.title.tooltip = title.tooltip;
            window.windowFunction = func;
            window.used = true;
            window.enabled = enabled;
            window.color = color;
            window.backgroundColor = backgroundColor;
            window.contentColor = contentColor;
            window.matrix = matrix;
            window.skin = skin;
            window.forceRect = forceRect;
            return window.rect;
        }

        public static void DragWindow()
        {
            DragWindow(s_WholeWindow);
        }

        // Makes that part of the running window a handle that drags it.
        public static void DragWindow(Rect position)
        {
            GUIUtility.CheckInsideGUI();
            GUIWindow window = GUIWindow.currentWindow;
            if (window == null)
            {
                Debug.LogError("DragWindow can only be called inside a window function");
                return;
            }
            int id = GUIUtility.AllocateControlID(2);
            GUIWindowDragState state = (GUIWindowDragState)GUIUtility.StateObjectFor(typeof(GUIWindowDragState), id);
            Event current = Event.current;
            switch (current.GetTypeForControl(id))
            {
            case EventType.MouseDown:
                if (position.Contains(current.mousePosition) && GUIUtility.hotControlID == 0)
                {
                    GUIUtility.hotControlID = id;
                    current.Use();
                    Vector3 corner = window.matrix.MultiplyPoint(new Vector3(window.rect.x, window.rect.y, 0));
                    state.dragStartPosition = GUIClip.GetAbsoluteMousePosition() - new Vector2(corner.x, corner.y);
                    state.dragStartRect = window.rect;
                }
                break;
            case EventType.MouseUp:
                if (GUIUtility.hotControlID == id)
                {
                    GUIUtility.hotControlID = 0;
                    current.Use();
                }
                break;
            case EventType.MouseDrag:
                if (GUIUtility.hotControlID == id)
                {
                    Vector2 moved = GUIClip.GetAbsoluteMousePosition() - state.dragStartPosition;
                    Vector3 p = window.matrix.inverse.MultiplyPoint(new Vector3(moved.x, moved.y, 0));
                    window.rect = new Rect(p.x, p.y, state.dragStartRect.width, state.dragStartRect.height);
                    window.moved = true;
                    current.Use();
                }
                break;
            }
        }

        // In front of every window, beyond the depths the next mouse down
        // renumbers.
        public static void BringWindowToFront(int windowID)
        {
            GUIUtility.CheckInsideGUI();
            GUIWindow window = GUIWindowList.current.Get(windowID);
            if (window == null)
                return;
            int front = 0;
            foreach (GUIWindow other in GUIWindowList.current.windows.Values)
                front = Mathf.Min(front, other.depth);
            window.depth = front - 1;
            windowsChanged = true;
        }

        public static void BringWindowToBack(int windowID)
        {
            GUIUtility.CheckInsideGUI();
            GUIWindow window = GUIWindowList.current.Get(windowID);
            if (window == null)
                return;
            int back = 0;
            foreach (GUIWindow other in GUIWindowList.current.windows.Values)
                back = Mathf.Max(back, other.depth);
            window.depth = back + 1;
            windowsChanged = true;
        }
    }
}
