using System;
using System.Runtime.Serialization;

namespace OrrexEngine
{
    // The engine's exception. Native bindings raise it by name with their
    // message; its HResult is E_POINTER rather than the class library's default.
    [Serializable]
    public class OrrexException : Exception
    {
        private const int Result = unchecked((int)0x80004003);
        private const string DefaultMessage = "An engine operation failed.";

        public OrrexException() : base(DefaultMessage)
        {
            HResult = Result;
        }

        public OrrexException(string message) : base(message)
        {
            HResult = Result;
        }

        public OrrexException(string message, Exception innerException) : base(message, innerException)
        {
            HResult = Result;
        }

        protected OrrexException(SerializationInfo info, StreamingContext context) : base(info, context)
        {
        }
    }
}
