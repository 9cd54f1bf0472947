using System;
using System.Collections;
using System.Runtime.CompilerServices;

namespace OrrexEngine
{
    // Thrown by GUIUtility.ExitGUI to leave the GUI code of the current event
    // at once; the engine's end of the pass catches it.
    public sealed class GUIExitException : Exception
    {
        public GUIExitException()
        {
        }
    }

    // The per-event GUI frame the engine runs around each behaviour's OnGUI,
    // and the shared GUI state the controls reach: hot and keyboard control,
    // control IDs, the mouse-used flag, the default skin and the clipboard.
    public sealed partial class GUIUtility
    {
        private static int s_HotControl;
        private static int s_KeyboardControl;
        internal static int s_SkinMode;
        private static int s_ScriptInstanceID;
        private static IDList s_PendingIDList;
        private static bool s_PendingUseLayout;
        internal static IDList currentIDList;
        internal static bool insideGUI;

        // The rectangle of a control that gives none.
        internal static Rect noRectangle;
        internal static Hashtable focusRects;
        internal static GUIScrollViewState focusScrollView;
        // The innermost open scroll view of each control when it registered
        // its rectangle, so that a Tab move can reveal the control it lands on.
        internal static Hashtable focusScrollViews;
        internal static GUITabSearchState tabSearchState;
        internal static int firstFocusID;
        internal static int previousFocusID;
        internal static int nextFocusID;
        internal static int lastFocusID;

        // Made once when the built-in skin is missing.
        private static GUISkin s_PlainSkin;

        static GUIUtility()
        {
            noRectangle = new Rect(0, 0, 1, 1);
            focusRects = new Hashtable();
            focusScrollViews = new Hashtable();
            tabSearchState = GUITabSearchState.Idle;
        }

        public GUIUtility()
        {
        }

        // Called by the engine before each pass.
        private static void SetBeginGUIArguments(Event evt, int skinMode, int scriptInstanceID, bool useLayout, IDList idList)
        {
            Event.current = evt;
            s_SkinMode = skinMode;
            s_ScriptInstanceID = scriptInstanceID;
            s_PendingIDList = idList;
            s_PendingUseLayout = useLayout;
        }

        private static void BeginGUI()
        {
            insideGUI = true;
            GUI.SelectDefaultSkin();
            GUI.lastTooltip = "";
            GUI.ResetState();
            GUIClip.Begin();
            SelectGUIContext(s_PendingIDList, s_ScriptInstanceID, false, Event.current.type == EventType.Layout, true);
            if (s_PendingUseLayout)
                GUILayoutUtility.BeginBehaviourLayout(s_ScriptInstanceID);
            GUI.changed = false;
        }

        // Whatever the layout or the windows raise, the frame is closed.
        private static void EndGUI(bool doLayout, bool doWindows, IDList idList)
        {
            currentIDList = idList;
            try
            {
                if (doLayout && Event.current.type == EventType.Layout)
                    GUILayoutUtility.EndLayout();
                if (doWindows)
                    GUI.EndWindows(GetInGameWindowsIDList());
                SelectGUIContext(idList, s_ScriptInstanceID, false, false, true);
                GUIClip.End();
            }
            finally
            {
                CloseFrame();
            }
        }

        // True when the exception is (or wraps) the exit exception: the pass
        // was left on purpose. Any other exception is the engine's to log;
        // the frame is closed either way, so that later code outside OnGUI
        // does not find a stale event and passes no inside-GUI check.
        private static bool EndGUIFromException(Exception exception)
        {
            if (exception == null)
                return false;
            try
            {
                GUIClip.EndThroughException();
            }
            finally
            {
                CloseFrame();
            }
            return exception is GUIExitException || exception.InnerException is GUIExitException;
        }

        private static void CloseFrame()
        {
            Event.current = null;
            Internal_ExitGUI();
            insideGUI = false;
            currentIDList = null;
        }

        public static void CheckInsideGUI()
        {
            if (!insideGUI)
                throw new OrrexException("GUI functions can only be called from inside OnGUI.");
        }

        public static void ExitGUI()
        {
            throw new GUIExitException();
        }

        internal static GUISkin GetDefaultSkin()
        {
            return GetDefaultSkin(s_SkinMode);
        }

        // Without the built-in skin (a bundle without the built-in resources)
        // a plain skin of default styles stands in, so the GUI still runs.
        internal static GUISkin GetDefaultSkin(int skinMode)
        {
            GUISkin skin = Internal_LoadSkin(skinMode, typeof(GUISkin)) as GUISkin;
            // A null reference is null without asking the engine.
            if ((object)skin != null && skin != null)
                return skin;
            if (s_PlainSkin == null)
            {
                if ((object)s_PlainSkin == null)
                    Debug.LogError("The built-in GUI skin could not be loaded; a plain skin is used.");
                s_PlainSkin = ScriptableObject.CreateInstance<GUISkin>();
                s_PlainSkin.BuildStyleCache();
            }
            return s_PlainSkin;
        }

        public static int hotControlID
        {
            get { return s_HotControl; }
            set { s_HotControl = value; }
        }

        public static bool anyHotControl
        {
            get { return s_HotControl != 0; }
        }

        public static bool mouseUsed
        {
            get { return GetMouseUsed(); }
            set { SetMouseUsed(value); }
        }

        public static int scriptInstanceID
        {
            get { return s_ScriptInstanceID; }
        }

        public static Vector2 GUIPointToScreen(Vector2 guiPoint)
        {
            return GUIClip.Unclip(guiPoint);
        }

        public static Vector2 ScreenPointToGUI(Vector2 screenPoint)
        {
            return GUIClip.Clip(screenPoint);
        }

        public static void RotateGUIAroundPivot(float angle, Vector2 pivotPoint)
        {
            Matrix4x4 old = GUI.matrix;
            GUI.matrix = Matrix4x4.identity;
            Vector2 pivot = GUIClip.Unclip(pivotPoint);
            Matrix4x4 there = Matrix4x4.TRS(new Vector3(pivot.x, pivot.y, 0), Quaternion.Euler(0, 0, angle), Vector3.one);
            Matrix4x4 back = Matrix4x4.TRS(new Vector3(-pivot.x, -pivot.y, 0), Quaternion.identity, Vector3.one);
            GUI.matrix = there * back * old;
        }

        // Unlike the rotation, the pivot is taken under the matrix in force.
        public static void ScaleGUIAroundPivot(Vector2 scale, Vector2 pivotPoint)
        {
            Matrix4x4 old = GUI.matrix;
            Vector2 pivot = GUIClip.Unclip(pivotPoint);
            Matrix4x4 there = Matrix4x4.TRS(new Vector3(pivot.x, pivot.y, 0), Quaternion.identity, new Vector3(scale.x, scale.y, 1));
            Matrix4x4 back = Matrix4x4.TRS(new Vector3(-pivot.x, -pivot.y, 0), Quaternion.identity, Vector3.one);
            GUI.matrix = there * back * old;
        }

        // Control IDs of the behaviour whose GUI code runs.

        public static int AllocateControlID(int focusType)
        {
            return currentIDList.NextControlID(0, focusType);
        }

        public static int AllocateControlID(int hint, int focusType)
        {
            return currentIDList.NextControlID(hint, focusType);
        }

        public static int AllocateControlID(GUIControlContent content, int focusType)
        {
            return currentIDList.NextControlID(content.controlHint, focusType);
        }

        public static int AllocateControlID(int focusType, Rect rect)
        {
            return currentIDList.NextControlID(0, focusType, rect);
        }

        public static int AllocateControlID(int hint, int focusType, Rect rect)
        {
            return currentIDList.NextControlID(hint, focusType, rect);
        }

        public static int AllocateControlID(GUIControlContent content, int focusType, Rect rect)
        {
            return currentIDList.NextControlID(content.controlHint, focusType, rect);
        }

        public static object StateObjectFor(Type t, int controlID)
        {
            return currentIDList.StateObjectFor(t, controlID);
        }

        public static object FindStateObject(Type t, int controlID)
        {
            return currentIDList.FindStateObject(t, controlID);
        }

        internal static void SkipToControlID(int id)
        {
            currentIDList.SkipToControlID(id);
        }

        internal static void SelectGUIContext(IDList list, int layoutCacheID, bool isWindow, bool isLayoutEvent, bool restart)
        {
            currentIDList = list;
            GUILayoutUtility.SelectLayoutCache(layoutCacheID, isWindow);
            if (restart && currentIDList != null)
                currentIDList.RestartIDs(isLayoutEvent);
        }

        // Keyboard focus. Setting it tells the state object of the old
        // control it lost focus (also when the ID does not change) and the
        // new one it gained it; the running behaviour owns the keyboard.
        public static int keyboardControl
        {
            get { return s_KeyboardControl; }
            set
            {
                IKeyboardFocusReceiver old = (IKeyboardFocusReceiver)FindStateObject(typeof(IKeyboardFocusReceiver), s_KeyboardControl);
                if (old != null)
                    old.OnKeyboardFocusLost();
                s_KeyboardControl = value;
                SetKeyboardScriptInstanceID(s_ScriptInstanceID);
                IKeyboardFocusReceiver gained = (IKeyboardFocusReceiver)FindStateObject(typeof(IKeyboardFocusReceiver), value);
                if (gained != null)
                    gained.OnKeyboardFocusGained();
            }
        }

        private static int Internal_GetKeyboardControl()
        {
            return s_KeyboardControl;
        }

        // The engine clears the focus this way after a mouse down no GUI code
        // used: no notifications.
        private static void Internal_SetKeyboardControl(int id)
        {
            s_KeyboardControl = id;
        }

        // The engine's Tab pass over every behaviour: the focusable controls
        // of the key-down event note the first, the one before and after the
        // focused control, and the last after it.
        private static void BeginTabControlSearch()
        {
            firstFocusID = 0;
            previousFocusID = 0;
            nextFocusID = 0;
            lastFocusID = 0;
            tabSearchState = GUITabSearchState.SeekingCurrent;
        }

        // Stores the new focus directly, without notifications.
        private static void EndTabControlSearch(int direction)
        {
            if (tabSearchState == GUITabSearchState.Idle)
            {
                Debug.LogError(String.Format("EndTabControlSearch without BeginTabControlSearch (direction {0})", direction));
                return;
            }
            int before = s_KeyboardControl;
            if (direction == 1)
            {
                if (tabSearchState == GUITabSearchState.SeekingCurrent || tabSearchState == GUITabSearchState.CurrentFound)
                    s_KeyboardControl = firstFocusID;
                else if (tabSearchState == GUITabSearchState.NextFound)
                    s_KeyboardControl = nextFocusID;
                else
                    Debug.Log("Tab search ended in state " + tabSearchState);
            }
            else if (direction == -1)
            {
                if (tabSearchState == GUITabSearchState.SeekingCurrent)
                    s_KeyboardControl = lastFocusID;
                else if (tabSearchState == GUITabSearchState.CurrentFound || tabSearchState == GUITabSearchState.NextFound)
                    s_KeyboardControl = previousFocusID != 0 ? previousFocusID : lastFocusID;
                else
                    Debug.Log("Tab search ended in state " + tabSearchState);
            }
            RevealKeyboardControl(before);
        }

        // Over the running behaviour's focusable controls. Past either end
        // the focus wraps, or with handOver goes to the next or previous
        // behaviour through the engine.
        internal static void MoveKeyboardFocus(int fromID, bool forward, bool handOver)
        {
            ArrayList candidates = currentIDList.keyboardCandidates;
            int count = candidates.Count;
            int index;
            if (fromID == -1)
            {
                index = -1;
            }
            else
            {
                index = count;
                for (int i = 0; i < count; i++)
                {
                    if ((int)candidates[i] == fromID)
                    {
                        index = i;
                        break;
                    }
                }
            }
            if (index == -1)
                index = forward ? -1 : count;
            index += forward ? 1 : -1;

            if (index >= count)
            {
                if (handOver)
                    SetKeyboardDirection(1);
                else if (count > 0)
                    keyboardControl = (int)candidates[0];
                return;
            }
            if (index < 0)
            {
                if (handOver)
                    SetKeyboardDirection(-1);
                else if (count > 0)
                    keyboardControl = (int)candidates[count - 1];
                return;
            }
            keyboardControl = (int)candidates[index];
        }

        // Moves the focus on and scrolls the scroll view it was registered
        // in so the newly focused control shows.
        internal static void StepFocusAndReveal(bool forward)
        {
            int before = s_KeyboardControl;
            MoveKeyboardFocus(s_KeyboardControl, forward, true);
            RevealKeyboardControl(before);
        }

        // When the focus moved to a control that registered its rectangle
        // inside a scroll view, scrolls that view the least that shows it.
        private static void RevealKeyboardControl(int before)
        {
            if (s_KeyboardControl == before || !focusRects.ContainsKey(s_KeyboardControl))
                return;
            GUIScrollViewState view = (GUIScrollViewState)focusScrollViews[s_KeyboardControl];
            if (view == null)
                return;
            focusScrollView = view;
            view.ScrollTo((Rect)focusRects[s_KeyboardControl]);
        }

        // Tab inside one behaviour: wraps around its own controls.
        internal static void HandleTabKey()
        {
            Event current = Event.current;
            if (current.type != EventType.KeyDown || current.keyCode != KeyCode.Tab)
                return;
            ArrayList candidates = currentIDList.keyboardCandidates;
            int index = candidates.IndexOf(s_KeyboardControl);
            if (index < 0)
                return;
            int before = s_KeyboardControl;
            MoveKeyboardFocus((int)candidates[index], (current.modifiers & EventModifiers.Shift) == 0, false);
            RevealKeyboardControl(before);
        }

        internal static void ClearFocusRects()
        {
            focusRects.Clear();
            focusScrollViews.Clear();
            focusScrollView = null;
        }

        internal static void NameNextControl(string name)
        {
            IDList.nextControlName = name;
        }

        internal static void FocusNamedControl(string name)
        {
            GUIFocusRecord record = (GUIFocusRecord)IDList.namedControls[name];
            if (record != null && record.controlID != s_KeyboardControl)
                record.Focus();
        }

        internal static string FocusedControlName()
        {
            if (s_KeyboardControl < 0)
                return "";
            foreach (DictionaryEntry entry in IDList.namedControls)
            {
                if (((GUIFocusRecord)entry.Value).controlID == s_KeyboardControl)
                    return (string)entry.Key;
            }
            return "";
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern Object Internal_LoadSkin(int skinMode, Type type);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void Internal_ExitGUI();

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern IDList GetInGameWindowsIDList();

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void SetDidGUIWindowsEatLastEvent(bool didEat);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern bool GetMouseUsed();

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void SetMouseUsed(bool used);

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void SetKeyboardScriptInstanceID(int instanceID);

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void SetKeyboardDirection(int direction);

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern int GetKeyboardDirection();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetHasKeyboardControl(bool hasKeyboardControl, int controlID);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool CurrentScriptHasKeyboardFocus();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void UpdateUndoName();
    }
}
