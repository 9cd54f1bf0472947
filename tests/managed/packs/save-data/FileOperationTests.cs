using System;
using System.Collections.Generic;
using System.IO;
using OrrexEngine;
using OrrexSaveData;
using OrrexTesting;

namespace SaveDataTests
{
    // Identifiers, and Exists, Save, Load and Delete with and without tag.
    public static class FileOperationTests
    {
        [Test]
        public static void SavingATagAgainKeepsTheOthers()
        {
            using (SaveFolder folder = new SaveFolder())
            {
                SaveData.Save(1, folder.Id("slots?tag=A"));
                SaveData.Save("bee", folder.Id("slots?tag=B"));
                SaveData.Save(2, folder.Id("slots?tag=A"));
                Assert.AreEqual("bee", SaveData.Load<string>(folder.Id("slots?tag=B")), "B");
                Assert.AreEqual(2, SaveData.Load<int>(folder.Id("slots?tag=A")), "A holds the new value");
                byte[] onlyTwo = Bytes.Concat(Bytes.Record("B", Bytes.Hex("01 03 62 65 65 7B")),
                                              Bytes.Record("A", Bytes.Hex("02 02 00 00 00 7B")));
                Bytes.Same(onlyTwo, folder.Bytes("slots"), "one record of each tag");
            }
        }

        [Test]
        public static void ATaglessSaveReplacesTheWholeFile()
        {
            using (SaveFolder folder = new SaveFolder())
            {
                SaveData.Save(1, folder.Id("slots?tag=A"));
                SaveData.Save(true, folder.Id("slots"));
                Assert.IsFalse(SaveData.Exists(folder.Id("slots?tag=A")), "A is gone");
                Bytes.Same(Bytes.Record("", Bytes.Hex("09 01 7B")), folder.Bytes("slots"), "the one record");
            }
        }

        [Test]
        public static void DeleteWithAndWithoutTag()
        {
            using (SaveFolder folder = new SaveFolder())
            {
                SaveData.Delete(folder.Id("none"));
                SaveData.Delete(folder.Id("none?tag=A"));
                Assert.AreEqual("", folder.Listing(), "deleting what is missing makes nothing");

                SaveData.Save(1, folder.Id("slots?tag=A"));
                SaveData.Save(2, folder.Id("slots?tag=B"));
                byte[] before = folder.Bytes("slots");
                DateTime written = File.GetLastWriteTimeUtc(folder.PathOf("slots"));
                SaveData.Delete(folder.Id("slots?tag=C"));
                Bytes.Same(before, folder.Bytes("slots"), "a missing tag leaves the file");
                Assert.AreEqual(written, File.GetLastWriteTimeUtc(folder.PathOf("slots")), "not even rewritten");
                Assert.IsFalse(SaveData.Exists(folder.Id("slots?tag=C")), "C still missing");

                SaveData.Delete(folder.Id("slots?tag=A"));
                Assert.IsFalse(SaveData.Exists(folder.Id("slots?tag=A")), "A deleted");
                Assert.AreEqual(2, SaveData.Load<int>(folder.Id("slots?tag=B")), "B kept");

                SaveData.Delete(folder.Id("slots"));
                Assert.IsFalse(File.Exists(folder.PathOf("slots")), "the file is gone");
                Assert.IsFalse(SaveData.Exists(folder.Id("slots")), "and does not exist");
            }
        }

        [Test]
        public static void ExistsOfTheFileAndOfATag()
        {
            using (SaveFolder folder = new SaveFolder())
            {
                Assert.IsFalse(SaveData.Exists(folder.Id("f")), "no file");
                Assert.IsFalse(SaveData.Exists(folder.Id("f?tag=x")), "no file, no record");
                SaveData.Save(3, folder.Id("f?tag=x"));
                Assert.IsTrue(SaveData.Exists(folder.Id("f")), "the file");
                Assert.IsTrue(SaveData.Exists(folder.Id("f?tag=x")), "the record");
                Assert.IsFalse(SaveData.Exists(folder.Id("f?tag=y")), "another tag");
                Assert.IsFalse(SaveData.Exists(folder.Id("f?tag=X")), "tags are compared exactly");
            }
        }

        [Test]
        public static void IdentifiersNameAFileAndATag()
        {
            using (SaveFolder folder = new SaveFolder())
            {
                // The parameter's name in any case; other parameters ignored;
                // the folders made on the first save.
                SaveData.Save(4, folder.Id("dir/Name.ext?TAG=x&zone=1"));
                Assert.AreEqual("dir/Name.ext", folder.Listing(), "the file");
                Assert.AreEqual(4, SaveData.Load<int>(folder.Id("dir/Name.ext?zone=2&tag=x")), "tag x");
                Bytes.Same(Bytes.Record("x", Bytes.Hex("02 04 00 00 00 7B")), folder.Bytes("dir/Name.ext"), "the record");

                // An odd number of pieces: no parameters, so no tag.
                string[] tagless = { "f?tag", "g?tag=a&zone", "h?" };
                foreach (string identifier in tagless)
                {
                    SaveData.Save(true, folder.Id(identifier));
                    string file = identifier.Substring(0, identifier.IndexOf('?'));
                    Bytes.Same(Bytes.Record("", Bytes.Hex("09 01 7B")), folder.Bytes(file), identifier + ": no tag");
                }

                SaveData.Save(5, folder.Id("deep/er/still/f?tag=t"));
                Assert.IsTrue(File.Exists(folder.PathOf("deep/er/still/f")), "nested folders made");
            }
        }

        [Test]
        public static void PathsThatLeaveTheFolderAreRefused()
        {
            string outside = Path.Combine(Path.GetDirectoryName(Application.persistentDataPath), "escaped.sav");
            string[] refused = { "../escaped.sav", "a/../../escaped.sav", outside, "", "dir/", "?tag=a" };
            foreach (string identifier in refused)
            {
                Assert.Throws<SaveDataException>(() => SaveData.Save(1, identifier));
                Assert.Throws<SaveDataException>(() => SaveData.Exists(identifier));
                Assert.Throws<SaveDataException>(() => SaveData.Delete(identifier));
            }
            Assert.Throws<SaveDataException>(() => SaveData.Exists(null));
            Assert.IsFalse(File.Exists(outside), "nothing written outside");
        }

        [Test]
        public static void MissingValuesTypeMismatchesAndNullsRaise()
        {
            using (SaveFolder folder = new SaveFolder())
            {
                string file = folder.PathOf("v");
                Expect.Failure(() => SaveData.Load<int>(folder.Id("v?tag=n")), file, "missing file");
                SaveData.Save(5, folder.Id("v?tag=n"));
                Expect.Failure(() => SaveData.Load<int>(folder.Id("v?tag=m")), file, "missing record");
                Expect.Failure(() => SaveData.Load<int>(folder.Id("v")), file, "missing record");
                Expect.Failure(() => SaveData.Load<bool>(folder.Id("v?tag=n")), file,
                               "type mismatch: the record holds int32, requested bool");
                Expect.Failure(() => SaveData.LoadList<int>(folder.Id("v?tag=n")), file, "type mismatch");

                SaveData.Save(new List<int> { 1 }, folder.Id("v?tag=l"));
                Expect.Failure(() => SaveData.LoadArray<bool>(folder.Id("v?tag=l")), file,
                               "the record holds list of int32, requested array of bool");
                Expect.Failure(() => SaveData.Load<int>(folder.Id("v?tag=l")), file, "type mismatch");

                // Types of the table the game never stores are named.
                folder.Put("w", Bytes.Concat(Bytes.Record("f", Bytes.Hex("06 00 00 80 3F 7B")),
                                             Bytes.Record("d", Bytes.Hex("53 01 02 7B"))));
                Expect.Failure(() => SaveData.Load<int>(folder.Id("w?tag=f")), folder.PathOf("w"),
                               "the record holds float, requested int32");
                Expect.Failure(() => SaveData.Load<string>(folder.Id("w?tag=d")), folder.PathOf("w"),
                               "the record holds dictionary of string");

                byte[] before = folder.Bytes("v");
                Expect.Failure(() => SaveData.Save((object)null, folder.Id("v?tag=n")), file, "null value");
                Expect.Failure(() => SaveData.Save((bool[])null, folder.Id("v?tag=n")), file, "null value");
                Expect.Failure(() => SaveData.Save((List<int>)null, folder.Id("v?tag=n")), file, "null value");
                Expect.Failure(() => SaveData.Save((object)null, folder.Id("new?tag=n")), folder.PathOf("new"), "null value");
                Expect.Failure(() => SaveData.Save(1.5f, folder.Id("v?tag=n")), file, "System.Single has no key");
                Expect.Failure(() => SaveData.Load<float>(folder.Id("v?tag=n")), file, "System.Single has no key");
                Expect.Failure(() => SaveData.LoadArray<int>(folder.Id("v?tag=n")), file, "System.Int32[] has no key");
                Expect.Failure(() => SaveData.LoadList<bool>(folder.Id("v?tag=n")), file, "has no key");
                Bytes.Same(before, folder.Bytes("v"), "nothing written");
                Assert.AreEqual("v w", folder.Listing(), "no other file");
            }
        }
    }
}
