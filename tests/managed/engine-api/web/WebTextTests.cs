using System;
using System.Collections;
using System.Collections.Generic;
using System.Linq;
using System.Reflection;
using System.Text;
using OrrexEngine;
using OrrexTesting;

namespace OrrexEngineWebTests
{
    // The managed halves: URL escaping, response header parsing, the text
    // encoding a response names, and the forms' bodies and headers.
    public static class WebTextTests
    {
        private static Dictionary<string, string> Parse(string block)
        {
            MethodInfo parse = typeof(WWW).GetMethod("ParseHeaderString", BindingFlags.NonPublic | BindingFlags.Static);
            try
            {
                return (Dictionary<string, string>)parse.Invoke(null, new object[] { block });
            }
            catch (TargetInvocationException invoked)
            {
                throw invoked.InnerException;
            }
        }

        private static Encoding EncodingOf(Dictionary<string, string> headers)
        {
            MethodInfo of = typeof(WWW).GetMethod("EncodingOfHeaders", BindingFlags.NonPublic | BindingFlags.Static);
            return (Encoding)of.Invoke(null, new object[] { headers });
        }

        [Test]
        public static void HeaderBlocksParseLineByLine()
        {
            var cases = new[]
            {
                new { block = "X: 1\nHTTP/1.1 200 OK", expected = "X=1" },
                new { block = "HTTP/1.1 200 OK\nContent-Type: text/plain", expected = "STATUS=HTTP/1.1 200 OK;CONTENT-TYPE=text/plain" },
                new { block = "a: 1\r\nA: 2", expected = "A=2" },
                new { block = "Name:  spaced ", expected = "NAME= spaced " },
                new { block = "no separator\nb:c", expected = "" },
                new { block = "", expected = "" },
            };
            foreach (var c in cases)
            {
                string got = string.Join(";", Parse(c.block).Select(p => p.Key + "=" + p.Value).ToArray());
                Assert.AreEqual(c.expected, got, c.block);
            }
            Assert.Throws<ArgumentException>(() => Parse(null));
        }

        [Test]
        public static void TheContentTypeNamesTheTextEncoding()
        {
            var cases = new[]
            {
                new { type = "text/plain; charset='latin1'", expected = "iso-8859-1" },
                new { type = "text/plain; CHARSET = \" utf-16 \"", expected = "utf-16" },
                new { type = "text/plain", expected = "utf-8" },
                new { type = "text/plain; charset", expected = "utf-8" },
                new { type = "text/plain; charset=no-such-encoding", expected = "utf-8" },
            };
            foreach (var c in cases)
            {
                Dictionary<string, string> headers = new Dictionary<string, string>();
                headers["CONTENT-TYPE"] = c.type;
                Encoding encoding = null;
                string[] log = NativeFixtures.CaptureLog(() => encoding = EncodingOf(headers));
                Assert.AreEqual(c.expected, encoding.WebName, c.type);
                Assert.AreEqual(c.type.Contains("no-such") ? 1 : 0, log.Length);
            }
            Assert.IsTrue(EncodingOf(new Dictionary<string, string>()) == Encoding.UTF8, "no content type is UTF-8");
        }

        [Test]
        public static void EscapingAndUnescapingURLs()
        {
            Assert.AreEqual("", WWW.EscapeURL(""));
            Assert.AreEqual(null, WWW.EscapeURL(null));
            Assert.AreEqual("a+b%26c", WWW.EscapeURL("a b&c"));
            Assert.AreEqual("%3d%2b%25%23%3b%3f%2f-._~", WWW.EscapeURL("=+%#;?/-._~"));
            Assert.AreEqual("%c3%a9", WWW.EscapeURL("\u00e9"));
            string plain = new string(new[] { 'a', 'b', 'c' });
            Assert.IsTrue(object.ReferenceEquals(plain, WWW.UnEscapeURL(plain)), "nothing to decode: the same string");
            Assert.AreEqual(null, WWW.UnEscapeURL(null));
            var decoded = new[] { new[] { "%4", "%4" }, new[] { "%41", "A" }, new[] { "%zz", "?" }, new[] { "a+b", "a b" },
                                  new[] { "%c3%a9", "\u00e9" }, new[] { "%4G", "?" } };
            foreach (string[] c in decoded)
                Assert.AreEqual(c[1], WWW.UnEscapeURL(c[0]), c[0]);
        }

        [Test]
        public static void CodecTablesEscapeWhatTheirFormsForbid()
        {
            Assert.AreEqual("=7F~", Encoding.ASCII.GetString(WebTextCodec.QEncode(new byte[] { 127, 126 })));
            Assert.AreEqual("a_b=3D=3F=5F=22", WebTextCodec.QEncode("a b=?_\""));
            Assert.AreEqual("a b=?_", WebTextCodec.QDecode("a_b=3D=3F=5F"));
            Assert.IsTrue(WebTextCodec.IsSevenBitClean("plain text ~"), "printable ASCII");
            Assert.IsFalse(WebTextCodec.IsSevenBitClean("tab\there"), "a control byte");
            Assert.IsFalse(WebTextCodec.IsSevenBitClean("\u00e9"), "a byte above 126");
            Assert.AreEqual(63, (int)WebTextCodec.HexToByte(Encoding.ASCII.GetBytes("K0"), 0));
            Assert.Throws<IndexOutOfRangeException>(() => WebTextCodec.HexToByte(new byte[] { 52 }, 0));
        }

        private static string BodyText(WebRequestForm form)
        {
            return Encoding.UTF8.GetString(form.body);
        }

        private static string Boundary(WebRequestForm form)
        {
            string type = (string)form.requestHeaders["Content-Type"];
            const string prefix = "multipart/form-data; boundary=\"";
            Assert.IsTrue(type.StartsWith(prefix) && type.EndsWith("\""), type);
            return type.Substring(prefix.Length, type.Length - prefix.Length - 1);
        }

        [Test]
        public static void TextOnlyFormsAreUrlEncoded()
        {
            WebRequestForm form = new WebRequestForm();
            form.AddTextField("a", 1);
            form.AddTextField("b", "x y");
            Assert.AreEqual("a=1&b=x+y", BodyText(form));
            Assert.AreEqual(1, form.requestHeaders.Count);
            Assert.AreEqual("application/x-www-form-urlencoded", form.requestHeaders["Content-Type"]);

            WebRequestForm sneaky = new WebRequestForm();
            sneaky.AddTextField("b", "x&admin=1");
            sneaky.AddTextField("c d", "\u00e9", Encoding.GetEncoding("iso-8859-1"));
            Assert.AreEqual("b=x%26admin%3d1&c+d=%e9", BodyText(sneaky));
            Assert.AreEqual("", BodyText(new WebRequestForm()));
        }

        [Test]
        public static void FilesMakeAMultipartBody()
        {
            byte[] signature = { 137, 80, 78, 71, 13, 10, 26, 10 };
            var cases = new[]
            {
                new { contents = signature, name = "shot", file = "shot.dat", type = "application/octet-stream" },
                new { contents = signature.Concat(new byte[] { 0 }).ToArray(), name = "shot", file = "shot.png", type = "image/png" },
            };
            foreach (var c in cases)
            {
                WebRequestForm form = new WebRequestForm();
                form.AddTextField("note", "hi");
                form.AddBinaryField(c.name, c.contents);
                string boundary = Boundary(form);
                Assert.AreEqual(40, boundary.Length);
                Assert.IsTrue(boundary.All(char.IsLetterOrDigit), boundary);
                string expected = "\r\n--" + boundary + "\r\nContent-Type: text/plain; charset=\"utf-8\"\r\n" +
                                  "Content-disposition: form-data; name=\"note\"\r\n\r\nhi" +
                                  "\r\n--" + boundary + "\r\nContent-Type: " + c.type + "\r\n" +
                                  "Content-disposition: form-data; name=\"shot\"; filename=\"" + c.file + "\"\r\n\r\n";
                byte[] body = form.body;
                Assert.AreEqual(expected, Encoding.UTF8.GetString(body, 0, Encoding.UTF8.GetByteCount(expected)));
                Assert.AreEqual("\r\n--" + boundary + "--\r\n", Encoding.ASCII.GetString(body, body.Length - 48, 48));
            }
        }

        [Test]
        public static void NamesAndTypesCannotBreakAPartHeader()
        {
            WebRequestForm form = new WebRequestForm();
            form.AddBinaryField("say \"hi\"", new byte[] { 1 }, "a\\b", "a\r\nb");
            form.AddBinaryField("=?x?=", new byte[] { 2 }, "caf\u00e9");
            string body = Encoding.UTF8.GetString(form.body);
            Assert.IsTrue(body.Contains("name=\"=?utf-8?Q?say_=22hi=22?=\"; filename=\"=?utf-8?Q?a=5Cb?=\""), body);
            Assert.IsTrue(body.Contains("Content-Type: ab\r\n"), "the type's line breaks are gone");
            Assert.IsTrue(body.Contains("name=\"=?utf-8?Q?=3D=3Fx=3F=3D?=\"; filename=\"=?utf-8?Q?caf=C3=A9?=\""), body);
            Assert.Throws<NullReferenceException>(() => form.AddBinaryField("none", null));
        }

        [Test]
        public static void APartHoldingTheBoundaryGetsANewOne()
        {
            WebRequestForm clash = new WebRequestForm();
            clash.AddBinaryField("probe", new byte[] { 0 });
            string own = Boundary(clash);
            clash.AddBinaryField("copy", Encoding.ASCII.GetBytes("x" + own + "y"));
            byte[] body = clash.body;
            string used = Boundary(clash);
            Assert.IsFalse(used == own, "a new boundary");
            Assert.IsTrue(Encoding.ASCII.GetString(body).EndsWith("\r\n--" + used + "--\r\n"), "the body closes with the new one");
        }
    }
}
