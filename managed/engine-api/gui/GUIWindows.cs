using System;
using System.Collections;
using System.Collections.Generic;

namespace OrrexEngine
{
    // The window pass: before the behaviours' GUI code an input event goes
    // to the one window it concerns; after it the layout event keeps the
    // windows declared in the frame and the repaint draws them back to front.
    public sealed partial class GUI
    {
        // Called by the engine before the behaviours' GUI code of each event.
        private static void BeginWindows(int skinMode, IDList idList, int ownerID)
        {
            // A window's function selects its own layout cache and context.
            GUILayoutCache layoutCache = GUILayoutUtility.current;
            GUILayoutContainer savedContainer = layoutCache.container;
            Stack<GUILayoutContainer> savedStack = layoutCache.containerStack;
            GUILayoutContainer savedAreas = layoutCache.areas;
            Matrix4x4 savedMatrix = GUI.matrix;
            if (ownerID == 0)
            {
                if (gameWindowList == null)
                    gameWindowList = new GUIWindowList();
                GUIWindowList.current = gameWindowList;
            }
            else
            {
                if (GUIWindowList.editorWindowLists == null)
                    GUIWindowList.editorWindowLists = new Hashtable();
                GUIWindowList list = (GUIWindowList)GUIWindowList.editorWindowLists[ownerID];
                if (list == null)
                {
                    list = new GUIWindowList();
                    GUIWindowList.editorWindowLists[ownerID] = list;
                }
                GUIWindowList.current = list;
            }

            Event current = Event.current;
            GUIWindow chosen = null;
            switch (current.type)
            {
            case EventType.Layout:
                foreach (GUIWindow window in GUIWindowList.current.windows.Values)
                    window.used = false;
                break;
            case EventType.MouseDown:
                windowToFocus = -1;
                bool hit = false;
                foreach (GUIWindow window in SortedWindows())
                {
                    GUI.matrix = window.matrix;
                    if (window.rect.Contains(current.mousePosition))
                    {
                        windowToFocus = window.id;
                        window.depth = -1;
                        hit = true;
                        break;
                    }
                }
                if (hit || windowsChanged)
                {
                    ArrayList sorted = SortedWindows();
                    for (int i = 0; i < sorted.Count; i++)
                        ((GUIWindow)sorted[i]).depth = i;
                    windowsChanged = false;
                    chosen = FocusedWindow();
                }
                break;
            case EventType.MouseUp:
            case EventType.MouseDrag:
                chosen = GUIUtility.hotControlID == 0 ? WindowUnderMouse() : FocusedWindow();
                break;
            case EventType.DragUpdated:
            case EventType.DragPerform:
            case (EventType)15:
                chosen = WindowUnderMouse();
                break;
            case EventType.Repaint:
                return;
            default:
                chosen = FocusedWindow();
                break;
            }

            if (chosen != null)
            {
                chosen.RestoreGUIValues();
                IDList remembered = GUIUtility.currentIDList;
                bool layout = current.type == EventType.Layout;
                GUIUtility.SelectGUIContext(idList, chosen.id, true, layout, true);
                chosen.Do();
                GUIUtility.SelectGUIContext(remembered, 0, false, layout, false);
                GUIUtility.SetDidGUIWindowsEatLastEvent(true);
            }
            GUI.matrix = savedMatrix;
            layoutCache.container = savedContainer;
            layoutCache.containerStack = savedStack;
            layoutCache.areas = savedAreas;
        }

        // Called by the engine after the behaviours' GUI code, and by the end
        // of each behaviour's pass.
        internal static void EndWindows(IDList idList)
        {
            GUILayoutCache layoutCache = GUILayoutUtility.current;
            GUILayoutContainer savedContainer = layoutCache.container;
            Stack<GUILayoutContainer> savedStack = layoutCache.containerStack;
            GUILayoutContainer savedAreas = layoutCache.areas;
            ResetState();
            Event current = Event.current;
            GUIWindowList list = GUIWindowList.current;
            if (current.type == EventType.Layout)
            {
                Hashtable kept = new Hashtable();
                IDList remembered = GUIUtility.currentIDList;
                foreach (GUIWindow window in list.windows.Values)
                {
                    if (!window.used)
                        continue;
                    GUILayoutConstraint[] options = null;
                    if (window.forceRect)
                        options = new GUILayoutConstraint[] { GUIAutoLayout.Width(window.rect.width),
                                                              GUIAutoLayout.Height(window.rect.height) };
                    GUILayoutUtility.BeginWindowLayout(window.id, window.style, options);
                    window.RestoreGUIValues();
                    GUIUtility.SelectGUIContext(idList, window.id, true, true, true);
                    window.Do();
                    GUILayoutUtility.Layout();
                    kept[window.id] = window;
                }
                GUIUtility.SelectGUIContext(remembered, 0, false, true, false);
                list.windows = kept;
            }
            else if (current.type == EventType.Repaint)
            {
                ArrayList sorted = SortedWindows();
                sorted.Reverse();
                IDList remembered = GUIUtility.currentIDList;
                foreach (GUIWindow window in sorted)
                {
                    window.RestoreGUIValues();
                    bool inside = window.rect.Contains(current.mousePosition);
                    if (window.style != GUIStyle.none)
                        window.style.Draw(window.rect, window.title, inside, false, window.id == windowToFocus, false);
                    if (inside)
                        GUIUtility.mouseUsed = true;
                    GUIUtility.SelectGUIContext(idList, window.id, true, false, true);
                    window.Do();
                }
                GUIUtility.SelectGUIContext(remembered, 0, false, false, false);
            }
            layoutCache.container = savedContainer;
            layoutCache.containerStack = savedStack;
            layoutCache.areas = savedAreas;
        }

        internal static void EndWindowsOfList(IDList idList)
        {
            EndWindows(idList);
        }

        // The current list's windows, smallest depth (frontmost) first.
        internal static ArrayList SortedWindows()
        {
            ArrayList sorted = new ArrayList(GUIWindowList.current.windows.Values);
            sorted.Sort();
            return sorted;
        }

        // The frontmost window under the pointer, each tested under its own
        // matrix.
        internal static GUIWindow WindowUnderMouse()
        {
            foreach (GUIWindow window in SortedWindows())
            {
                // The matrix moves the event's pointer into its space.
                GUI.matrix = window.matrix;
                if (window.rect.Contains(Event.current.mousePosition))
                    return window;
            }
            return null;
        }

        private static GUIWindow FocusedWindow()
        {
            if (windowToFocus == -1)
                return null;
            return (GUIWindow)GUIWindowList.current.windows[windowToFocus];
        }
    }
}
