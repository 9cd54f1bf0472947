using System;
using OrrexEngine;
using OrrexSaveData;
using OrrexTesting;
using Object = OrrexEngine.Object;

namespace SaveDataTests
{
    // Files the serializer did not write whole: each damage gives its
    // SaveDataException and nothing else, with no read past the file's end.
    public static class DamagedFileTests
    {
        private struct Case
        {
            public string name;
            public string file;
            public bool exists;
            public Action<string> load;
            public string reason;

            public Case(string name, string file, bool exists, Action<string> load, string reason)
            {
                this.name = name;
                this.file = file;
                this.exists = exists;
                this.load = load;
                this.reason = reason;
            }
        }

        private static readonly Action<string> LoadInt = id => SaveData.Load<int>(id);
        private static readonly Action<string> LoadString = id => SaveData.Load<string>(id);
        private static readonly Action<string> LoadArray = id => SaveData.LoadArray<bool>(id);
        private static readonly Action<string> LoadList = id => SaveData.LoadList<int>(id);
        private static readonly Action<string> LoadTexture = id => Object.DestroyImmediate(SaveData.Load<Texture2D>(id));

        // A record of tag "r" around the payload.
        private static string R(string payload)
        {
            return Bytes.Show(Bytes.Record("r", Bytes.Hex(payload)));
        }

        [Test]
        public static void EachDamageHasItsError()
        {
            string png8 = "89 50 4E 47 0D 0A 1A 0A";
            Case[] cases =
            {
                new Case("an enciphered record", R("7F 02 05 00 00 00 7B"), true, LoadInt,
                         "enciphered record, cannot be read"),
                new Case("a header byte above 0x64", R("65 02 05 00 00 00 7B"), true, LoadInt,
                         "corrupt record: the header byte 0x65 is no type"),
                new Case("the absence-of-type key as header", R("7C 7B"), true, LoadInt, "0x7C is no type"),
                new Case("a header of end markers only", R("7B 7B"), true, LoadInt, "corrupt record"),
                new Case("an empty payload", R(""), true, LoadInt, "corrupt record"),
                new Case("an int32 cut short", R("02 05 00"), true, LoadInt, "corrupt record"),
                new Case("a string longer than its record", R("01 0A 41 42 7B"), true, LoadString, "corrupt record"),
                new Case("a string count of six bytes", R("01 FF FF FF FF FF 01 7B"), true, LoadString,
                         "longer than five bytes"),
                new Case("a string count above 2^31", R("01 FF FF FF FF 0F 7B"), true, LoadString, "too large"),
                new Case("an array count beyond the record", R("51 09 05 00 00 00 01 01 7B"), true, LoadArray,
                         "array's element count (5) runs past"),
                new Case("a list count beyond the record", R("52 02 02 FF FF FF 7F 07 00 00 00 7B"), true, LoadList,
                         "list's element count (2147483647) runs past"),
                new Case("a negative list count", R("52 02 02 FF FF FF FF 7B"), true, LoadList, "is negative"),
                new Case("a PNG length beyond the record", R("11 05 FF 00 00 00 " + png8 + " 7B"), true, LoadTexture,
                         "texture's PNG length (255) runs past"),
                new Case("a negative PNG length", R("11 05 FE FF FF FF 7B"), true, LoadTexture, "is negative"),
                new Case("a picture that is not PNG", R("11 01 04 00 00 00 01 02 03 04 7B"), true, LoadTexture,
                         "not a PNG image"),
                new Case("a texture's settings cut short", R("11 05 08 00 00 00 " + png8 + " 01 00 00 00 7B"), true,
                         LoadTexture, "corrupt record"),
                new Case("a record longer than the file", "7E 01 72 09 00 00 00 02 05 00 00 00 7B", false, LoadInt,
                         "runs past the end of the file"),
                new Case("a negative record length", "7E 01 72 FF FF FF FF 02 05 00 00 00 7B", false, LoadInt,
                         "runs past the end of the file"),
                new Case("a tag's count longer than the file", "7E 85", false, LoadInt, "record's tag runs past"),
                new Case("a tag longer than the file", "7E 05 72", false, LoadInt, "record's tag runs past"),
                new Case("the record length cut short", "7E 01 72 03 00", false, LoadInt, "record's length runs past"),
                new Case("bytes that are no record", "00 01 72 03 00 00 00 09 01 7B", false, LoadInt,
                         "byte 0 is not a record marker"),
            };
            using (SaveFolder folder = new SaveFolder())
            {
                foreach (Case c in cases)
                {
                    folder.Put("damaged", Bytes.Hex(c.file));
                    string id = folder.Id("damaged?tag=r");
                    Assert.AreEqual(c.exists, SaveData.Exists(id), c.name + ": Exists");
                    SaveDataException raised = null;
                    NativeFixtures.CaptureLog(() => raised = Assert.Throws<SaveDataException>(() => c.load(id)));
                    Assert.IsTrue(raised.Message.Contains(c.reason), c.name + ": " + raised.Message);
                    Assert.IsTrue(raised.Message.Contains(folder.PathOf("damaged")) && raised.Message.Contains("\"r\""),
                                  c.name + " names the file and the tag: " + raised.Message);
                }
            }
        }

        [Test]
        public static void APngThatCannotBeDecodedMakesNoTexture()
        {
            byte[] broken = Bytes.Concat(Bytes.Hex("89 50 4E 47 0D 0A 1A 0A 00 00 00 0D 49 48 44 52 FF FF"));
            byte[] payload = Bytes.Concat(Bytes.Hex("11 05"), BitConverter.GetBytes(broken.Length), broken,
                                          Bytes.Hex("01 00 00 00 01 00 00 00 01 00 00 00 00 00 00 00 7B"));
            using (SaveFolder folder = new SaveFolder())
            {
                folder.Put("photo", Bytes.Record("t", payload));
                int before = Object.FindObjectsOfType(typeof(Texture2D)).Length;
                string[] log = NativeFixtures.CaptureLog(() => Expect.Failure(
                    () => SaveData.Load<Texture2D>(folder.Id("photo?tag=t")), folder.PathOf("photo"), "cannot be decoded"));
                Assert.IsTrue(log.Length > 0, "the decoder says why");
                Assert.AreEqual(before, Object.FindObjectsOfType(typeof(Texture2D)).Length, "no texture left behind");
            }
        }

        [Test]
        public static void ATruncatedFileKeepsWhatCameBefore()
        {
            using (SaveFolder folder = new SaveFolder())
            {
                SaveData.Save(1, folder.Id("p?tag=A"));
                SaveData.Save(2, folder.Id("p?tag=B"));
                SaveData.Save(3, folder.Id("p?tag=C"));
                byte[] whole = folder.Bytes("p");
                int recordSize = whole.Length / 3;
                // Cut in the middle of B's payload.
                folder.Put("p", Bytes.Slice(whole, 0, recordSize + 9));

                Assert.IsTrue(SaveData.Exists(folder.Id("p?tag=A")), "A before the cut");
                Assert.IsFalse(SaveData.Exists(folder.Id("p?tag=B")), "B is cut");
                Assert.IsFalse(SaveData.Exists(folder.Id("p?tag=C")), "C after it");
                Assert.AreEqual(1, SaveData.Load<int>(folder.Id("p?tag=A")), "A reads");
                Expect.Failure(() => SaveData.Load<int>(folder.Id("p?tag=B")), folder.PathOf("p"), "corrupt record");
                Expect.Failure(() => SaveData.Load<int>(folder.Id("p?tag=C")), folder.PathOf("p"), "corrupt record");

                // A save keeps the readable records and says what it dropped.
                string[] log = NativeFixtures.CaptureLog(() => SaveData.Save(4, folder.Id("p?tag=D")));
                Assert.AreEqual(1, log.Length, "one warning");
                Assert.IsTrue(log[0].StartsWith("4200|0|") && log[0].Contains("dropped 9 unreadable bytes") &&
                              log[0].Contains(folder.PathOf("p")), log[0]);
                Bytes.Same(Bytes.Concat(Bytes.Slice(whole, 0, recordSize), Bytes.Record("D", Bytes.Hex("02 04 00 00 00 7B"))),
                           folder.Bytes("p"), "A, then D");
            }
        }
    }
}
