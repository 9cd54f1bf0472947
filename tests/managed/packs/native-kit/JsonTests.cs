using System;
using System.Collections;
using System.Collections.Generic;
using System.Text;
using OrrexNativeKit;
using OrrexTesting;

namespace NativeKitJsonTests
{
    public static class JsonTests
    {
        // A tree in a form that shows types: d: for numbers, s: for texts.
        private static string Show(object value)
        {
            if (value == null)
                return "null";
            if (value is string)
                return "s:" + value;
            if (value is double)
                return "d:" + ((double)value).ToString("R", System.Globalization.CultureInfo.InvariantCulture);
            if (value is bool)
                return (bool)value ? "true" : "false";
            IDictionary members = value as IDictionary;
            if (members != null)
            {
                StringBuilder text = new StringBuilder("{");
                foreach (DictionaryEntry member in members)
                    text.Append(member.Key).Append('=').Append(Show(member.Value)).Append(';');
                return text.Append('}').ToString();
            }
            IList items = value as IList;
            if (items != null)
            {
                StringBuilder text = new StringBuilder("[");
                foreach (object item in items)
                    text.Append(Show(item)).Append(';');
                return text.Append(']').ToString();
            }
            return "?" + value.GetType().Name;
        }

        [Test]
        public static void ATreeReadsWritesAndReadsBackTheSame()
        {
            const string text = "{\"a\":[1,2.5,{\"b\":\"\\u00e9\\ud83d\\ude00\"}],\"c\":true,\"d\":null}";
            Dictionary<string, object> tree = (Dictionary<string, object>)Json.Parse(text);
            Assert.AreEqual("a c d", string.Join(" ", new List<string>(tree.Keys).ToArray()), "members in text order");
            Assert.IsTrue(tree.ContainsKey("d") && tree["d"] == null, "d is present and null");
            List<object> a = (List<object>)tree["a"];
            Assert.AreEqual(1.0, a[0], "every number is a double");
            string b = (string)((Dictionary<string, object>)a[2])["b"];
            Assert.AreEqual("\u00e9\ud83d\ude00", b, "the escapes");
            Assert.AreEqual(2, new System.Globalization.StringInfo(b).LengthInTextElements,
                            "the surrogate pair is one character");

            string first = Json.Write(tree);
            object again = Json.Parse(first);
            Assert.AreEqual(Show(tree), Show(again), "read back the same");
            Assert.AreEqual(first, Json.Write(again), "the second write equals the first");
        }

        [Test]
        public static void TheWriterEscapesAndKeepsNumbersExact()
        {
            Dictionary<string, object> members = new Dictionary<string, object>();
            members["q\"\\"] = "line\nbreak\ttab\u0001\u001f/";
            members["n"] = new List<object> { 2.0, 0.1, 0.1 + 0.2, 1e300, 1e17, 4503599627370497L, 3, 0.1f, (byte)7 };
            Hashtable plain = new Hashtable();
            plain["x"] = new ArrayList { true, false, null };
            members["h"] = plain;
            string text = Json.Write(members);
            Assert.AreEqual("{\"q\\\"\\\\\":\"line\\nbreak\\ttab\\u0001\\u001f/\"," +
                            "\"n\":[2,0.1,0.30000000000000004,1E+300,100000000000000000,4503599627370497,3,0.1,7]," +
                            "\"h\":{\"x\":[true,false,null]}}", text);
            Dictionary<string, object> back = (Dictionary<string, object>)Json.Parse(text);
            Assert.AreEqual("line\nbreak\ttab\u0001\u001f/", back["q\"\\"], "the text reads back");
            List<object> numbers = (List<object>)back["n"];
            Assert.AreEqual(0.1 + 0.2, numbers[2], "seventeen digits where they are needed");
            Assert.AreEqual(text, Json.Write(back), "written again identically");
        }

        [Test]
        public static void FaultsNameTheirOffset()
        {
            string deep = new string('[', 65) + new string(']', 65);
            string[][] cases =
            {
                // name, text, offset, a word of the reason
                new[] { "a member without a value", "{\"a\":}", "5", "value" },
                new[] { "a trailing comma", "[1,]", "3", "value" },
                new[] { "a lone high surrogate", "[\"x\\ud83d\"]", "3", "surrogate" },
                new[] { "a lone low surrogate", "\"\\ude00\"", "1", "surrogate" },
                new[] { "a high surrogate before a letter escape", "\"\\ud83d\\u0041\"", "1", "surrogate" },
                new[] { "65 nested lists", deep, "64", "nested" },
                new[] { "an unescaped control character", "[\"a\u0009b\"]", "3", "control" },
                new[] { "a comment", "[1 /* two */]", "3", "','" },
                new[] { "a leading zero", "01", "1", "after the value" },
                new[] { "a bare fraction", "[.5]", "1", "value" },
                new[] { "an exponent without digits", "1e+", "3", "exponent" },
                new[] { "a number out of range", "[1e400]", "1", "range" },
                new[] { "single quotes", "{'a':1}", "1", "member name" },
                new[] { "an unknown escape", "\"\\x\"", "1", "escape" },
                new[] { "a text not closed", "[\"abc", "1", "closed" },
                new[] { "a member twice", "{\"a\":1,\"a\":2}", "7", "twice" },
                new[] { "nothing", "  ", "2", "end of text" },
                new[] { "two values", "true false", "5", "after the value" },
                new[] { "a misspelt word", "[nul]", "1", "word" },
            };
            foreach (string[] c in cases)
            {
                JsonException fault = Assert.Throws<JsonException>(() => Json.Parse(c[1]));
                Assert.AreEqual(int.Parse(c[2]), fault.offset, c[0] + ": offset (" + fault.Message + ")");
                Assert.IsTrue(fault.reason.Contains(c[3]), c[0] + ": reason \"" + fault.reason + "\"");
            }
            string sixtyFour = new string('[', 64) + new string(']', 64);
            Assert.AreEqual(sixtyFour, Json.Write(Json.Parse(sixtyFour)), "64 levels read and write");
        }

        [Test]
        public static void TheWriterRefusesWhatJsonCannotHold()
        {
            object[][] cases =
            {
                new object[] { "NaN", double.NaN },
                new object[] { "infinity", double.PositiveInfinity },
                new object[] { "a float NaN in a list", new List<object> { 1, float.NaN } },
                new object[] { "a key that is not a text", new Dictionary<object, object> { { 1, 2 } } },
                new object[] { "an unknown type", new object() },
            };
            foreach (object[] c in cases)
                Assert.Throws<JsonException>(() => Json.Write(c[1]));
            List<object> loop = new List<object>();
            loop.Add(loop);
            JsonException deep = Assert.Throws<JsonException>(() => Json.Write(loop));
            Assert.IsTrue(deep.reason.Contains("nested"), "a list that holds itself: " + deep.reason);
        }
    }

    // The runner's data mode plays no bundle: the kit is off the device.
    public static class OffDeviceTests
    {
        [Test]
        public static void NothingNativeRunsInDataMode()
        {
            Assert.IsFalse(NativeDevice.isDevice, "isDevice in data mode");
            Assert.IsFalse(NativeKit.IsMailAvailable(), "mail in data mode");
            string[] log = NativeFixtures.CaptureLog(() => NativeKit.ShowMailComposer("a@b.c", "S", "B", false));
            Assert.AreEqual(1, log.Length, "one warning: " + string.Join(" / ", log));
            Assert.IsTrue(log[0].Contains("ShowMailComposer"), log[0]);
        }
    }
}
