using System;
using System.Collections;

namespace OrrexEngine
{
    // The in-game windows of one owner by window ID.
    internal sealed class GUIWindowList
    {
        internal Hashtable windows;

        internal static GUIWindowList current;
        // Lists of owners other than the game view, by owner ID.
        internal static Hashtable editorWindowLists;

        static GUIWindowList()
        {
            current = new GUIWindowList();
        }

        internal GUIWindowList()
        {
            windows = new Hashtable();
        }

        internal GUIWindow Get(int windowID)
        {
            GUIWindow window = (GUIWindow)windows[windowID];
            if (window == null)
                Debug.LogError("No GUI window with ID " + windowID);
            return window;
        }
    }

    // What one in-game window keeps from event to event: its look, its
    // function, its rectangle and depth, and the GUI settings it was
    // declared with.
    internal sealed class GUIWindow : IComparable
    {
        // Each declaration of the window sets these.
#pragma warning disable 649
        internal GUIStyle style;
        internal GUIControlContent title;
        internal GUI.WindowFunction windowFunction;
        internal GUISkin skin;
        internal Rect rect;
        internal int depth;
        internal int id;
        internal bool used;
        internal bool moved;
        internal bool forceRect;
        internal Color color;
        internal Color backgroundColor;
        internal Color contentColor;
        internal Matrix4x4 matrix;
        internal int controlIDHint;
        internal bool enabled;
#pragma warning restore 649

        // The window whose function runs; null otherwise.
        internal static GUIWindow currentWindow;

        // Windows come in creation order until the window pass reorders
        // them.
        internal GUIWindow(int windowID)
        {
            title = new GUIControlContent();
            id = windowID;
            controlIDHint = ("WindowHint" + windowID).GetHashCode();
            depth = GUIWindowList.current.windows.Count;
        }

        // The window function inside the window's clip; only the focused
        // window shows keyboard focus.
        internal void Do()
        {
            GUIUtility.AllocateControlID(controlIDHint, 2);
            currentWindow = this;
            GUIClip.Push(rect);
            GUIStyle.showKeyboardFocus = GUI.windowToFocus == id;
            try
            {
                windowFunction(id);
            }
            finally
            {
                GUIStyle.showKeyboardFocus = true;
                GUIClip.Pop();
                currentWindow = null;
            }
        }

        internal void RestoreGUIValues()
        {
            GUI.color = color;
            GUI.backgroundColor = backgroundColor;
            GUI.contentColor = contentColor;
            GUI.matrix = matrix;
            GUI.skin = skin;
            GUI.enabled = enabled;
        }

        public int CompareTo(object other)
        {
            return depth - ((GUIWindow)other).depth;
        }
    }

    // A window drag: where the pointer and the window were when it began.
    internal sealed class GUIWindowDragState
    {
        internal Vector2 dragStartPosition;
        internal Rect dragStartRect;

        public GUIWindowDragState()
        {
            dragStartPosition = Vector2.zero;
            dragStartRect = new Rect(0, 0, 0, 0);
        }
    }
}
