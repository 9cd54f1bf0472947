using System;
using OrrexEngine;
using OrrexTesting;
using Object = OrrexEngine.Object;

namespace OrrexEngineTests
{
    // Engine-object identity and names through the real internal calls.
    public class ObjectTests
    {
        [Test]
        public static void AWrapperWithoutNativeObjectCountsAsNull()
        {
            Object unbound = new Object();
            Assert.IsTrue(unbound == null, "== null");
            Assert.IsFalse(unbound != null, "!= null");
            Assert.IsFalse(unbound, "implicit bool");
            Assert.IsTrue(unbound.Equals(null), "Equals(null)");
            Assert.IsTrue(unbound.Equals("not an engine object"), "a non-engine object is treated as null");
            Assert.IsTrue(unbound == new Object(), "two dead wrappers are equal");
            Assert.AreEqual(0, unbound.GetInstanceID());
            Assert.AreEqual("null", unbound.ToString());
            NullReferenceException e = Assert.Throws<NullReferenceException>(delegate { string name = unbound.name; });
            Assert.AreEqual("", e.Message);
        }

        [Test]
        public static void ALiveObjectHasItsNameAndIdentity()
        {
            Object hero = NativeFixtures.CreateNamedAsset("Hero");
            Assert.IsTrue(hero, "implicit bool of a live object");
            Assert.IsTrue(hero != null, "!= null");
            Assert.AreEqual("Hero", hero.name);
            Assert.AreEqual("Hero (OrrexEngine.AnimationClip)", hero.ToString());
            Assert.AreEqual(hero.GetInstanceID(), hero.GetHashCode());
            Assert.IsTrue(hero.GetInstanceID() < 0, "run-time objects get negative IDs");
            Assert.IsFalse(hero.Equals("Hero"), "a live object differs from a non-engine object");

            hero.name = "\u65e5\u672c \u00e9";
            Assert.AreEqual("\u65e5\u672c \u00e9", hero.name);
            hero.name = null;
            Assert.AreEqual("", hero.name);

            Object other = NativeFixtures.CreateNamedAsset("Other");
            Assert.IsFalse(hero == other, "different objects");
            Object same = hero;
            Assert.IsTrue(hero == same, "the same object");
            NativeFixtures.DestroyNative(other);
            NativeFixtures.DestroyNative(hero);
        }

        [Test]
        public static void ADestroyedObjectEqualsNullAndRaisesOnUse()
        {
            Object doomed = NativeFixtures.CreateNamedAsset("Doomed");
            Object survivor = NativeFixtures.CreateNamedAsset("Survivor");
            NativeFixtures.DestroyNative(doomed);
            Assert.IsTrue(doomed == null, "== null");
            Assert.IsFalse(doomed, "implicit bool");
            Assert.IsTrue(doomed == new Object(), "equal to any other dead wrapper");
            Assert.IsFalse(doomed == survivor, "unequal to a live object");
            Assert.AreEqual("null", doomed.ToString());
            NullReferenceException e = Assert.Throws<NullReferenceException>(delegate { doomed.name = "x"; });
            Assert.AreEqual("", e.Message);
            Assert.Throws<NullReferenceException>(delegate { NativeFixtures.DestroyNative(doomed); });
            NativeFixtures.DestroyNative(survivor);
        }
    }
}
