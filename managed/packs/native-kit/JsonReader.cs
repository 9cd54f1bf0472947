using System.Collections.Generic;
using System.Globalization;
using System.Text;

namespace OrrexNativeKit
{
    // One pass over the text; every fault names its offset.
    internal sealed class JsonReader
    {
        private readonly string m_Text;
        private int m_Position;

        internal JsonReader(string text)
        {
            m_Text = text;
        }

        internal object ReadDocument()
        {
            SkipWhitespace();
            object value = ReadValue(0);
            SkipWhitespace();
            if (m_Position < m_Text.Length)
                throw Fault(m_Position, "unexpected " + Describe(m_Text[m_Position]) + " after the value");
            return value;
        }

        private JsonException Fault(int offset, string reason)
        {
            return new JsonException(offset, reason);
        }

        private static string Describe(char c)
        {
            if (c < 0x20 || c == 0x7F)
                return "control character U+" + ((int)c).ToString("X4");
            return "'" + c + "'";
        }

        private void SkipWhitespace()
        {
            while (m_Position < m_Text.Length)
            {
                char c = m_Text[m_Position];
                if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
                    break;
                ++m_Position;
            }
        }

        private object ReadValue(int depth)
        {
            if (m_Position >= m_Text.Length)
                throw Fault(m_Position, "unexpected end of text, a value expected");
            char c = m_Text[m_Position];
            switch (c)
            {
            case '{':
                return ReadObject(depth + 1);
            case '[':
                return ReadArray(depth + 1);
            case '"':
                return ReadString();
            case 't':
                ReadWord("true");
                return true;
            case 'f':
                ReadWord("false");
                return false;
            case 'n':
                ReadWord("null");
                return null;
            default:
                if (c == '-' || (c >= '0' && c <= '9'))
                    return ReadNumber();
                throw Fault(m_Position, "unexpected " + Describe(c) + ", a value expected");
            }
        }

        private void ReadWord(string word)
        {
            if (string.CompareOrdinal(m_Text, m_Position, word, 0, word.Length) != 0)
                throw Fault(m_Position, "unknown word, a value expected");
            m_Position += word.Length;
        }

        private void CheckDepth(int depth)
        {
            if (depth > Json.MaxDepth)
                throw Fault(m_Position, "nested deeper than " + Json.MaxDepth + " levels");
        }

        private Dictionary<string, object> ReadObject(int depth)
        {
            CheckDepth(depth);
            Dictionary<string, object> members = new Dictionary<string, object>();
            ++m_Position;
            SkipWhitespace();
            if (m_Position < m_Text.Length && m_Text[m_Position] == '}')
            {
                ++m_Position;
                return members;
            }
            while (true)
            {
                SkipWhitespace();
                if (m_Position >= m_Text.Length)
                    throw Fault(m_Position, "unexpected end of text, a member name expected");
                if (m_Text[m_Position] != '"')
                    throw Fault(m_Position, "unexpected " + Describe(m_Text[m_Position]) + ", a member name expected");
                int nameOffset = m_Position;
                string name = ReadString();
                if (members.ContainsKey(name))
                    throw Fault(nameOffset, "member \"" + name + "\" given twice");
                SkipWhitespace();
                Expect(':', "':' after the member name");
                SkipWhitespace();
                members.Add(name, ReadValue(depth));
                SkipWhitespace();
                if (m_Position < m_Text.Length && m_Text[m_Position] == ',')
                {
                    ++m_Position;
                    continue;
                }
                Expect('}', "',' or '}'");
                return members;
            }
        }

        private List<object> ReadArray(int depth)
        {
            CheckDepth(depth);
            List<object> items = new List<object>();
            ++m_Position;
            SkipWhitespace();
            if (m_Position < m_Text.Length && m_Text[m_Position] == ']')
            {
                ++m_Position;
                return items;
            }
            while (true)
            {
                SkipWhitespace();
                items.Add(ReadValue(depth));
                SkipWhitespace();
                if (m_Position < m_Text.Length && m_Text[m_Position] == ',')
                {
                    ++m_Position;
                    continue;
                }
                Expect(']', "',' or ']'");
                return items;
            }
        }

        private void Expect(char c, string expected)
        {
            if (m_Position >= m_Text.Length)
                throw Fault(m_Position, "unexpected end of text, " + expected + " expected");
            if (m_Text[m_Position] != c)
                throw Fault(m_Position, "unexpected " + Describe(m_Text[m_Position]) + ", " + expected + " expected");
            ++m_Position;
        }

        private string ReadString()
        {
            int start = m_Position;
            ++m_Position;
            StringBuilder text = new StringBuilder();
            while (true)
            {
                if (m_Position >= m_Text.Length)
                    throw Fault(start, "text not closed");
                char c = m_Text[m_Position];
                if (c == '"')
                {
                    ++m_Position;
                    return text.ToString();
                }
                if (c < 0x20)
                    throw Fault(m_Position, "unescaped " + Describe(c) + " in a text");
                if (c != '\\')
                {
                    text.Append(c);
                    ++m_Position;
                    continue;
                }
                int escape = m_Position;
                if (m_Position + 1 >= m_Text.Length)
                    throw Fault(start, "text not closed");
                char kind = m_Text[m_Position + 1];
                m_Position += 2;
                switch (kind)
                {
                case '"': text.Append('"'); break;
                case '\\': text.Append('\\'); break;
                case '/': text.Append('/'); break;
                case 'b': text.Append('\b'); break;
                case 'f': text.Append('\f'); break;
                case 'n': text.Append('\n'); break;
                case 'r': text.Append('\r'); break;
                case 't': text.Append('\t'); break;
                case 'u': AppendCodeUnit(text, escape); break;
                default: throw Fault(escape, "unknown escape \\" + kind);
                }
            }
        }

        // A \u escape at offset escape (its hex digits next); a surrogate
        // must come as a high and a low pair of escapes.
        private void AppendCodeUnit(StringBuilder text, int escape)
        {
            int unit = ReadHex(escape);
            if (unit >= 0xDC00 && unit <= 0xDFFF)
                throw Fault(escape, "lone low surrogate \\u" + unit.ToString("x4"));
            if (unit >= 0xD800 && unit <= 0xDBFF)
            {
                if (m_Position + 1 >= m_Text.Length || m_Text[m_Position] != '\\' || m_Text[m_Position + 1] != 'u')
                    throw Fault(escape, "lone high surrogate \\u" + unit.ToString("x4"));
                int second = m_Position;
                m_Position += 2;
                int low = ReadHex(second);
                if (low < 0xDC00 || low > 0xDFFF)
                    throw Fault(escape, "lone high surrogate \\u" + unit.ToString("x4"));
                text.Append((char)unit);
                text.Append((char)low);
                return;
            }
            text.Append((char)unit);
        }

        private int ReadHex(int escape)
        {
            if (m_Position + 4 > m_Text.Length)
                throw Fault(escape, "\\u needs four hexadecimal digits");
            int value = 0;
            for (int i = 0; i < 4; ++i)
            {
                char c = m_Text[m_Position + i];
                int digit = c >= '0' && c <= '9' ? c - '0'
                          : c >= 'a' && c <= 'f' ? c - 'a' + 10
                          : c >= 'A' && c <= 'F' ? c - 'A' + 10
                          : -1;
                if (digit < 0)
                    throw Fault(escape, "\\u needs four hexadecimal digits");
                value = value * 16 + digit;
            }
            m_Position += 4;
            return value;
        }

        // -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?
        private double ReadNumber()
        {
            int start = m_Position;
            if (m_Text[m_Position] == '-')
                ++m_Position;
            if (m_Position < m_Text.Length && m_Text[m_Position] == '0')
                ++m_Position;
            else if (SkipDigits() == 0)
                throw Fault(m_Position, "a digit expected");
            if (m_Position < m_Text.Length && m_Text[m_Position] == '.')
            {
                ++m_Position;
                if (SkipDigits() == 0)
                    throw Fault(m_Position, "a digit expected after '.'");
            }
            if (m_Position < m_Text.Length && (m_Text[m_Position] == 'e' || m_Text[m_Position] == 'E'))
            {
                ++m_Position;
                if (m_Position < m_Text.Length && (m_Text[m_Position] == '+' || m_Text[m_Position] == '-'))
                    ++m_Position;
                if (SkipDigits() == 0)
                    throw Fault(m_Position, "a digit expected in the exponent");
            }
            double value;
            // Some runtimes overflow to infinity, others throw.
            if (!double.TryParse(m_Text.Substring(start, m_Position - start), NumberStyles.Float,
                                 CultureInfo.InvariantCulture, out value) || double.IsInfinity(value))
                throw Fault(start, "number out of range");
            return value;
        }

        private int SkipDigits()
        {
            int count = 0;
            while (m_Position < m_Text.Length && m_Text[m_Position] >= '0' && m_Text[m_Position] <= '9')
            {
                ++m_Position;
                ++count;
            }
            return count;
        }
    }
}
