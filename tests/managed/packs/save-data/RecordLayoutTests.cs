using System;
using System.Collections.Generic;
using System.Text;
using OrrexEngine;
using OrrexSaveData;
using OrrexTesting;

namespace SaveDataTests
{
    // The bytes of each stored type, and each read back as it was saved.
    public static class RecordLayoutTests
    {
        private struct Case
        {
            public string name;
            public Action<string> save;
            public Func<string, object> load;
            public object value;
            public string payload;
        }

        private static Case Single(string name, object value, Func<string, object> load, string payload)
        {
            Case c = new Case();
            c.name = name;
            c.save = id => SaveData.Save(value, id);
            c.load = load;
            c.value = value;
            c.payload = payload;
            return c;
        }

        private static string Show(object value)
        {
            bool[] array = value as bool[];
            if (array != null)
                return "bool[" + string.Join(",", Array.ConvertAll(array, b => b ? "T" : "F")) + "]";
            List<int> list = value as List<int>;
            if (list != null)
                return "List[" + string.Join(",", list.ConvertAll(i => i.ToString()).ToArray()) + "]";
            return value.ToString();
        }

        [Test]
        public static void EachTypeHasItsBytesAndReadsBack()
        {
            string longText = new string('x', 200);
            bool[] three = { true, true, true };
            bool[] mixed = { true, false, true, false };
            List<int> empty = new List<int>();
            List<int> pair = new List<int> { 7, 9 };
            Case[] cases =
            {
                Single("bool true", true, id => SaveData.Load<bool>(id), "09 01 7B"),
                Single("bool false", false, id => SaveData.Load<bool>(id), "09 00 7B"),
                Single("int32 5", 5, id => SaveData.Load<int>(id), "02 05 00 00 00 7B"),
                Single("int32 -2", -2, id => SaveData.Load<int>(id), "02 FE FF FF FF 7B"),
                Single("Vector3 (1, 2, 3)", new Vector3(1f, 2f, 3f), id => SaveData.Load<Vector3>(id),
                       "0B 00 00 80 3F 00 00 00 40 00 00 40 40 7B"),
                Single("string \u00e9: a byte count, not characters", "\u00e9", id => SaveData.Load<string>(id),
                       "01 02 C3 A9 7B"),
                Single("empty string", "", id => SaveData.Load<string>(id), "01 00 7B"),
                Single("a string of 200 bytes: a two-byte count", longText, id => SaveData.Load<string>(id),
                       "01 C8 01 " + Bytes.Show(Encoding.ASCII.GetBytes(longText)) + " 7B"),
                new Case { name = "bool array [T, T, T]", save = id => SaveData.Save(three, id),
                           load = id => SaveData.LoadArray<bool>(id), value = three,
                           payload = "51 09 03 00 00 00 01 01 01 7B" },
                new Case { name = "bool array [T, F, T, F] as a boxed value", save = id => SaveData.Save((object)mixed, id),
                           load = id => SaveData.LoadArray<bool>(id), value = mixed,
                           payload = "51 09 04 00 00 00 01 00 01 00 7B" },
                new Case { name = "empty int list", save = id => SaveData.Save(empty, id),
                           load = id => SaveData.LoadList<int>(id), value = empty,
                           payload = "52 02 02 00 00 00 00 7B" },
                new Case { name = "int list [7, 9]", save = id => SaveData.Save(pair, id),
                           load = id => SaveData.LoadList<int>(id), value = pair,
                           payload = "52 02 02 02 00 00 00 07 00 00 00 09 00 00 00 7B" },
            };
            using (SaveFolder folder = new SaveFolder())
            {
                for (int i = 0; i < cases.Length; ++i)
                {
                    Case c = cases[i];
                    string file = "case" + i;
                    c.save(folder.Id(file + "?tag=a"));
                    Bytes.Same(Bytes.Hex(c.payload), Bytes.OnlyPayload(folder.Bytes(file), "a"), c.name);
                    Assert.AreEqual(Show(c.value), Show(c.load(folder.Id(file + "?tag=a"))), c.name + " reads back");
                }
            }
        }

        [Test]
        public static void AnInt32UnderATagIsTheWholeFile()
        {
            using (SaveFolder folder = new SaveFolder())
            {
                SaveData.Save(5, folder.Id("progress.dat?tag=a"));
                Bytes.Same(Bytes.Hex("7E 01 61 06 00 00 00 02 05 00 00 00 7B"), folder.Bytes("progress.dat"), "the file");
            }
        }

        [Test]
        public static void WithoutTagTheRecordsTagIsEmpty()
        {
            using (SaveFolder folder = new SaveFolder())
            {
                SaveData.Save(true, folder.Id("flag"));
                Bytes.Same(Bytes.Hex("7E 00 03 00 00 00 09 01 7B"), folder.Bytes("flag"), "the file");
                Assert.IsTrue(SaveData.Load<bool>(folder.Id("flag")), "reads back");
            }
        }

        [Test]
        public static void NonAsciiTagsAndStringsReadBack()
        {
            string tag = "\u00fcber-" + new string('t', 130);
            string text = "gr\u00fc\u00dfe \u65e5\u672c\u8a9e \ud83d\ude00";
            using (SaveFolder folder = new SaveFolder())
            {
                SaveData.Save(text, folder.Id("names?tag=" + tag));
                byte[] file = folder.Bytes("names");
                // 136 bytes: 0x88 0x01.
                Bytes.Same(Bytes.Hex("7E 88 01 C3 BC"), Bytes.Slice(file, 0, 5), "the tag's byte count in two bytes");
                Assert.AreEqual(text, SaveData.Load<string>(folder.Id("names?tag=" + tag)));
                Assert.IsTrue(SaveData.Exists(folder.Id("names?tag=" + tag)), "found by its tag");
            }
        }
    }
}
