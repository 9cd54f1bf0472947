using System;
using OrrexEngine;
using OrrexEngineTests;
using OrrexTesting;
using Object = OrrexEngine.Object;

namespace OrrexEngineSceneTests
{
    // Engine-object identity, copies, destruction and finds on the running player.
    public class ObjectTests
    {
        [Test]
        public static void ADestroyedObjectIsNullOnlyAfterTheFrameThatDestroysIt()
        {
            GameObject doomed = new GameObject("Doomed");
            Transform itsTransform = doomed.transform;
            Object.Destroy(doomed);
            Assert.IsTrue(doomed != null, "destruction waits for the end of the frame");
            NativeFixtures.PlayFrames(1);

            Assert.IsTrue(doomed == null, "== null");
            Assert.IsFalse(doomed != null, "!= null");
            Assert.IsFalse(doomed, "implicit bool");
            Assert.IsTrue(doomed.Equals(null), "Equals(null)");
            Assert.IsTrue(doomed.Equals("not an engine object"), "a non-engine object counts as null");
            Assert.IsTrue(itsTransform == null, "its components went with it");
            Assert.IsTrue(doomed == itsTransform, "two destroyed objects are equal");
            Assert.AreEqual("null", doomed.ToString());
            Assert.AreEqual("", Assert.Throws<NullReferenceException>(delegate { string n = doomed.name; }).Message);

            GameObject live = new GameObject("Live");
            Assert.IsFalse(live.Equals("Live"), "a live object differs from a non-engine object");
            Assert.IsFalse(live == doomed, "live and destroyed differ");
            Assert.IsTrue(live.Equals(live.transform.gameObject), "two wrappers of one object are equal");
            Assert.AreEqual(live.GetInstanceID(), live.GetHashCode());
            Object.Destroy(live);
        }

        [Test]
        public static void InstantiateRefusesNullAndCopiesWithItsPose()
        {
            ArgumentException one = Assert.Throws<ArgumentException>(delegate { Object.Instantiate(null); });
            ArgumentException three = Assert.Throws<ArgumentException>(
                delegate { Object.Instantiate(null, Vector3.zero, Quaternion.identity); });
            Assert.IsFalse(one.Message == three.Message, "each overload has its own text");

            GameObject source = new GameObject("Crate");
            source.transform.position = new Vector3(1f, 2f, 3f);
            Quaternion turn = Quaternion.AngleAxis(90f, Vector3.up);
            GameObject copy = (GameObject)Object.Instantiate(source, new Vector3(-4f, 0f, 2f), turn);
            Assert.AreEqual("Crate(Clone)", copy.name);
            Assert.IsFalse(copy == source, "a new object");
            MathAssert.Near(new Vector3(-4f, 0f, 2f), copy.transform.position, 1e-6f, "placed");
            MathAssert.Near(turn, copy.transform.rotation, 1e-6f, "turned");
            MathAssert.Near(new Vector3(1f, 2f, 3f), source.transform.position, 0f, "the source stays");

            GameObject clone = (GameObject)Object.Instantiate(source);
            Assert.AreEqual("Crate(Clone)", clone.name);
            MathAssert.Near(new Vector3(1f, 2f, 3f), clone.transform.position, 1e-6f, "a clone keeps the pose");

            Object.DestroyImmediate(source);
            Assert.Throws<NullReferenceException>(delegate { Object.Instantiate(source); });
            Object.DestroyImmediate(copy);
            Object.DestroyImmediate(clone);
        }

        [Test]
        public static void FindsListLiveSceneObjectsOfTheType()
        {
            Assert.IsTrue(Object.FindObjectOfType(typeof(Light)) == null, "no light in the scene");
            GameObject first = new GameObject("First");
            GameObject hidden = new GameObject("Hidden");
            hidden.active = false;
            Object[] found = Object.FindObjectsOfType(typeof(GameObject));
            Assert.IsTrue(Array.IndexOf(found, first) >= 0, "an active game object is found");
            Assert.IsTrue(Array.IndexOf(found, hidden) < 0, "an inactive one is not");
            Assert.IsTrue(found is GameObject[], "the array is of the type");
            Assert.IsTrue(Object.FindObjectOfType(typeof(GameObject)) == found[0], "FindObjectOfType is the first");
            Assert.IsTrue(Array.IndexOf(Object.FindObjectsOfTypeAll(typeof(GameObject)), hidden) >= 0,
                          "FindObjectsOfTypeAll includes inactive objects");
            Object.DestroyImmediate(first);
            Object.DestroyImmediate(hidden);
        }

        [Test]
        public static void DontDestroyOnLoadIgnoresNullAndDestroyedObjects()
        {
            GameObject gone = new GameObject("Gone");
            Object.DestroyImmediate(gone);
            Object.DontDestroyOnLoad(gone);
            Object.DontDestroyOnLoad(null);
            Object.Destroy(null);
            Object.DestroyImmediate(null);
        }
    }
}
