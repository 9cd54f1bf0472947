using System;
using OrrexEngine;
using OrrexTesting;

namespace GameLocalizationTests
{
    // The markup reader and its path lookup, on small documents.
    public class MarkupReaderTests
    {
        static string Tree(string document)
        {
            return MarkupDump.Of(new MarkupReader().Parse(document));
        }

        [Test]
        public static void OneElementIsAListOfOneNodeUnderItsName()
        {
            MarkupNode root = new MarkupReader().Parse("<a>x</a>");
            MarkupNodeList list = (MarkupNodeList)root["a"];
            Assert.AreEqual(1, list.Count, "one node under a");
            MarkupNode node = (MarkupNode)list[0];
            Assert.AreEqual("x", node[MarkupNode.TextKey], "its text");
            Assert.AreEqual("a", node[MarkupNode.NameKey], "its name");
            Assert.AreEqual("", root[MarkupNode.TextKey], "the root's text");
            Assert.IsFalse(root.ContainsKey(MarkupNode.NameKey), "the root has no name");
        }

        struct Case
        {
            public string name, document, tree;
            public Case(string name, string document, string tree)
            {
                this.name = name;
                this.document = document;
                this.tree = tree;
            }
        }

        static readonly Case[] s_Cases =
        {
            new Case("siblings of one name share a list, in document order", "<r><a>1</a><b></b><a>2</a></r>",
                     "{_text: \"\", r: [{_name: \"r\", _text: \"\", a: [{_name: \"a\", _text: \"1\"}, {_name: \"a\", _text: \"2\"}], " +
                     "b: [{_name: \"b\", _text: \"\"}]}]}"),
            new Case("a slash right after the name opens an element named with it, which stays open", "<a/><b></b>",
                     "{_text: \"\", a/: [{_name: \"a/\", _text: \"\", b: [{_name: \"b\", _text: \"\"}]}]}"),
            new Case("a separated slash closes the element", "<a /><b></b>",
                     "{_text: \"\", a: [{_name: \"a\", _text: \"\"}], b: [{_name: \"b\", _text: \"\"}]}"),
            new Case("a declaration without dashes swallows the rest", "<r><!DOCTYPE r><a>x</a></r>",
                     "{_text: \"\", r: [{_name: \"r\", _text: \"\"}]}"),
            new Case("a character-data opener ending on the last character", "<r></r><![CDATA[",
                     "{_text: \"\", r: [{_name: \"r\", _text: \"\"}]}"),
            new Case("a character-data opener cut short", "<r></r><![CD",
                     "{_text: \"\", r: [{_name: \"r\", _text: \"\"}]}"),
            new Case("character data keeps markup characters and joins the text", "<r>a<![CDATA[<b> & ]]>c</r>",
                     "{_text: \"\", r: [{_name: \"r\", _text: \"a<b> & c\"}]}"),
            new Case("an unquoted value is dropped, the attribute kept empty", "<a b=1 c=\"2\"></a>",
                     "{_text: \"\", a: [{@b: \"\", @c: \"2\", _name: \"a\", _text: \"\"}]}"),
            new Case("a bare attribute before the self-closing slash is true", "<a b/>",
                     "{_text: \"\", a: [{@b: true, _name: \"a\", _text: \"\"}]}"),
            new Case("a bare attribute before tag close, and an empty quoted value, are empty texts", "<a b></a><c d=\"\"></c>",
                     "{_text: \"\", a: [{@b: \"\", _name: \"a\", _text: \"\"}], c: [{@d: \"\", _name: \"c\", _text: \"\"}]}"),
            new Case("a second value under a key replaces the first", "<a b=\"1\" b=\"2\"></a>",
                     "{_text: \"\", a: [{@b: \"2\", _name: \"a\", _text: \"\"}]}"),
            new Case("instructions and comments inside a quoted value are its text", "<a b=\"<?x?><!--y-->\"></a>",
                     "{_text: \"\", a: [{@b: \"<?x?><!--y-->\", _name: \"a\", _text: \"\"}]}"),
            new Case("instructions and comments are dropped from the text", "<r>a<?p q?>b<!-- c -->d</r>",
                     "{_text: \"\", r: [{_name: \"r\", _text: \"abd\"}]}"),
            new Case("an instruction opened inside a comment hides the comment's end", "<r><!-- <?p --> ?>x</r>",
                     "{_text: \"\", r: [{_name: \"r\", _text: \"\"}]}"),
            new Case("a comment inside character data is dropped", "<r><![CDATA[a<!--b-->c]]></r>",
                     "{_text: \"\", r: [{_name: \"r\", _text: \"ac\"}]}"),
            new Case("a parent collects every text piece, whitespace included", "<r>\n <a>x</a>\n</r>",
                     "{_text: \"\", r: [{_name: \"r\", _text: \"\\n \\n\", a: [{_name: \"a\", _text: \"x\"}]}]}"),
            new Case("a closing tag closes whatever is open", "<a><b>x</a>y</b>",
                     "{_text: \"\", a: [{_name: \"a\", _text: \"y\", b: [{_name: \"b\", _text: \"x\"}]}]}"),
            new Case("an unbalanced document keeps what was built; trailing text is lost", "<a><b>x",
                     "{_text: \"\", a: [{_name: \"a\", _text: \"\", b: [{_name: \"b\", _text: \"\"}]}]}"),
        };

        [Test]
        public static void DocumentsGiveTheirTrees()
        {
            foreach (Case c in s_Cases)
                Assert.AreEqual(c.tree, Tree(c.document), c.name);
        }

        [Test]
        public static void AClosingTagWithNothingOpenAndANameTakenByAValueRaise()
        {
            Assert.Throws<ArgumentOutOfRangeException>(() => new MarkupReader().Parse("</a>"));
            Assert.Throws<ArgumentOutOfRangeException>(() => new MarkupReader().Parse("<a></a></b>"));
            Assert.Throws<InvalidCastException>(() => new MarkupReader().Parse("<r b=\"1\"><@b></@b></r>"));
            Assert.Throws<InvalidCastException>(() => new MarkupReader().Parse("<r><_text></_text></r>"));
        }

        const string PathDocument = "<r><a k=\"v\">t<b>u</b><b>w</b></a></r>";

        [Test]
        public static void PathsWalkKeysAndIndices()
        {
            MarkupNode root = new MarkupReader().Parse(PathDocument);
            Assert.AreEqual("v", root.GetObject("r>0>a>0>@k"), "a key's value");
            Assert.AreEqual("v", root.GetValue("r>0>a>0>@k"), "as a text");
            Assert.AreEqual("w", root.GetNode("r>0>a>0>b>1")[MarkupNode.TextKey], "a key and an index give the node");
            Assert.AreEqual(2, root.GetNodeList("r>0>a>0>b").Count, "a path ending on a key gives its list");
            Assert.AreEqual(null, root.GetValue("r>0>a>0"), "a node is no text");
            Assert.AreEqual(null, root.GetObject("r>0>none"), "a missing key");
            Assert.Throws<InvalidCastException>(() => root.GetNode("r>0>a>0>@k"));
            Assert.Throws<InvalidCastException>(() => root.GetNodeList("r>0"));
        }

        [Test]
        public static void APathPastAValueLogsAndGivesTheValue()
        {
            MarkupNode root = new MarkupReader().Parse(PathDocument);
            object found = null;
            string[] logged = NativeFixtures.CaptureLog(() => found = root.GetObject("r>0>a>0>@k>deeper>still"));
            Assert.AreEqual("v", found, "the value reached");
            Assert.AreEqual(1, logged.Length, string.Join("\n", logged));
            Assert.IsTrue(logged[0].Contains("MarkupNode: the path r>0>a>0>@k>deeper>still ends at a value at r>0>a>0>@k"),
                          logged[0]);
        }

        [Test]
        public static void BadIndicesRaise()
        {
            MarkupNode root = new MarkupReader().Parse(PathDocument);
            Assert.Throws<FormatException>(() => root.GetObject("r>first"));
            Assert.Throws<ArgumentOutOfRangeException>(() => root.GetObject("r>1"));
            Assert.Throws<ArgumentOutOfRangeException>(() => root.GetObject("r>-1"));
        }

        [Test]
        public static void EntitiesDecodeOnceInTheirOrder()
        {
            string[,] cases =
            {
                { "&quot;a&quot; &apos;b&apos;", "\"a\" 'b'" },
                { "&lt;tag&gt; &amp; more", "<tag> & more" },
                { "&amp;lt;", "&lt;" },
                { "&amp;amp;", "&amp;" },
                { "plain", "plain" },
                { "", "" },
            };
            for (int i = 0; i < cases.GetLength(0); ++i)
                Assert.AreEqual(cases[i, 1], TextEntities.Decode(cases[i, 0]), cases[i, 0]);
            Assert.AreEqual(null, TextEntities.Decode(null), "null");
        }
    }
}
