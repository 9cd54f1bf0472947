using System;
using System.Diagnostics;
using System.IO;

namespace OrrexSaveData
{
    // The file operations of SaveData, one seam: the tests put in one whose
    // writes fail. WriteCrashSafe is the one way a save file is written.
    internal class SaveFileSystem
    {
        internal static SaveFileSystem current = new SaveFileSystem();

        private static readonly string s_TemporarySuffix = ".tmp." + Process.GetCurrentProcess().Id;

        internal virtual bool FileExists(string path)
        {
            return File.Exists(path);
        }

        internal virtual byte[] ReadFile(string path)
        {
            return File.ReadAllBytes(path);
        }

        internal virtual void DeleteFile(string path)
        {
            File.Delete(path);
        }

        internal virtual void CreateFolder(string path)
        {
            Directory.CreateDirectory(path);
        }

        internal virtual Stream CreateFile(string path)
        {
            return new FileStream(path, FileMode.Create, FileAccess.Write, FileShare.None);
        }

        // The stream's bytes onto the disk itself, not only to the system.
        internal virtual void SyncFile(Stream stream)
        {
            FileStream file = stream as FileStream;
            if (file != null)
                file.Flush(true);
            else
                stream.Flush();
        }

        // One rename: the target is the old file or the new one, never neither.
        internal virtual void Rename(string from, string to)
        {
            if (File.Exists(to))
                File.Replace(from, to, null);
            else
                File.Move(from, to);
        }

        internal virtual string[] FilesBeside(string folder, string pattern)
        {
            return Directory.GetFiles(folder, pattern);
        }

        // bytes [0, count) as the file's whole new content. A kill, a crash
        // or a full disk at any moment leaves either the previous file or
        // the new one: the bytes go to "<name>.tmp.<process ID>" in the same
        // folder (made if missing), which is synced and renamed over the
        // name. On failure the temporary is removed, the previous file stays
        // as it was and the exception goes on. Temporaries that ended
        // processes left beside the name are removed first.
        internal void WriteCrashSafe(string target, byte[] bytes, int count)
        {
            string folder = Path.GetDirectoryName(target);
            CreateFolder(folder);
            RemoveAbandonedTemporaries(folder, Path.GetFileName(target));
            string temporary = target + s_TemporarySuffix;
            try
            {
                using (Stream stream = CreateFile(temporary))
                {
                    stream.Write(bytes, 0, count);
                    SyncFile(stream);
                }
                Rename(temporary, target);
            }
            catch (Exception)
            {
                try
                {
                    DeleteFile(temporary);
                }
                catch (Exception)
                {
                    // The write's own failure is the one to report.
                }
                throw;
            }
        }

        private void RemoveAbandonedTemporaries(string folder, string name)
        {
            string prefix = name + ".tmp.";
            foreach (string path in FilesBeside(folder, prefix + "*"))
            {
                string file = Path.GetFileName(path);
                int processID;
                if (!file.StartsWith(prefix, StringComparison.Ordinal) ||
                    !int.TryParse(file.Substring(prefix.Length), out processID) || !HasEnded(processID))
                    continue;
                DeleteFile(path);
            }
        }

        private static bool HasEnded(int processID)
        {
            try
            {
                Process.GetProcessById(processID).Dispose();
                return false;
            }
            catch (ArgumentException)
            {
                return true;
            }
        }
    }
}
