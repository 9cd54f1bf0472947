using System;
using System.Collections;
using System.Collections.Generic;
using System.Text;

namespace GameLocalizationTests
{
    // A tree as one line: a node is {key: value, ...} with its keys in
    // ordinal order, a list is [...], texts are quoted with \n escaped and
    // the boolean is true; so a whole tree compares with one golden text.
    public static class MarkupDump
    {
        public static string Of(object value)
        {
            StringBuilder text = new StringBuilder();
            Write(value, text);
            return text.ToString();
        }

        static void Write(object value, StringBuilder text)
        {
            if (value is MarkupNode)
            {
                MarkupNode node = (MarkupNode)value;
                List<string> keys = new List<string>();
                foreach (object key in node.Keys)
                    keys.Add((string)key);
                keys.Sort(string.CompareOrdinal);
                text.Append('{');
                for (int i = 0; i < keys.Count; ++i)
                {
                    if (i > 0)
                        text.Append(", ");
                    text.Append(keys[i]).Append(": ");
                    Write(node[keys[i]], text);
                }
                text.Append('}');
            }
            else if (value is MarkupNodeList)
            {
                text.Append('[');
                bool first = true;
                foreach (object item in (IList)value)
                {
                    if (!first)
                        text.Append(", ");
                    first = false;
                    Write(item, text);
                }
                text.Append(']');
            }
            else if (value is string)
            {
                text.Append('"').Append(((string)value).Replace("\n", "\\n")).Append('"');
            }
            else if (value is bool)
            {
                text.Append((bool)value ? "true" : "false");
            }
            else
            {
                text.Append(value == null ? "null" : "?" + value.GetType().Name);
            }
        }
    }
}
