using System;
using System.IO;
using System.Text;

namespace OrrexEngine
{
    // The byte-level encodings of web forms: URL encoding (percent escapes,
    // '+' for space) and the Q encoding of header words ('=' escapes, '_' for
    // space), their decodings and the 7-bit test.
    public static class WebTextCodec
    {
        private static byte[] upperHexDigits = Encoding.UTF8.GetBytes("0123456789ABCDEF");
        private static byte[] lowerHexDigits = Encoding.UTF8.GetBytes("0123456789abcdef");

        private static byte urlEscapeChar = (byte)'%';
        private static byte urlSpace = (byte)'+';
        // Every printable byte but letters, digits and "-._~", so that no
        // separator of a query or a form ever passes raw.
        private static byte[] urlForbidden = Encoding.UTF8.GetBytes("!\"#$%&'()*+,/:;<=>?@[\\]^`{|}");

        private static byte qEscapeChar = (byte)'=';
        private static byte qSpace = (byte)'_';
        // The escape, the space stand-in and the word's own delimiters, with
        // the header specials, so that an encoded word cannot end early.
        private static byte[] qForbidden = Encoding.UTF8.GetBytes("=?_\"()<>@,;:\\/[].");

        public static byte HexToByte(byte[] text, int offset)
        {
            byte result = 0;
            for (int i = offset; i <= offset + 1; ++i)
            {
                int c = text[i];
                int n;
                if (c >= '0' && c <= '9')
                    n = c - 48;
                else if (c >= 65 && c <= 75)
                    n = c - 55;
                else if (c >= 'a' && c <= 'f')
                    n = c - 87;
                else
                    n = c;
                if (n > 15)
                    return 63;
                result = (byte)(result * 16 + n);
            }
            return result;
        }

        public static byte[] ByteToHex(byte b, byte[] digits)
        {
            return new byte[] { digits[b >> 4], digits[b & 15] };
        }

        public static string UrlEncode(string text)
        {
            return UrlEncode(text, Encoding.UTF8);
        }

        public static string UrlEncode(string text, Encoding e)
        {
            return Encoding.ASCII.GetString(UrlEncode(e.GetBytes(text)));
        }

        public static byte[] UrlEncode(byte[] bytes)
        {
            return Encode(bytes, urlEscapeChar, urlSpace, urlForbidden, false);
        }

        public static string QEncode(string text)
        {
            return QEncode(text, Encoding.UTF8);
        }

        public static string QEncode(string text, Encoding e)
        {
            return Encoding.ASCII.GetString(QEncode(e.GetBytes(text)));
        }

        public static byte[] QEncode(byte[] bytes)
        {
            return Encode(bytes, qEscapeChar, qSpace, qForbidden, true);
        }

        public static byte[] Encode(byte[] input, byte escapeChar, byte space, byte[] forbidden, bool upperCase)
        {
            // Forms encode whole bodies: a table of what must be escaped, and
            // an output of the worst case, cut to size once.
            bool[] escaped = new bool[256];
            for (int b = 0; b < 256; ++b)
                escaped[b] = b < 32 || b > 126;
            for (int i = 0; i < forbidden.Length; ++i)
                escaped[forbidden[i]] = true;
            escaped[32] = false;
            byte[] digits = upperCase ? upperHexDigits : lowerHexDigits;
            byte[] output = new byte[input.Length * 3];
            int length = 0;
            for (int i = 0; i < input.Length; ++i)
            {
                byte b = input[i];
                if (b == 32)
                {
                    output[length++] = space;
                }
                else if (escaped[b])
                {
                    output[length++] = escapeChar;
                    output[length++] = digits[b >> 4];
                    output[length++] = digits[b & 15];
                }
                else
                {
                    output[length++] = b;
                }
            }
            byte[] result = new byte[length];
            Buffer.BlockCopy(output, 0, result, 0, length);
            return result;
        }

        public static bool ContainsByte(byte[] array, byte b)
        {
            for (int i = 0; i < array.Length; ++i)
            {
                if (array[i] == b)
                    return true;
            }
            return false;
        }

        public static string UrlDecode(string text)
        {
            return UrlDecode(text, Encoding.UTF8);
        }

        public static string UrlDecode(string text, Encoding e)
        {
            return e.GetString(UrlDecode(Encoding.ASCII.GetBytes(text)));
        }

        public static byte[] UrlDecode(byte[] bytes)
        {
            return Decode(bytes, urlEscapeChar, urlSpace);
        }

        public static string QDecode(string text)
        {
            return QDecode(text, Encoding.UTF8);
        }

        public static string QDecode(string text, Encoding e)
        {
            return e.GetString(QDecode(Encoding.ASCII.GetBytes(text)));
        }

        public static byte[] QDecode(byte[] bytes)
        {
            return Decode(bytes, qEscapeChar, qSpace);
        }

        public static byte[] Decode(byte[] input, byte escapeChar, byte space)
        {
            using (MemoryStream stream = new MemoryStream(input.Length))
            {
                for (int i = 0; i < input.Length; ++i)
                {
                    if (input[i] == space)
                    {
                        stream.WriteByte(32);
                    }
                    else if (input[i] == escapeChar && i + 2 < input.Length)
                    {
                        stream.WriteByte(HexToByte(input, i + 1));
                        i += 2;
                    }
                    else
                    {
                        stream.WriteByte(input[i]);
                    }
                }
                return stream.ToArray();
            }
        }

        public static bool IsSevenBitClean(string text)
        {
            return IsSevenBitClean(text, Encoding.UTF8);
        }

        public static bool IsSevenBitClean(string text, Encoding e)
        {
            return IsSevenBitClean(e.GetBytes(text));
        }

        public static bool IsSevenBitClean(byte[] bytes)
        {
            for (int i = 0; i < bytes.Length; ++i)
            {
                if (bytes[i] < 32 || bytes[i] > 126)
                    return false;
            }
            return true;
        }
    }
}
