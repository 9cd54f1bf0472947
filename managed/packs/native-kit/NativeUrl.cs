using System;

namespace OrrexNativeKit
{
    public sealed class NativeUrl
    {
        public readonly string absoluteString;

        private NativeUrl(string text)
        {
            absoluteString = text;
        }

        // Null for text that is not an absolute address.
        public static NativeUrl FromString(string text)
        {
            Uri address;
            if (string.IsNullOrEmpty(text) || !Uri.TryCreate(text, UriKind.Absolute, out address))
                return null;
            return new NativeUrl(text);
        }

        public override string ToString()
        {
            return absoluteString;
        }
    }

    public sealed class NativeUrlRequest
    {
        public readonly NativeUrl url;

        public NativeUrlRequest(NativeUrl url)
        {
            this.url = url;
        }
    }
}
