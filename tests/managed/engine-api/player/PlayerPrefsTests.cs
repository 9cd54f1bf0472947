using OrrexEngine;
using OrrexTesting;

namespace OrrexEnginePlayerTests
{
    // Preferences in the run's own store: one kind of value per key.
    public class PlayerPrefsTests
    {
        [Test]
        public static void AKeyIsReadOnlyAsTheKindItHolds()
        {
            PlayerPrefs.SetFloat("f", 1.5f);
            PlayerPrefs.SetInt("i", 3);
            PlayerPrefs.SetString("s", "text");
            var cases = new[] {
                new { key = "f", asInt = 7, asFloat = 1.5f, asString = "d" },
                new { key = "i", asInt = 3, asFloat = 0.25f, asString = "d" },
                new { key = "s", asInt = 7, asFloat = 0.25f, asString = "text" },
                new { key = "missing", asInt = 7, asFloat = 0.25f, asString = "d" },
            };
            foreach (var c in cases)
            {
                Assert.AreEqual(c.asInt, PlayerPrefs.GetInt(c.key, 7));
                Assert.AreEqual(c.asFloat, PlayerPrefs.GetFloat(c.key, 0.25f));
                Assert.AreEqual(c.asString, PlayerPrefs.GetString(c.key, "d"));
            }
            Assert.AreEqual("", PlayerPrefs.GetString("missing"));
            Assert.AreEqual(0f, PlayerPrefs.GetFloat("missing"));
            PlayerPrefs.SetString("f", "now a string");
            Assert.AreEqual(0f, PlayerPrefs.GetFloat("f"));
            PlayerPrefs.DeleteAll();
        }

        [Test]
        public static void EmptyStringsAndNonAsciiKeysRoundTrip()
        {
            PlayerPrefs.SetString("empty", "");
            Assert.AreEqual("", PlayerPrefs.GetString("empty", "default"));
            Assert.IsTrue(PlayerPrefs.HasKey("empty"), "an empty string is a value");
            PlayerPrefs.SetString("größe ключ 鍵", "wert ✓");
            Assert.AreEqual("wert ✓", PlayerPrefs.GetString("größe ключ 鍵"));
            Assert.IsFalse(PlayerPrefs.HasKey("grosse ключ 鍵"), "another key");
            PlayerPrefs.Save();
            Assert.AreEqual("wert ✓", PlayerPrefs.GetString("größe ключ 鍵"));
            PlayerPrefs.DeleteAll();
        }

        [Test]
        public static void DeletedKeysAreGone()
        {
            PlayerPrefs.SetInt("a", 1);
            PlayerPrefs.SetInt("b", 2);
            PlayerPrefs.DeleteKey("a");
            Assert.IsFalse(PlayerPrefs.HasKey("a"), "deleted");
            Assert.IsTrue(PlayerPrefs.HasKey("b"), "kept");
            PlayerPrefs.DeleteAll();
            Assert.IsFalse(PlayerPrefs.HasKey("b"), "all deleted");
            Assert.AreEqual(9, PlayerPrefs.GetInt("b", 9));
        }
    }
}
