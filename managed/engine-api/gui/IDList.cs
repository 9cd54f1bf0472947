using System;
using System.Collections;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace OrrexEngine
{
    // The control IDs of one behaviour (or of the in-game windows) over the
    // native list of (hint, ID) pairs the engine keeps; the engine makes it
    // and stores the native address in its first field. Asking with the same
    // hints in the same order gives the same IDs in every event.
    [StructLayout(LayoutKind.Sequential)]
    public sealed partial class IDList
    {
        [NonSerialized]
        internal IntPtr m_Ptr;
        // Focusable controls of the last key-down event, in order.
        internal ArrayList keyboardCandidates;

        // Shared by every list and never pruned.
        internal static Hashtable stateObjects;
        internal static Hashtable namedControls;
        internal static string nextControlName;

        static IDList()
        {
            stateObjects = new Hashtable();
            namedControls = new Hashtable();
        }

        public IDList()
        {
            keyboardCandidates = new ArrayList();
        }

        internal int NextControlID(int hint, int focusType)
        {
            return NextControlID(hint, focusType, GUIUtility.noRectangle);
        }

        // Focus type 1 (or 3 and up) takes keyboard focus: such a control
        // joins the Tab order of a key-down event; one given a rectangle is
        // also where the view scrolls to when it gets focus.
        internal int NextControlID(int hint, int focusType, Rect rect)
        {
            Event current = Event.current;
            // Read once: nothing below changes the GUI's enabled state or clip.
            EventType type = current.type;
            if (type == EventType.Used)
                return -1;
            int id = CalculateNextFromHintList(m_Ptr, hint);
            if (nextControlName != null)
            {
                namedControls[nextControlName] = new GUIFocusRecord(id);
                nextControlName = null;
            }
            if (type == EventType.Layout)
                return id;
            if (current.rawType != EventType.KeyDown || !GUI.enabled)
                return id;

            if (focusType == 1 || focusType >= 3)
            {
                keyboardCandidates.Add(id);
                switch (GUIUtility.tabSearchState)
                {
                case GUITabSearchState.SeekingCurrent:
                    if (GUIUtility.firstFocusID == 0)
                        GUIUtility.firstFocusID = id;
                    if (id == GUIUtility.keyboardControl)
                        GUIUtility.tabSearchState = GUITabSearchState.CurrentFound;
                    else
                        GUIUtility.previousFocusID = id;
                    break;
                case GUITabSearchState.CurrentFound:
                    GUIUtility.nextFocusID = id;
                    GUIUtility.tabSearchState = GUITabSearchState.NextFound;
                    break;
                case GUITabSearchState.NextFound:
                    GUIUtility.lastFocusID = id;
                    break;
                }
            }
            if (rect != GUIUtility.noRectangle)
            {
                GUIScrollViewState view = GUI.TopScrollViewState();
                if (id == GUIUtility.keyboardControl)
                    GUIUtility.focusScrollView = view;
                GUIUtility.focusRects[id] = rect;
                GUIUtility.focusScrollViews[id] = view;
            }
            return id;
        }

        internal void RestartIDs(bool clearCandidates)
        {
            ResetIdx(m_Ptr);
            if (clearCandidates)
                keyboardCandidates.Clear();
        }

        internal void SkipToControlID(int id)
        {
            Internal_SkipToControlID(m_Ptr, id);
        }

        // The state object of exactly that type under the ID, made with the
        // type's parameterless constructor when there is none.
        internal object StateObjectFor(Type t, int controlID)
        {
            object state = stateObjects[controlID];
            if (state == null || state.GetType() != t)
            {
                state = Activator.CreateInstance(t);
                stateObjects[controlID] = state;
            }
            return state;
        }

        internal object FindStateObject(Type t, int controlID)
        {
            object state = stateObjects[controlID];
            return t.IsInstanceOfType(state) ? state : null;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void ResetIdx(IntPtr list);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern int CalculateNextFromHintList(IntPtr list, int hint);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern int Internal_SkipToControlID(IntPtr list, int id);
    }

    // A named control: which control, in which window, of which behaviour.
    internal sealed class GUIFocusRecord
    {
        internal int windowID;
        internal int controlID;
        internal int scriptInstanceID;

        internal GUIFocusRecord(int controlID)
        {
            windowID = GUIWindow.currentWindow != null ? GUIWindow.currentWindow.id : -1;
            this.controlID = controlID;
            scriptInstanceID = GUIUtility.scriptInstanceID;
        }

        internal void Focus()
        {
            GUIUtility.keyboardControl = controlID;
            GUI.FocusWindow(windowID);
            GUIUtility.SetKeyboardScriptInstanceID(scriptInstanceID);
        }
    }

    // A state object told when its control gains or loses keyboard focus.
    public interface IKeyboardFocusReceiver
    {
        void OnKeyboardFocusGained();
        void OnKeyboardFocusLost();
    }

    internal enum GUITabSearchState
    {
        Idle = 0,
        SeekingCurrent = 1,
        CurrentFound = 2,
        NextFound = 3,
    }
}
