using System;
using System.Diagnostics;
using System.IO;
using System.Runtime.InteropServices;

namespace OrrexSaveData
{
    // The file operations of SaveData, one seam: the tests put in one whose
    // writes fail. WriteCrashSafe is the one way a save file is written.
    internal class SaveFileSystem
    {
        internal static SaveFileSystem current = new SaveFileSystem();

        private static readonly string s_TemporarySuffix = ".tmp." + Process.GetCurrentProcess().Id;
        private const string TemporaryMark = ".tmp.";
        private const int ReadOnly = 0;
        // EINVAL: the file system syncs no folders.
        private const int InvalidArgument = 22;
        private static bool s_NoFolderSync;

        [DllImport("__Internal", SetLastError = true)]
        private static extern int open(string path, int flags);

        [DllImport("__Internal", SetLastError = true)]
        private static extern int fsync(int descriptor);

        [DllImport("__Internal")]
        private static extern int close(int descriptor);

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

        // The folder's entries onto the disk, so that a rename into it lasts.
        // Where the platform offers no such call (or the file system takes
        // none), nothing is done; any other refusal raises.
        internal virtual void SyncFolder(string folder)
        {
            if (s_NoFolderSync)
                return;
            int descriptor;
            try
            {
                descriptor = open(folder, ReadOnly);
            }
            catch (Exception missing)
            {
                if (!(missing is EntryPointNotFoundException || missing is DllNotFoundException))
                    throw;
                s_NoFolderSync = true;
                return;
            }
            if (descriptor < 0)
                throw new IOException("the folder \"" + folder + "\" cannot be opened to sync it (error " +
                                      Marshal.GetLastWin32Error() + ")");
            int synced = fsync(descriptor);
            int error = Marshal.GetLastWin32Error();
            close(descriptor);
            if (synced != 0 && error != InvalidArgument)
                throw new IOException("the folder \"" + folder + "\" cannot be synced (error " + error + ")");
        }

        // bytes [0, count) as the file's whole new content. A kill, a crash
        // or a full disk at any moment leaves either the previous file or
        // the new one: the bytes go to "<name>.tmp.<process ID>" in the same
        // folder (made if missing), which is synced and renamed over the
        // name, and then the folder is synced. On failure the temporary is
        // removed, the previous file stays as it was (unless only the
        // folder's sync failed) and the exception goes on. Temporaries that
        // ended processes left beside the name are removed first.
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
                SyncFolder(folder);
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

        // "<name>.tmp.<process ID>" files in the folder whose process has
        // ended; with name "", those of every file. A missing folder has none.
        internal void RemoveAbandonedTemporaries(string folder, string name)
        {
            if (!Directory.Exists(folder))
                return;
            foreach (string path in FilesBeside(folder, name + "*" + TemporaryMark + "*"))
            {
                string file = Path.GetFileName(path);
                int mark = file.LastIndexOf(TemporaryMark, StringComparison.Ordinal);
                int processID;
                if (mark < 0 || (name.Length > 0 && mark != name.Length) ||
                    !file.StartsWith(name, StringComparison.Ordinal) ||
                    !int.TryParse(file.Substring(mark + TemporaryMark.Length), out processID) || !HasEnded(processID))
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
