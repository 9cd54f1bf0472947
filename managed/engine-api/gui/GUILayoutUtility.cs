using System;
using System.Collections.Generic;

namespace OrrexEngine
{
    // The laid-out tree of one behaviour or in-game window, kept between the
    // events of a frame. No control lays itself out yet, so every cache
    // holds an empty tree.
    internal sealed partial class GUILayoutCache
    {
    }

    // Automatic layout's caches: one per behaviour (by instance ID) and one
    // per in-game window (by window ID). The engine clears them with
    // "ClearCachedLayouts".
    public sealed partial class GUILayoutUtility
    {
        // Keyed by int, not boxed: each GUI pass selects a cache.
        internal static Dictionary<int, GUILayoutCache> behaviourCaches;
        internal static Dictionary<int, GUILayoutCache> windowCaches;
        internal static GUILayoutCache current;

        // The last selection: a pass asks for its cache up to three times.
        private static GUILayoutCache s_LastSelected;
        private static int s_LastSelectedID;
        private static bool s_LastSelectedIsWindow;

        static GUILayoutUtility()
        {
            behaviourCaches = new Dictionary<int, GUILayoutCache>();
            windowCaches = new Dictionary<int, GUILayoutCache>();
            current = new GUILayoutCache();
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
            if (s_LastSelected != null && s_LastSelectedID == instanceID && s_LastSelectedIsWindow == isWindow)
                return s_LastSelected;
            Dictionary<int, GUILayoutCache> caches = isWindow ? windowCaches : behaviourCaches;
            GUILayoutCache cache;
            if (!caches.TryGetValue(instanceID, out cache) || cache == null)
            {
                cache = new GUILayoutCache();
                caches[instanceID] = cache;
            }
            s_LastSelected = cache;
            s_LastSelectedID = instanceID;
            s_LastSelectedIsWindow = isWindow;
            return cache;
        }

        internal static void BeginBehaviourLayout(int instanceID)
        {
            SelectLayoutCache(instanceID, false);
        }

        // Solves the tree at the end of a layout event; an empty tree has
        // nothing to measure or place.
        internal static void EndLayout()
        {
        }
    }
}
