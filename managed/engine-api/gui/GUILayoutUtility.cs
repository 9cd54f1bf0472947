using System;
using System.Collections;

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
        internal static Hashtable behaviourCaches;
        internal static Hashtable windowCaches;
        internal static GUILayoutCache current;

        static GUILayoutUtility()
        {
            behaviourCaches = new Hashtable();
            windowCaches = new Hashtable();
            current = new GUILayoutCache();
        }

        public GUILayoutUtility()
        {
        }

        private static void ClearCachedLayouts()
        {
            behaviourCaches.Clear();
            windowCaches.Clear();
        }

        // The cache under the ID, made when there is none.
        internal static GUILayoutCache SelectLayoutCache(int instanceID, bool isWindow)
        {
            Hashtable caches = isWindow ? windowCaches : behaviourCaches;
            GUILayoutCache cache = (GUILayoutCache)caches[instanceID];
            if (cache == null)
            {
                cache = new GUILayoutCache();
                caches[instanceID] = cache;
            }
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
