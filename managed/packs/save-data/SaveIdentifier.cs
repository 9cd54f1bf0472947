using System.IO;
using OrrexEngine;

namespace OrrexSaveData
{
    // An identifier resolved: "path?name=value&name=value". The path before
    // the first "?" names a file under the persistent data folder; of the
    // parameters (split on "=" and "&", ignored when the pieces are odd in
    // number, names compared in lower case) only "tag" is read: it names
    // one record of the file. Other parameters are accepted and ignored.
    internal sealed class SaveIdentifier
    {
        internal const string TagParameter = "tag";

        // The file's full path, and the tag (null: the whole file).
        internal readonly string file;
        internal readonly string tag;

        private SaveIdentifier(string file, string tag)
        {
            this.file = file;
            this.tag = tag;
        }

        internal bool hasTag
        {
            get { return tag != null; }
        }

        // The tag records are found by: a file saved without one holds a
        // record with the empty tag.
        internal string recordTag
        {
            get { return tag ?? ""; }
        }

        // Refuses (SaveDataException) a path that is empty, names a folder,
        // or could leave the persistent data folder: identifiers are the
        // scripts' fixed texts, and a rooted path or ".." would write
        // anywhere.
        internal static SaveIdentifier Resolve(string identifier)
        {
            if (identifier == null)
                throw new SaveDataException("", null, "no identifier");
            int question = identifier.IndexOf('?');
            string path = question < 0 ? identifier : identifier.Substring(0, question);
            string tag = question < 0 ? null : FindTag(identifier.Substring(question + 1));
            string refusal = RefusePath(path);
            if (refusal != null)
                throw new SaveDataException(path, tag, refusal);
            string folder = Application.persistentDataPath;
            if (string.IsNullOrEmpty(folder))
                throw new SaveDataException(path, tag, "there is no persistent data folder");
            return new SaveIdentifier(Path.Combine(folder, path), tag);
        }

        private static string FindTag(string parameters)
        {
            string[] pieces = parameters.Split('=', '&');
            if (pieces.Length % 2 != 0)
                return null;
            for (int i = 0; i < pieces.Length; i += 2)
            {
                if (pieces[i].ToLowerInvariant() == TagParameter)
                    return pieces[i + 1];
            }
            return null;
        }

        private static string RefusePath(string path)
        {
            if (path.Length == 0 || path[path.Length - 1] == '/')
                return "the identifier names no file";
            if (path.IndexOf('\0') >= 0)
                return "the path holds a NUL character";
            if (Path.IsPathRooted(path))
                return "the path is absolute; it must stay inside the persistent data folder";
            foreach (string part in path.Split('/'))
            {
                if (part == "..")
                    return "the path climbs out with \"..\"; it must stay inside the persistent data folder";
            }
            return null;
        }
    }
}
