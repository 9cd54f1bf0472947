using System;
using OrrexEngine;
using OrrexTesting;
using Object = OrrexEngine.Object;

namespace OrrexEngineSceneTests
{
    public class GameObjectTests
    {
        [Test]
        public static void ConstructorsNameTheObjectAndAddTheGivenComponentsInOrder()
        {
            GameObject unnamed = new GameObject();
            Assert.AreEqual("New Game Object", unnamed.name);
            Component[] only = unnamed.GetComponents(typeof(Component));
            Assert.AreEqual(1, only.Length);
            Assert.IsTrue(only[0] is Transform, "the one component is a Transform");
            Assert.AreEqual("", new GameObject("").name);
            Assert.AreEqual(1, new GameObject("Bare", new Type[0]).GetComponents(typeof(Component)).Length);

            GameObject built = new GameObject("Built", typeof(Marker), typeof(Receiver));
            Component[] components = built.GetComponents(typeof(Component));
            Assert.AreEqual(3, components.Length);
            Assert.IsTrue(components[1] is Marker, "the first type second");
            Assert.IsTrue(components[2] is Receiver, "then the next");
            Assert.AreEqual("Built (OrrexEngineSceneTests.Marker)", components[1].ToString());
            Assert.AreEqual("Built (OrrexEngine.GameObject)", built.ToString());
        }

        [Test]
        public static void GetComponentInChildrenSearchesDepthFirstSkippingInactiveOwners()
        {
            GameObject parent = new GameObject("Parent");
            GameObject child = new GameObject("Child", typeof(Receiver));
            GameObject grandchild = new GameObject("Grandchild", typeof(Receiver));
            child.transform.parent = parent.transform;
            grandchild.transform.parent = child.transform;

            Assert.IsTrue(parent.GetComponentInChildren(typeof(Receiver)) == child.GetComponent<Receiver>(), "the child's first");
            parent.AddComponent(typeof(Receiver));
            parent.active = false;
            Assert.IsTrue(parent.GetComponentInChildren<Receiver>() == child.GetComponent(typeof(Receiver)),
                          "an inactive parent's own component is skipped");
            parent.active = true;
            Assert.IsTrue(parent.GetComponentInChildren<Receiver>() == parent.GetComponent<Receiver>(), "its own first");
            Assert.IsTrue(parent.GetComponentInChildren(typeof(Light)) == null, "none anywhere");
            Assert.AreEqual(3, parent.GetComponentsInChildren<Receiver>().Length);
            Assert.IsTrue(parent.GetComponent<Marker>() == null, "a typed miss is null");
            Assert.IsTrue(parent.GetComponent("Receiver") == parent.GetComponent<Receiver>(), "by script class name");
            Assert.IsTrue(parent.GetComponent("Transform") == parent.transform, "by engine class name");
            Object.DestroyImmediate(parent);
        }

        [Test]
        public static void TagsAreLookedUpBeforeAnythingChanges()
        {
            GameObject tagged = new GameObject("Tagged");
            OrrexException undefined = Assert.Throws<OrrexException>(delegate { tagged.tag = "Nope"; });
            Assert.AreEqual("Tag: Nope is not defined!", undefined.Message);
            Assert.AreEqual("Untagged", tagged.tag);
            Assert.Throws<OrrexException>(delegate { tagged.CompareTag("Nope"); });
            Assert.AreEqual(0, GameObject.FindGameObjectsWithTag("Respawn").Length);
            Assert.IsTrue(GameObject.FindWithTag("Respawn") == null, "no object has the tag");

            tagged.tag = "Respawn";
            Assert.IsTrue(tagged.CompareTag("Respawn"), "CompareTag");
            Assert.IsTrue(GameObject.FindGameObjectWithTag("Respawn") == tagged, "found by tag");
            GameObject[] all = GameObject.FindGameObjectsWithTag("Respawn");
            Assert.AreEqual(1, all.Length);
            Assert.IsTrue(all[0] == tagged, "the tagged object");
            Object.DestroyImmediate(tagged);
        }

        [Test]
        public static void AddComponentByNameAndTypeAndTheUnknownName()
        {
            GameObject holder = new GameObject("Holder");
            Assert.IsTrue(holder.AddComponent("Nope") == null, "an unknown class gives null");
            Assert.IsTrue(holder.AddComponent("Marker") is Marker, "a script class by name");
            Assert.IsTrue(holder.AddComponent<Receiver>() is Receiver, "a script class by type");
            Assert.IsTrue(holder.AddComponent("OrrexEngine.Transform") == null, "a second Transform is refused");
            Assert.IsTrue(holder.AddComponent((Type)null) == null, "a null type gives null");
            Assert.AreEqual(3, holder.GetComponents<Component>().Length);
            Object.DestroyImmediate(holder);
        }

        [Test]
        public static void MessagesReachTheScriptsWithTheirValue()
        {
            GameObject root = new GameObject("Root", typeof(Receiver));
            GameObject leaf = new GameObject("Leaf", typeof(OtherReceiver));
            leaf.transform.parent = root.transform;
            Receiver atRoot = root.GetComponent<Receiver>();
            Receiver atLeaf = leaf.GetComponent<Receiver>();

            root.SendMessage("Ping", 7);
            Assert.AreEqual(7, atRoot.lastValue);
            Assert.AreEqual(0, atLeaf.calls);
            leaf.SendMessage("Poke");
            Assert.AreEqual(null, atLeaf.lastValue);
            leaf.SendMessageUpwards("Ping", "up", SendMessageOptions.DontRequireReceiver);
            Assert.AreEqual("up", atRoot.lastValue);
            Assert.AreEqual(2, atLeaf.calls);
            root.BroadcastMessage("Poke", SendMessageOptions.DontRequireReceiver);
            Assert.AreEqual(3, atRoot.calls);
            Assert.AreEqual(3, atLeaf.calls);
            root.SendMessage("NobodyHasThis");
            Object.DestroyImmediate(root);
        }

        [Test]
        public static void PluginMessagesArriveInOrderWithThoseAReceiverQueuesInTheSamePass()
        {
            GameObject relay = new GameObject("Relay", typeof(PluginRelay));
            PluginRelay receiver = relay.GetComponent<PluginRelay>();
            PluginRelay.QueuePluginMessage("Relay", "OnRelay", "relay");
            PluginRelay.QueuePluginMessage("Relay", "OnRelay", "second");
            PluginRelay.QueuePluginMessage("Relay", "OnRelay", "relay");
            NativeFixtures.PlayFrames(1);
            Assert.AreEqual("relay, second, relay, queued by the receiver, queued by the receiver",
                            string.Join(", ", receiver.texts.ToArray()));
            NativeFixtures.PlayFrames(1);
            Assert.AreEqual(5, receiver.texts.Count, "nothing left for the next frame");
            Object.DestroyImmediate(relay);
        }

        [Test]
        public static void PrimitivesOutsideTheFiveShapesAreNull()
        {
            Assert.IsTrue(GameObject.CreatePrimitive((PrimitiveType)5) == null, "5");
            Assert.IsTrue(GameObject.CreatePrimitive((PrimitiveType)(-1)) == null, "-1");
            GameObject cube = GameObject.CreatePrimitive(PrimitiveType.Cube);
            Assert.AreEqual("Cube (OrrexEngine.GameObject)", cube.ToString());
            Object.DestroyImmediate(cube);
        }
    }
}
