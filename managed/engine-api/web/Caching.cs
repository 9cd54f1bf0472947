using System.Runtime.CompilerServices;

namespace OrrexEngine
{
    // The on-disk cache of downloaded asset bundles, by URL and version.
    // Its settings (enabled, ready, expirationDelay, the space figures,
    // maximumAvailableDiskSpace, index) come from the manifest.
    public sealed partial class Caching
    {
        public Caching()
        {
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool CleanCache();

        // A cache of the index, by its folder name alone.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool CleanNamedCache(string name);

        // Nothing is deleted on this platform: always false.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool DeleteFromCache(string url);

        // No version is looked up on this platform: always -1.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int GetVersionFromCache(string url);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool IsVersionCached(string url, int version);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool MarkAsUsed(string url, int version);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetNoBackupFlag(string url, int version);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void ResetNoBackupFlag(string url, int version);
    }
}
