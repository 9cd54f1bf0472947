using System;
using System.Collections.Generic;
using System.Globalization;
using System.Text;

namespace GameContent
{
    // JSON as the sources and descriptions need it: members keep their order,
    // numbers keep their text (so 1 stays an integer and 1.5 a float), and a
    // fault names its line.
    public abstract class Json
    {
        public int Line;

        public static Json Parse(string text, string source)
        {
            var reader = new JsonReader(text, source);
            Json value = reader.ReadValue();
            reader.ExpectEnd();
            return value;
        }

        public string ToJson()
        {
            var output = new StringBuilder();
            Write(output, 0);
            output.Append('\n');
            return output.ToString();
        }

        public abstract void Write(StringBuilder output, int indent);

        public abstract Json Copy();

        internal static void Indent(StringBuilder output, int indent)
        {
            output.Append('\n');
            output.Append(' ', indent * 2);
        }
    }

    public sealed class JsonObject : Json
    {
        readonly List<KeyValuePair<string, Json>> members = new List<KeyValuePair<string, Json>>();

        public IEnumerable<KeyValuePair<string, Json>> Members { get { return members; } }
        public int Count { get { return members.Count; } }

        public bool Has(string key) { return Get(key) != null; }

        public Json Get(string key)
        {
            foreach (var member in members)
            {
                if (member.Key == key)
                    return member.Value;
            }
            return null;
        }

        public Json this[string key]
        {
            get { return Get(key); }
            set
            {
                for (int i = 0; i < members.Count; ++i)
                {
                    if (members[i].Key == key)
                    {
                        members[i] = new KeyValuePair<string, Json>(key, value);
                        return;
                    }
                }
                members.Add(new KeyValuePair<string, Json>(key, value));
            }
        }

        public void Remove(string key)
        {
            members.RemoveAll(m => m.Key == key);
        }

        // The first key that allowed does not hold, or null.
        public string UnknownKey(params string[] allowed)
        {
            foreach (var member in members)
            {
                if (Array.IndexOf(allowed, member.Key) < 0)
                    return member.Key;
            }
            return null;
        }

        public override Json Copy()
        {
            var copy = new JsonObject { Line = Line };
            foreach (var member in members)
                copy.members.Add(new KeyValuePair<string, Json>(member.Key, member.Value.Copy()));
            return copy;
        }

        public override void Write(StringBuilder output, int indent)
        {
            if (members.Count == 0)
            {
                output.Append("{}");
                return;
            }
            output.Append('{');
            for (int i = 0; i < members.Count; ++i)
            {
                Indent(output, indent + 1);
                JsonString.WriteText(output, members[i].Key);
                output.Append(": ");
                members[i].Value.Write(output, indent + 1);
                if (i + 1 < members.Count)
                    output.Append(',');
            }
            Indent(output, indent);
            output.Append('}');
        }
    }

    public sealed class JsonArray : Json
    {
        public readonly List<Json> Items = new List<Json>();

        public JsonArray() { }
        public JsonArray(IEnumerable<Json> items) { Items.AddRange(items); }

        public int Count { get { return Items.Count; } }
        public Json this[int index] { get { return Items[index]; } }
        public void Add(Json item) { Items.Add(item); }

        public override Json Copy()
        {
            var copy = new JsonArray { Line = Line };
            foreach (Json item in Items)
                copy.Items.Add(item.Copy());
            return copy;
        }

        public override void Write(StringBuilder output, int indent)
        {
            if (Items.Count == 0)
            {
                output.Append("[]");
                return;
            }
            // Arrays of plain numbers (vertex bytes, say) stay on one line.
            bool flat = Items.TrueForAll(item => item is JsonNumber || item is JsonBool);
            output.Append('[');
            for (int i = 0; i < Items.Count; ++i)
            {
                if (flat)
                {
                    if (i > 0)
                        output.Append(", ");
                }
                else
                {
                    Indent(output, indent + 1);
                }
                Items[i].Write(output, indent + 1);
                if (!flat && i + 1 < Items.Count)
                    output.Append(',');
            }
            if (!flat)
                Indent(output, indent);
            output.Append(']');
        }
    }

    public sealed class JsonString : Json
    {
        public readonly string Value;
        public JsonString(string value) { Value = value; }
        public override Json Copy() { return new JsonString(Value) { Line = Line }; }
        public override void Write(StringBuilder output, int indent) { WriteText(output, Value); }

        internal static void WriteText(StringBuilder output, string text)
        {
            output.Append('"');
            foreach (char c in text)
            {
                switch (c)
                {
                case '"': output.Append("\\\""); break;
                case '\\': output.Append("\\\\"); break;
                case '\n': output.Append("\\n"); break;
                case '\r': output.Append("\\r"); break;
                case '\t': output.Append("\\t"); break;
                default:
                    if (c < 0x20)
                        output.Append("\\u").Append(((int)c).ToString("x4"));
                    else
                        output.Append(c);
                    break;
                }
            }
            output.Append('"');
        }
    }

    public sealed class JsonNumber : Json
    {
        public readonly string Text;
        public JsonNumber(string text) { Text = text; }
        public JsonNumber(long value) { Text = value.ToString(CultureInfo.InvariantCulture); }
        public JsonNumber(double value)
        {
            if (double.IsNaN(value) || double.IsInfinity(value))
                throw new ContentException("a computed number is not finite");
            // Round-trip text, and -0 as 0, so that equal values write alike.
            Text = value == 0 ? "0" : value.ToString("R", CultureInfo.InvariantCulture);
        }
        public bool IsInteger { get { return Text.IndexOfAny(new[] { '.', 'e', 'E' }) < 0; } }
        public double Value { get { return double.Parse(Text, CultureInfo.InvariantCulture); } }
        public override Json Copy() { return new JsonNumber(Text) { Line = Line }; }
        public override void Write(StringBuilder output, int indent) { output.Append(Text); }
    }

    public sealed class JsonBool : Json
    {
        public readonly bool Value;
        public JsonBool(bool value) { Value = value; }
        public override Json Copy() { return new JsonBool(Value) { Line = Line }; }
        public override void Write(StringBuilder output, int indent) { output.Append(Value ? "true" : "false"); }
    }

    public sealed class JsonNull : Json
    {
        public override Json Copy() { return new JsonNull { Line = Line }; }
        public override void Write(StringBuilder output, int indent) { output.Append("null"); }
    }

    sealed class JsonReader
    {
        readonly string text;
        readonly string source;
        int position;
        int line = 1;

        public JsonReader(string text, string source)
        {
            this.text = text;
            this.source = source;
        }

        ContentException Fault(string reason)
        {
            return new ContentException(source + ": line " + line + ": " + reason);
        }

        void SkipSpace()
        {
            while (position < text.Length)
            {
                char c = text[position];
                if (c == '\n')
                    ++line;
                else if (c != ' ' && c != '\t' && c != '\r')
                    return;
                ++position;
            }
        }

        public void ExpectEnd()
        {
            SkipSpace();
            if (position < text.Length)
                throw Fault("text after the JSON value");
        }

        public Json ReadValue()
        {
            SkipSpace();
            if (position >= text.Length)
                throw Fault("the JSON ends early");
            int at = line;
            Json value;
            char c = text[position];
            if (c == '{')
                value = ReadObject();
            else if (c == '[')
                value = ReadArray();
            else if (c == '"')
                value = new JsonString(ReadString());
            else if (c == '-' || (c >= '0' && c <= '9'))
                value = ReadNumber();
            else if (Word("true"))
                value = new JsonBool(true);
            else if (Word("false"))
                value = new JsonBool(false);
            else if (Word("null"))
                value = new JsonNull();
            else
                throw Fault("unexpected character '" + c + "'");
            value.Line = at;
            return value;
        }

        bool Word(string word)
        {
            if (string.CompareOrdinal(text, position, word, 0, word.Length) != 0)
                return false;
            position += word.Length;
            return true;
        }

        JsonObject ReadObject()
        {
            var result = new JsonObject();
            ++position;
            SkipSpace();
            if (position < text.Length && text[position] == '}')
            {
                ++position;
                return result;
            }
            while (true)
            {
                SkipSpace();
                if (position >= text.Length || text[position] != '"')
                    throw Fault("a member name in quotes expected");
                string key = ReadString();
                if (result.Has(key))
                    throw Fault("the member \"" + key + "\" is given twice");
                SkipSpace();
                if (position >= text.Length || text[position] != ':')
                    throw Fault("':' expected after \"" + key + "\"");
                ++position;
                result[key] = ReadValue();
                SkipSpace();
                if (position < text.Length && text[position] == ',')
                {
                    ++position;
                    continue;
                }
                if (position < text.Length && text[position] == '}')
                {
                    ++position;
                    return result;
                }
                throw Fault("',' or '}' expected");
            }
        }

        JsonArray ReadArray()
        {
            var result = new JsonArray();
            ++position;
            SkipSpace();
            if (position < text.Length && text[position] == ']')
            {
                ++position;
                return result;
            }
            while (true)
            {
                result.Add(ReadValue());
                SkipSpace();
                if (position < text.Length && text[position] == ',')
                {
                    ++position;
                    continue;
                }
                if (position < text.Length && text[position] == ']')
                {
                    ++position;
                    return result;
                }
                throw Fault("',' or ']' expected");
            }
        }

        string ReadString()
        {
            var output = new StringBuilder();
            ++position;
            while (true)
            {
                if (position >= text.Length)
                    throw Fault("a text without its closing quote");
                char c = text[position++];
                if (c == '"')
                    return output.ToString();
                if (c == '\n')
                    throw Fault("a line break inside a text");
                if (c != '\\')
                {
                    output.Append(c);
                    continue;
                }
                if (position >= text.Length)
                    throw Fault("a text ends in '\\'");
                char e = text[position++];
                switch (e)
                {
                case '"': output.Append('"'); break;
                case '\\': output.Append('\\'); break;
                case '/': output.Append('/'); break;
                case 'b': output.Append('\b'); break;
                case 'f': output.Append('\f'); break;
                case 'n': output.Append('\n'); break;
                case 'r': output.Append('\r'); break;
                case 't': output.Append('\t'); break;
                case 'u':
                    int code;
                    if (position + 4 > text.Length ||
                        !int.TryParse(text.Substring(position, 4), NumberStyles.HexNumber, CultureInfo.InvariantCulture, out code))
                        throw Fault("a bad \\u escape");
                    output.Append((char)code);
                    position += 4;
                    break;
                default: throw Fault("a bad escape '\\" + e + "'");
                }
            }
        }

        JsonNumber ReadNumber()
        {
            int start = position;
            if (text[position] == '-')
                ++position;
            while (position < text.Length && "0123456789.eE+-".IndexOf(text[position]) >= 0)
                ++position;
            string number = text.Substring(start, position - start);
            double ignored;
            if (!double.TryParse(number, NumberStyles.Float, CultureInfo.InvariantCulture, out ignored))
                throw Fault("a bad number " + number);
            return new JsonNumber(number);
        }
    }

    // A fault in the sources: the build stops with its one line.
    public sealed class ContentException : Exception
    {
        public ContentException(string line) : base(line) { }
    }
}
