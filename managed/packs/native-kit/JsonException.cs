using System;

namespace OrrexNativeKit
{
    // A text Json.Parse refuses, with the character offset of the fault
    // (from 0), or a value Json.Write cannot write (offset -1).
    public sealed class JsonException : Exception
    {
        public readonly int offset;
        public readonly string reason;

        internal JsonException(int offset, string reason)
            : base(reason + " at offset " + offset)
        {
            this.offset = offset;
            this.reason = reason;
        }

        internal JsonException(string reason) : base(reason)
        {
            offset = -1;
            this.reason = reason;
        }
    }
}
