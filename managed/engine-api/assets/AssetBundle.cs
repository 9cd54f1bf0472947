using System;
using System.Runtime.CompilerServices;

namespace OrrexEngine
{
    // A set of assets loaded from a file, from memory or from a download;
    // names are matched in lower case. mainAsset comes from the manifest.
    public sealed partial class AssetBundle : Object
    {
        public AssetBundle()
        {
        }

        // Null for a null array; otherwise a request that is done once the
        // bundle is made (its assetBundle null when the bytes are no bundle).
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern AssetBundleCreateRequest CreateFromMemory(byte[] binary);

        // A plain bundle file; null when it cannot be loaded (logged).
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern AssetBundle CreateFromFile(string path);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern bool Contains(string name);

        public Object Load(string name)
        {
            return Load(name, typeof(Object));
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Object Load(string name, Type type);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern AssetBundleRequest LoadAsync(string name, Type type);

        public Object[] LoadAll()
        {
            return LoadAll(typeof(Object));
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Object[] LoadAll(Type type);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void Unload(bool unloadAllLoadedObjects);
    }
}
