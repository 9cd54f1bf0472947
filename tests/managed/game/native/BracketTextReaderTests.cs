using System;
using System.Collections;
using System.Text;
using OrrexTesting;

namespace GameNativeTests
{
    public static class BracketTextReaderTests
    {
        // Tables with their keys sorted, texts in single quotes.
        private static string Dump(object value)
        {
            Hashtable table = value as Hashtable;
            if (table != null)
            {
                string[] keys = new string[table.Count];
                table.Keys.CopyTo(keys, 0);
                Array.Sort(keys, string.CompareOrdinal);
                StringBuilder text = new StringBuilder("{");
                for (int i = 0; i < keys.Length; i++)
                    text.Append(i > 0 ? "," : "").Append('\'').Append(keys[i]).Append("':").Append(Dump(table[keys[i]]));
                return text.Append('}').ToString();
            }
            ArrayList list = value as ArrayList;
            if (list != null)
            {
                StringBuilder text = new StringBuilder("[");
                for (int i = 0; i < list.Count; i++)
                    text.Append(i > 0 ? "," : "").Append(Dump(list[i]));
                return text.Append(']').ToString();
            }
            return value is string ? "'" + value + "'" : "(" + (value == null ? "null" : value.GetType().Name) + ")";
        }

        [Test]
        public static void TextsBecomeTablesAndLists()
        {
            string[][] cases =
            {
                new[] { "empty", "", "{}" },
                new[] { "one character", "{", "{}" },
                new[] { "two characters", "{}", "{}" },
                new[] { "two characters that would be a pair", "ab", "{}" },
                new[] { "one pair", "{\"a\":\"b\"}", "{'a':'b'}" },
                new[] { "an empty quoted value", "{\"a\":\"\",\"b\":\"c\"}", "{'a':'','b':'c'}" },
                new[] { "an empty unquoted value stores nothing", "{\"a\":,\"b\":\"c\"}", "{'b':'c'}" },
                new[] { "unquoted values keep their spaces", "{\"a\": b c ,\"d\":e}", "{'a':' b c ','d':'e'}" },
                new[] { "digits are text", "{\"n\":12.5}", "{'n':'12.5'}" },
                new[] { "after a closing quote, appended", "{\"a\":\"b\" c,\"d\":\"e\"}", "{'a':'b c','d':'e'}" },
                new[] { "before an opening quote, dropped", "{\"a\":x\"b\"}", "{'a':'b'}" },
                new[] { "separators inside quotes", "{\"a\":\"x,y:{z}[w]\"}", "{'a':'x,y:{z}[w]'}" },
                new[] { "a later duplicate key wins", "{\"a\":\"1\",\"b\":\"2\",\"a\":\"3\"}", "{'a':'3','b':'2'}" },
                new[] { "a table", "{\"t\":{\"u\":\"v\",\"w\":\"x\"},\"y\":\"z\"}", "{'t':{'u':'v','w':'x'},'y':'z'}" },
                new[] { "a list", "{\"l\":[\"a\",\"b\", c ],\"k\":\"v\"}", "{'k':'v','l':['a','b',' c ']}" },
                new[] { "lists in lists and tables in lists, in order",
                        "{\"l\":[\"a\",[\"b\",[\"c\"]],{\"k\":\"v\",\"m\":[\"d\"]},\"e\"],\"z\":\"y\"}",
                        "{'l':['a',['b',['c']],{'k':'v','m':['d']},'e'],'z':'y'}" },
                new[] { "either closer closes either kind", "{\"l\":[\"a\"},\"t\":{\"k\":\"v\"]}", "{'l':['a'],'t':{'k':'v'}}" },
                new[] { "unbalanced: the table open at the end", "{\"t\":{\"k\":\"v\"}", "{'k':'v'}" },
            };
            foreach (string[] c in cases)
                Assert.AreEqual(c[2], Dump(BracketTextReader.Parse(c[1])), c[0] + ": " + c[1]);
        }

        [Test]
        public static void ACloserWithNothingOpenIsAFormatError()
        {
            string[] texts = { "{\"a\":\"b\"}}}", "{]}" };
            foreach (string text in texts)
            {
                string error = null;
                try
                {
                    BracketTextReader.Parse(text);
                }
                catch (FormatException e)
                {
                    error = e.Message;
                }
                Assert.IsTrue(error != null && error.Contains("closes nothing"), text + ": " + error);
            }
            bool refused = false;
            try
            {
                BracketTextReader.Parse(null);
            }
            catch (ArgumentNullException)
            {
                refused = true;
            }
            Assert.IsTrue(refused, "no text");
        }
    }
}
