using System;
using System.Collections;
using System.Globalization;
using System.Text;

namespace OrrexNativeKit
{
    internal sealed class JsonWriter
    {
        private readonly StringBuilder m_Text = new StringBuilder();

        public override string ToString()
        {
            return m_Text.ToString();
        }

        internal void WriteValue(object value, int depth)
        {
            if (value == null)
            {
                m_Text.Append("null");
                return;
            }
            string text = value as string;
            if (text != null)
            {
                WriteString(text);
                return;
            }
            if (value is bool)
            {
                m_Text.Append((bool)value ? "true" : "false");
                return;
            }
            if (value is double)
            {
                WriteDouble((double)value);
                return;
            }
            if (value is float)
            {
                WriteFloat((float)value);
                return;
            }
            if (value is int || value is long || value is short || value is sbyte || value is byte ||
                value is ushort || value is uint || value is ulong)
            {
                m_Text.Append(((IFormattable)value).ToString(null, CultureInfo.InvariantCulture));
                return;
            }
            IDictionary members = value as IDictionary;
            if (members != null)
            {
                WriteObject(members, depth + 1);
                return;
            }
            IList items = value as IList;
            if (items != null)
            {
                WriteArray(items, depth + 1);
                return;
            }
            throw new JsonException("cannot write a value of type " + value.GetType().FullName);
        }

        private static void CheckDepth(int depth)
        {
            // Also what stops a list that holds itself.
            if (depth > Json.MaxDepth)
                throw new JsonException("nested deeper than " + Json.MaxDepth + " levels");
        }

        private void WriteObject(IDictionary members, int depth)
        {
            CheckDepth(depth);
            m_Text.Append('{');
            bool first = true;
            foreach (DictionaryEntry member in members)
            {
                string name = member.Key as string;
                if (name == null)
                    throw new JsonException("cannot write a member whose key is not a string");
                if (!first)
                    m_Text.Append(',');
                first = false;
                WriteString(name);
                m_Text.Append(':');
                WriteValue(member.Value, depth);
            }
            m_Text.Append('}');
        }

        private void WriteArray(IList items, int depth)
        {
            CheckDepth(depth);
            m_Text.Append('[');
            for (int i = 0; i < items.Count; ++i)
            {
                if (i > 0)
                    m_Text.Append(',');
                WriteValue(items[i], depth);
            }
            m_Text.Append(']');
        }

        private void WriteDouble(double value)
        {
            if (double.IsNaN(value) || double.IsInfinity(value))
                throw new JsonException("cannot write " + value.ToString(CultureInfo.InvariantCulture) +
                                        ": JSON has no such number");
            // Whole numbers as integers (exact: a double this size converts
            // to a long without loss). Otherwise "R" is the shortest text that
            // reads back, but not on every runtime for every value: G17 is.
            if (Math.Floor(value) == value && Math.Abs(value) < 9.2e18)
            {
                m_Text.Append(((long)value).ToString(CultureInfo.InvariantCulture));
                return;
            }
            string text = value.ToString("R", CultureInfo.InvariantCulture);
            if (double.Parse(text, NumberStyles.Float, CultureInfo.InvariantCulture) != value)
                text = value.ToString("G17", CultureInfo.InvariantCulture);
            m_Text.Append(text);
        }

        private void WriteFloat(float value)
        {
            if (float.IsNaN(value) || float.IsInfinity(value))
                throw new JsonException("cannot write " + value.ToString(CultureInfo.InvariantCulture) +
                                        ": JSON has no such number");
            string text = value.ToString("R", CultureInfo.InvariantCulture);
            if (float.Parse(text, NumberStyles.Float, CultureInfo.InvariantCulture) != value)
                text = value.ToString("G9", CultureInfo.InvariantCulture);
            m_Text.Append(text);
        }

        private void WriteString(string text)
        {
            m_Text.Append('"');
            foreach (char c in text)
            {
                switch (c)
                {
                case '"': m_Text.Append("\\\""); break;
                case '\\': m_Text.Append("\\\\"); break;
                case '\b': m_Text.Append("\\b"); break;
                case '\f': m_Text.Append("\\f"); break;
                case '\n': m_Text.Append("\\n"); break;
                case '\r': m_Text.Append("\\r"); break;
                case '\t': m_Text.Append("\\t"); break;
                default:
                    if (c < 0x20)
                        m_Text.Append("\\u").Append(((int)c).ToString("x4"));
                    else
                        m_Text.Append(c);
                    break;
                }
            }
            m_Text.Append('"');
        }
    }
}
