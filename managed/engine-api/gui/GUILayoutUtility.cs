using System;
using System.Collections.Generic;

namespace OrrexEngine
{
    // The laid-out tree of one behaviour or in-game window, kept between the
    // events of a frame: the root, the open containers and the free areas.
    internal sealed class GUILayoutCache
    {
        internal GUILayoutContainer container;
        internal Stack<GUILayoutContainer> containerStack;
        internal GUILayoutContainer areas;

        // The plain elements and containers of this cache's trees, used again
        // by each layout event's tree once the last one is dropped.
        internal GUILayoutPool pool;

        internal GUILayoutCache()
        {
            container = new GUILayoutContainer();
            containerStack = new Stack<GUILayoutContainer>();
            areas = new GUILayoutContainer();
            containerStack.Push(container);
        }

        internal void CopyFrom(GUILayoutCache other)
        {
            container = other.container;
            containerStack = other.containerStack;
            areas = other.areas;
        }
    }

    // The objects of a cache's layout trees. A tree lives from one layout
    // event to the next, so each layout event takes them again from the
    // start: a frame's tree neither allocates them nor leaves them for the
    // collector, which would otherwise copy every live tree it meets.
    internal sealed class GUILayoutPool
    {
        private readonly List<GUILayoutElement> m_Elements = new List<GUILayoutElement>();
        private readonly List<GUILayoutContainer> m_Containers = new List<GUILayoutContainer>();
        private int m_ElementsUsed;
        private int m_ContainersUsed;

        internal void Restart()
        {
            m_ElementsUsed = 0;
            m_ContainersUsed = 0;
        }

        internal GUILayoutElement Element(float minWidth, float maxWidth, float minHeight, float maxHeight,
                                          GUIStyle style, GUILayoutConstraint[] options)
        {
            if (m_ElementsUsed == m_Elements.Count)
            {
                GUILayoutElement made = new GUILayoutElement(minWidth, maxWidth, minHeight, maxHeight, style, options);
                m_Elements.Add(made);
                m_ElementsUsed++;
                return made;
            }
            GUILayoutElement element = m_Elements[m_ElementsUsed++];
            element.Init(minWidth, maxWidth, minHeight, maxHeight, style, options);
            return element;
        }

        // A plain container of this pool's tree.
        internal GUILayoutContainer Container()
        {
            GUILayoutContainer container;
            if (m_ContainersUsed == m_Containers.Count)
            {
                container = new GUILayoutContainer();
                m_Containers.Add(container);
            }
            else
            {
                container = m_Containers[m_ContainersUsed];
                container.Clear();
            }
            m_ContainersUsed++;
            container.pool = this;
            return container;
        }
    }

    // Automatic layout in two steps: the layout event builds a tree of the
    // controls' elements and solves it; every later event of the frame makes
    // the same calls and walks the tree for the solved rectangles. One tree
    // per behaviour (by instance ID) and per in-game window (by window ID);
    // the engine clears them with "ClearCachedLayouts". The layout tells
    // layout and used events by their raw type: a disabled GUI or a missing
    // clip changes neither, and the raw type needs no call into the engine.
    public sealed class GUILayoutUtility
    {
        // Keyed by int, not boxed: each GUI pass selects a cache.
        internal static Dictionary<int, GUILayoutCache> behaviourCaches;
        internal static Dictionary<int, GUILayoutCache> windowCaches;
        // Names the containers of the selected cache.
        internal static GUILayoutCache current;
        internal static Rect placeholderRect;
        private static GUIStyle s_SpaceStyle;

        // The last selection: a pass asks for its cache up to three times.
        private static GUILayoutCache s_LastSelected;
        private static int s_LastSelectedID;
        private static bool s_LastSelectedIsWindow;

        static GUILayoutUtility()
        {
            behaviourCaches = new Dictionary<int, GUILayoutCache>();
            windowCaches = new Dictionary<int, GUILayoutCache>();
            current = new GUILayoutCache();
            placeholderRect = new Rect(0, 0, 1, 1);
        }

        public GUILayoutUtility()
        {
        }

        private static void ClearCachedLayouts()
        {
            behaviourCaches.Clear();
            windowCaches.Clear();
            s_LastSelected = null;
        }

        // The cache under the ID, made when there is none.
        internal static GUILayoutCache SelectLayoutCache(int instanceID, bool isWindow)
        {
            GUILayoutCache cache = s_LastSelected;
            if (cache == null || s_LastSelectedID != instanceID || s_LastSelectedIsWindow != isWindow)
            {
                Dictionary<int, GUILayoutCache> caches = isWindow ? windowCaches : behaviourCaches;
                if (!caches.TryGetValue(instanceID, out cache) || cache == null)
                {
                    cache = new GUILayoutCache();
                    caches[instanceID] = cache;
                }
                s_LastSelected = cache;
                s_LastSelectedID = instanceID;
                s_LastSelectedIsWindow = isWindow;
            }
            current.CopyFrom(cache);
            return cache;
        }

        internal static void BeginBehaviourLayout(int instanceID)
        {
            GUILayoutCache cache = SelectLayoutCache(instanceID, false);
            if (Event.current.rawType != EventType.Layout)
            {
                current.CopyFrom(cache);
                return;
            }
            StartTree(cache, RestartPool(cache).Container());
        }

        private static GUILayoutPool RestartPool(GUILayoutCache cache)
        {
            if (cache.pool == null)
                cache.pool = new GUILayoutPool();
            cache.pool.Restart();
            return cache.pool;
        }

        internal static void BeginWindowLayout(int windowID, GUIStyle style, GUILayoutConstraint[] options)
        {
            GUILayoutCache cache = SelectLayoutCache(windowID, true);
            if (Event.current.rawType != EventType.Layout)
            {
                current.CopyFrom(cache);
                return;
            }
            GUILayoutContainer root = RestartPool(cache).Container();
            root.style = style;
            root.windowID = windowID;
            if (options != null)
                root.ApplyConstraints(options);
            StartTree(cache, root);
        }

        // Each layout event builds the tree anew.
        private static void StartTree(GUILayoutCache cache, GUILayoutContainer root)
        {
            cache.container = root;
            current.container = root;
            current.containerStack.Clear();
            current.containerStack.Push(root);
            GUILayoutContainer areas = cache.pool.Container();
            cache.areas = areas;
            current.areas = areas;
        }

        internal static void EndLayout()
        {
            if (Event.current.rawType == EventType.Layout)
                Layout();
        }

        internal static void Layout()
        {
            GUILayoutContainer root = current.container;
            if (root.windowID == -1)
            {
                root.MeasureWidth();
                root.PlaceHorizontally(0, Mathf.Min(Screen.width, root.maxWidth));
                root.MeasureHeight();
                root.PlaceVertically(0, Mathf.Min(Screen.height, root.maxHeight));
            }
            else
                LayoutSingleContainer(root);
            LayoutFreeContainer(current.areas);
        }

        internal static void LayoutFullScreen()
        {
            GUILayoutContainer root = current.container;
            root.MeasureWidth();
            root.PlaceHorizontally(0, Screen.width);
            root.MeasureHeight();
            root.PlaceVertically(0, Screen.height);
            LayoutFreeContainer(current.areas);
        }

        // The height the behaviour's tree takes at that width; 0 for a
        // window's tree or none.
        internal static float LayoutToWidth(float width)
        {
            GUILayoutContainer root = current.container;
            if (root == null)
                return 0;
            if (root.windowID != -1)
            {
                LayoutSingleContainer(root);
                return 0;
            }
            root.MeasureWidth();
            root.PlaceHorizontally(0, width);
            root.MeasureHeight();
            root.PlaceVertically(0, Mathf.Min(Screen.height, root.maxHeight));
            float height = root.minHeight;
            LayoutFreeContainer(current.areas);
            return height;
        }

        internal static void LayoutFreeContainer(GUILayoutContainer holder)
        {
            foreach (GUILayoutElement entry in holder.entries)
                LayoutSingleContainer((GUILayoutContainer)entry);
            holder.Rewind();
        }

        // Missing window records already logged, by window ID.
        private static Dictionary<int, bool> s_MissingWindows = new Dictionary<int, bool>();

        internal static void LayoutSingleContainer(GUILayoutContainer container)
        {
            GUIWindow window = null;
            if (container.isWindow)
            {
                window = FindWindow(container.windowID);
                // Without its record the window is laid out where its root
                // says, as an area without limits.
                if (window == null)
                {
                    container.MeasureWidth();
                    container.PlaceHorizontally(container.rect.x, container.maxWidth);
                    container.MeasureHeight();
                    container.PlaceVertically(container.rect.y, container.maxHeight);
                    return;
                }
            }
            if (window == null)
            {
                // An area: sized to its content within its own limits.
                float savedMin = container.minWidth, savedMax = container.maxWidth;
                container.MeasureWidth();
                container.PlaceHorizontally(container.rect.x, Mathf.Clamp(container.maxWidth, savedMin, savedMax));
                savedMin = container.minHeight;
                savedMax = container.maxHeight;
                container.MeasureHeight();
                container.PlaceVertically(container.rect.y, Mathf.Clamp(container.maxHeight, savedMin, savedMax));
                return;
            }
            container.MeasureWidth();
            container.PlaceHorizontally(window.rect.x,
                                        Mathf.Clamp(window.rect.width, container.minWidth, container.maxWidth));
            container.MeasureHeight();
            container.PlaceVertically(window.rect.y,
                                      Mathf.Clamp(window.rect.height, container.minHeight, container.maxHeight));
            // The window fits its content; the next declaration keeps this.
            if (container.rect != window.rect)
            {
                window.rect = container.rect;
                window.moved = true;
            }
        }

        // The record of the current window list; the lookup's error is
        // logged once per missing window ID rather than in every layout
        // event.
        internal static GUIWindow FindWindow(int windowID)
        {
            object found = GUIWindowList.current.windows[windowID];
            if (found != null)
            {
                s_MissingWindows.Remove(windowID);
                return (GUIWindow)found;
            }
            if (!s_MissingWindows.ContainsKey(windowID))
            {
                s_MissingWindows[windowID] = true;
                GUIWindowList.current.Get(windowID);
            }
            return null;
        }

        // A plain container from the tree's pool; any other type made new,
        // its children still from the pool.
        private static GUILayoutContainer NewContainer(GUILayoutPool pool, Type type)
        {
            if (pool == null)
                return CreateContainerOfType(type);
            if (type == typeof(GUILayoutContainer))
                return pool.Container();
            GUILayoutContainer container = CreateContainerOfType(type);
            container.pool = pool;
            return container;
        }

        internal static GUILayoutContainer CreateContainerOfType(Type type)
        {
            // The groups' own types without the instance creator: a frame
            // begins many groups.
            if (type == typeof(GUILayoutContainer))
                return new GUILayoutContainer();
            if (type == typeof(GUILayoutScrollContainer))
                return new GUILayoutScrollContainer();
            if (!typeof(GUILayoutContainer).IsAssignableFrom(type))
                throw new ArgumentException(type + " is not a layout container type");
            return (GUILayoutContainer)Activator.CreateInstance(type);
        }

        internal static GUILayoutContainer BeginLayoutContainer(GUIStyle style, GUILayoutConstraint[] options,
                                                                Type type)
        {
            EventType eventType = Event.current.rawType;
            GUILayoutContainer container;
            if (eventType == EventType.Layout || eventType == EventType.Used)
            {
                container = NewContainer(current.container.pool, type);
                container.style = style;
                if (options != null)
                    container.ApplyConstraints(options);
                current.container.Add(container);
            }
            else
            {
                container = current.container.NextEntry() as GUILayoutContainer;
                if (container == null)
                    throw Mismatch(eventType);
                container.Rewind();
            }
            current.containerStack.Push(container);
            current.container = container;
            return container;
        }

        internal static void EndLayoutContainer()
        {
            current.containerStack.Pop();
            current.container = current.containerStack.Peek();
        }

        internal static GUILayoutContainer BeginLayoutArea(GUIStyle style, Type type)
        {
            EventType eventType = Event.current.rawType;
            GUILayoutContainer area;
            if (eventType == EventType.Layout || eventType == EventType.Used)
            {
                area = NewContainer(current.areas.pool, type);
                area.style = style;
                current.areas.Add(area);
            }
            else
            {
                area = current.areas.NextEntry() as GUILayoutContainer;
                if (area == null)
                    throw Mismatch(eventType);
                area.Rewind();
            }
            current.containerStack.Push(area);
            current.container = area;
            return area;
        }

        internal static GUILayoutContainer DoBeginLayoutArea(GUIStyle style, Type type)
        {
            return BeginLayoutArea(style, type);
        }

        private static ArgumentException Mismatch(EventType type)
        {
            return new ArgumentException("GUI layout mismatch: a container was expected (event " + type + ")");
        }

        internal static GUILayoutContainer currentContainer
        {
            get { return current.container; }
        }

        public static Rect GetRect(GUIControlContent content, GUIStyle style)
        {
            return DoGetRect(content, style, null);
        }

        public static Rect GetRect(GUIControlContent content, GUIStyle style, params GUILayoutConstraint[] options)
        {
            return DoGetRect(content, style, options);
        }

        public static Rect GetRect(float width, float height)
        {
            return DoGetRect(width, width, height, height, GUIStyle.none, null);
        }

        public static Rect GetRect(float width, float height, GUIStyle style)
        {
            return DoGetRect(width, width, height, height, style, null);
        }

        public static Rect GetRect(float width, float height, params GUILayoutConstraint[] options)
        {
            return DoGetRect(width, width, height, height, GUIStyle.none, options);
        }

        public static Rect GetRect(float width, float height, GUIStyle style, params GUILayoutConstraint[] options)
        {
            return DoGetRect(width, width, height, height, style, options);
        }

        public static Rect GetRect(float minWidth, float maxWidth, float minHeight, float maxHeight)
        {
            return DoGetRect(minWidth, maxWidth, minHeight, maxHeight, GUIStyle.none, null);
        }

        public static Rect GetRect(float minWidth, float maxWidth, float minHeight, float maxHeight, GUIStyle style)
        {
            return DoGetRect(minWidth, maxWidth, minHeight, maxHeight, style, null);
        }

        public static Rect GetRect(float minWidth, float maxWidth, float minHeight, float maxHeight,
                                   params GUILayoutConstraint[] options)
        {
            return DoGetRect(minWidth, maxWidth, minHeight, maxHeight, GUIStyle.none, options);
        }

        public static Rect GetRect(float minWidth, float maxWidth, float minHeight, float maxHeight, GUIStyle style,
                                   params GUILayoutConstraint[] options)
        {
            return DoGetRect(minWidth, maxWidth, minHeight, maxHeight, style, options);
        }

        private static GUILayoutElement NewElement(float minWidth, float maxWidth, float minHeight, float maxHeight,
                                                   GUIStyle style, GUILayoutConstraint[] options)
        {
            GUILayoutPool pool = current.container.pool;
            if (pool == null)
                return new GUILayoutElement(minWidth, maxWidth, minHeight, maxHeight, style, options);
            return pool.Element(minWidth, maxWidth, minHeight, maxHeight, style, options);
        }

        internal static Rect DoGetRect(GUIControlContent content, GUIStyle style, GUILayoutConstraint[] options)
        {
            GUIUtility.CheckInsideGUI();
            EventType type = Event.current.rawType;
            if (type == EventType.Layout)
            {
                if (style.isHeightDependentOnWidth)
                    current.container.Add(new GUILayoutWrapElement(style, content, options));
                else
                {
                    Vector2 size = style.CalcSize(content);
                    current.container.Add(NewElement(size.x, size.x, size.y, size.y, style, options));
                }
                return placeholderRect;
            }
            if (type == EventType.Used)
                return placeholderRect;
            return current.container.NextEntry().rect;
        }

        internal static Rect DoGetRect(float minWidth, float maxWidth, float minHeight, float maxHeight,
                                       GUIStyle style, GUILayoutConstraint[] options)
        {
            EventType type = Event.current.rawType;
            if (type == EventType.Layout)
            {
                current.container.Add(NewElement(minWidth, maxWidth, minHeight, maxHeight, style, options));
                return placeholderRect;
            }
            if (type == EventType.Used)
                return placeholderRect;
            return current.container.NextEntry().rect;
        }

        public static Rect GetLastRect()
        {
            EventType type = Event.current.rawType;
            if (type == EventType.Layout || type == EventType.Used)
                return placeholderRect;
            return current.container.LastRect();
        }

        public static Rect GetAspectRect(float aspect)
        {
            return DoGetAspectRect(aspect, GUIStyle.none, null);
        }

        public static Rect GetAspectRect(float aspect, GUIStyle style)
        {
            return DoGetAspectRect(aspect, style, null);
        }

        public static Rect GetAspectRect(float aspect, params GUILayoutConstraint[] options)
        {
            return DoGetAspectRect(aspect, GUIStyle.none, options);
        }

        public static Rect GetAspectRect(float aspect, GUIStyle style, params GUILayoutConstraint[] options)
        {
            return DoGetAspectRect(aspect, style, options);
        }

        // The style takes no part: the element keeps no margin.
        internal static Rect DoGetAspectRect(float aspect, GUIStyle style, GUILayoutConstraint[] options)
        {
            EventType type = Event.current.rawType;
            if (type == EventType.Layout)
            {
                current.container.Add(new GUILayoutAspectElement(aspect, options));
                return placeholderRect;
            }
            if (type == EventType.Used)
                return placeholderRect;
            return current.container.NextEntry().rect;
        }

        internal static GUIStyle spaceStyle
        {
            get
            {
                if (s_SpaceStyle == null)
                {
                    s_SpaceStyle = new GUIStyle();
                    s_SpaceStyle.stretchWidth = false;
                }
                return s_SpaceStyle;
            }
        }
    }
}
