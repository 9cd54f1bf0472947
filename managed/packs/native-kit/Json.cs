using System;

namespace OrrexNativeKit
{
    // Strict RFC 8259 JSON. Parse gives Dictionary<string, object> (members
    // in text order), List<object>, string, double (every number), bool or
    // null; Write takes those, any IDictionary with string keys, any IList,
    // and the integer and floating-point types, and writes text that reads
    // back to the same value and writes again identically.
    public static class Json
    {
        // Objects and arrays nest at most this deep, read or written.
        public const int MaxDepth = 64;

        public static object Parse(string text)
        {
            if (text == null)
                throw new ArgumentNullException("text");
            return new JsonReader(text).ReadDocument();
        }

        public static string Write(object value)
        {
            JsonWriter writer = new JsonWriter();
            writer.WriteValue(value, 0);
            return writer.ToString();
        }
    }
}
