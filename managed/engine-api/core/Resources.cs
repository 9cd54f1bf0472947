using System;
using System.Runtime.CompilerServices;

namespace OrrexEngine
{
    // Loaded objects, and assets under the build's resource paths, which are
    // matched in lower case.
    public sealed partial class Resources
    {
        // Every loaded object of the type: assets, inactive and hidden ones too.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Object[] FindObjectsOfTypeAll(Type type);

        public static Object Load(string path)
        {
            return Load(path, typeof(Object));
        }

        // The first asset at the path that is of the type, or a game object's
        // component of the type; null when none.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Object Load(string path, Type systemTypeInstance);

        // Everything at the path or under it ("ui" covers "ui/…", not "uikit").
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Object[] LoadAll(string path, Type systemTypeInstance);

        public static Object[] LoadAll(string path)
        {
            return LoadAll(path, typeof(Object));
        }

        // Null in the player, which has no asset database.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Object LoadAssetAtPath(string assetPath, Type type);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Object GetBuiltinResource(Type type, string path);

        // Deletes every asset that nothing in the scene, no asset bundle and no
        // script holds, on the preload manager's queue; done after that frame.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern AsyncOperation UnloadUnusedAssets();

        // Deletes the asset at once; null does nothing.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void UnloadAsset(Object assetToUnload);
    }
}
