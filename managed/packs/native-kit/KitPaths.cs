using System;
using System.IO;
using OrrexEngine;

namespace OrrexNativeKit
{
    // Paths from scripts: absolute, relative to the persistent data folder,
    // or file:// addresses.
    internal static class KitPaths
    {
        // The full path, or null with the reason: a relative path must stay
        // inside the persistent data folder.
        internal static string Resolve(string path, out string reason)
        {
            reason = null;
            if (string.IsNullOrEmpty(path))
            {
                reason = "no path given";
                return null;
            }
            if (path.StartsWith("file://", StringComparison.OrdinalIgnoreCase))
            {
                Uri address;
                if (!Uri.TryCreate(path, UriKind.Absolute, out address) || !address.IsFile ||
                    !string.IsNullOrEmpty(address.Host))
                {
                    reason = "not a local file address";
                    return null;
                }
                return Path.GetFullPath(address.LocalPath);
            }
            if (path.IndexOf('\0') >= 0)
            {
                reason = "a path with a NUL character";
                return null;
            }
            if (Path.IsPathRooted(path))
                return Path.GetFullPath(path);
            string root = Path.GetFullPath(Application.persistentDataPath);
            string full = Path.GetFullPath(Path.Combine(root, path));
            string inside = root.EndsWith("/") ? root : root + "/";
            if (!full.StartsWith(inside, StringComparison.Ordinal))
            {
                reason = "a relative path that leaves the persistent data folder";
                return null;
            }
            return full;
        }
    }
}
