using System;
using System.Collections;
using System.Collections.Generic;
using System.IO;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;
using System.Text;

namespace OrrexEngine
{
    // One web request, started when it is made. Poll isDone, or yield it from
    // a coroutine, which then continues once the download has ended; then
    // read the result as bytes, text, a texture, a clip or an asset bundle.
    [StructLayout(LayoutKind.Sequential)]
    public sealed partial class WWW : IDisposable
    {
#pragma warning disable 169, 649
        // The native request, which holds one reference for this object;
        // cleared when it is disposed.
        internal IntPtr m_NativeHandle;
#pragma warning restore 169, 649

        private const string StatusPrefix = "HTTP/";
        private const string StatusKey = "STATUS";
        private const string HeaderSeparator = ": ";
        private const string ContentTypeKey = "CONTENT-TYPE";
        private const string CharsetParameter = "charset";

        public WWW(string url)
        {
            InitWWW(url, null, null);
        }

        public WWW(string url, WebRequestForm form)
        {
            byte[] body = form.body;
            string[] headers = FlattenedHeadersFrom(form.requestHeaders);
            InitWWW(url, body, headers);
        }

        public WWW(string url, byte[] postData)
        {
            InitWWW(url, postData, null);
        }

        public WWW(string url, byte[] postData, Hashtable headers)
        {
            InitWWW(url, postData, FlattenedHeadersFrom(headers));
        }

        // A bundle served from, or stored into, the download cache.
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal extern WWW(string url, int version);

        public void Dispose()
        {
            DestroyWWW(true);
        }

        ~WWW()
        {
            DestroyWWW(false);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void DestroyWWW(bool cancel);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void InitWWW(string url, byte[] postData, string[] iHeaders);

        private static string[] FlattenedHeadersFrom(Hashtable headers)
        {
            if (headers == null)
                return null;
            string[] flattened = new string[headers.Count * 2];
            int i = 0;
            IDictionaryEnumerator entries = headers.GetEnumerator();
            try
            {
                while (entries.MoveNext())
                {
                    DictionaryEntry entry = entries.Entry;
                    flattened[i++] = entry.Key.ToString();
                    flattened[i++] = entry.Value.ToString();
                }
            }
            finally
            {
                IDisposable disposable = entries as IDisposable;
                if (disposable != null)
                    disposable.Dispose();
            }
            return flattened;
        }

        public Dictionary<string, string> responseHeaders
        {
            get
            {
                if (!isDone)
                    throw new OrrexException("WWW is not finished downloading yet");
                return ParseHeaderString(responseHeadersString);
            }
        }

        // The status line under "STATUS" when it comes first; every other
        // "Name: value" line under its upper-cased name, the last one winning.
        private static Dictionary<string, string> ParseHeaderString(string input)
        {
            if (input == null)
                throw new ArgumentException("The header string cannot be null");
            Dictionary<string, string> headers = new Dictionary<string, string>();
            StringReader reader = new StringReader(input);
            bool first = true;
            string line;
            while ((line = reader.ReadLine()) != null)
            {
                if (first)
                {
                    first = false;
                    if (line.StartsWith(StatusPrefix))
                    {
                        headers[StatusKey] = line;
                        continue;
                    }
                }
                int separator = line.IndexOf(HeaderSeparator);
                if (separator == -1)
                    continue;
                headers[line.Substring(0, separator).ToUpper()] = line.Substring(separator + HeaderSeparator.Length);
            }
            return headers;
        }

        private Encoding GetTextEncoder()
        {
            return EncodingOfHeaders(responseHeaders);
        }

        // The charset of the content type, UTF-8 when none is named or the
        // name is unknown (logged).
        private static Encoding EncodingOfHeaders(Dictionary<string, string> headers)
        {
            string contentType;
            if (!headers.TryGetValue(ContentTypeKey, out contentType))
                return Encoding.UTF8;
            int charset = contentType.IndexOf(CharsetParameter, StringComparison.OrdinalIgnoreCase);
            if (charset == -1)
                return Encoding.UTF8;
            int equals = contentType.IndexOf('=', charset);
            if (equals == -1)
                return Encoding.UTF8;
            string name = contentType.Substring(equals + 1).Trim().Trim('\'', '"').Trim();
            try
            {
                return Encoding.GetEncoding(name);
            }
            catch (Exception)
            {
                Debug.Log("Unsupported encoding: '" + name + "'");
                return Encoding.UTF8;
            }
        }

        public string text
        {
            get
            {
                if (!isDone)
                    throw new OrrexException("WWW is not ready downloading yet");
                // A cached request refuses its bytes (logged): no text either.
                byte[] data = bytes;
                return data != null ? GetTextEncoder().GetString(data) : null;
            }
        }

        public string data
        {
            get { return text; }
        }

        public Texture2D texture
        {
            get { return GetTexture(false); }
        }

        public Texture2D textureNonReadable
        {
            get { return GetTexture(true); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern Texture2D GetTexture(bool markNonReadable);

        public AudioClip audioClip
        {
            get { return GetAudioClip(true); }
        }

        public AudioClip GetAudioClip(bool threeD)
        {
            return GetAudioClip(threeD, false);
        }

        public AudioClip GetAudioClip(bool threeD, bool stream)
        {
            return GetAudioClip(threeD, stream, AudioType.Unknown);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern AudioClip GetAudioClip(bool threeD, bool stream, AudioType audioType);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void LoadImageIntoTexture(Texture2D tex);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void LoadOrrexWeb();

        public static string EscapeURL(string s)
        {
            return EscapeURL(s, Encoding.UTF8);
        }

        public static string EscapeURL(string s, Encoding e)
        {
            if (s == null)
                return null;
            if (s == "")
                return "";
            return WebTextCodec.UrlEncode(s, e);
        }

        public static string UnEscapeURL(string s)
        {
            return UnEscapeURL(s, Encoding.UTF8);
        }

        public static string UnEscapeURL(string s, Encoding e)
        {
            if (s == null)
                return null;
            if (s.IndexOf('%') == -1 && s.IndexOf('+') == -1)
                return s;
            return WebTextCodec.UrlDecode(s, e);
        }

        // Fetches the address and waits for it: its body as text, "" when the
        // request failed.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern string GetURL(string url);

        public static Texture2D GetTextureFromURL(string url)
        {
            return new WWW(url).texture;
        }

        public static WWW LoadFromCacheOrDownload(string url, int version)
        {
            return new WWW(url, version);
        }
    }
}
