using System;

namespace OrrexSaveData
{
    // Bytes that do not follow the record layout; SaveData reports it as a
    // corrupt record of the file and tag it was reading.
    internal sealed class SaveFormatException : Exception
    {
        internal SaveFormatException(string reason) : base(reason)
        {
        }
    }
}
