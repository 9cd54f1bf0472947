using System;

namespace OrrexSaveData
{
    // Every failure of SaveData: the message names the file, the tag (or
    // that there is none) and the reason.
    public sealed class SaveDataException : Exception
    {
        internal SaveDataException(string file, string tag, string reason) : base(Describe(file, tag, reason))
        {
        }

        internal SaveDataException(string file, string tag, string reason, Exception inner)
            : base(Describe(file, tag, reason), inner)
        {
        }

        private static string Describe(string file, string tag, string reason)
        {
            string where = tag != null ? "tag \"" + tag + "\"" : "no tag";
            return "Save data \"" + file + "\" (" + where + "): " + reason;
        }
    }
}
