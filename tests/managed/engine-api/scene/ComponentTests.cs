using System;
using OrrexEngine;
using OrrexTesting;
using Object = OrrexEngine.Object;

namespace OrrexEngineSceneTests
{
    // A component acts on its game object.
    public class ComponentTests
    {
        [Test]
        public static void AComponentReachesItsGameObjectAndItsSiblings()
        {
            GameObject holder = new GameObject("Holder", typeof(Receiver), typeof(Marker));
            Receiver receiver = holder.GetComponent<Receiver>();
            Assert.IsTrue(receiver.gameObject == holder, "gameObject");
            Assert.IsTrue(receiver.transform == holder.transform, "transform");
            Assert.IsTrue(receiver.GetComponent<Marker>() == holder.GetComponent(typeof(Marker)), "a sibling");
            Assert.IsTrue(receiver.GetComponent("Marker") is Marker, "a sibling by name");
            Assert.IsTrue(receiver.light == null, "no light");
            Assert.AreEqual(3, receiver.GetComponents(typeof(Component)).Length);
            Receiver[] typed = receiver.GetComponents<Receiver>();
            Assert.AreEqual(1, typed.Length);
            Assert.IsTrue(typed[0] == receiver, "the typed array");

            receiver.tag = "Finish";
            Assert.AreEqual("Finish", holder.tag);
            Assert.IsTrue(receiver.CompareTag("Finish"), "CompareTag");
            receiver.active = false;
            Assert.IsFalse(holder.active, "deactivated through the component");
            Assert.IsFalse(receiver.active, "and seen by it");
            holder.active = true;

            receiver.SendMessage("Ping", 1.5f);
            Assert.AreEqual(1.5f, receiver.lastValue);
            receiver.BroadcastMessage("Poke");
            Assert.AreEqual(2, receiver.calls);
            Object.DestroyImmediate(holder);
        }

        [Test]
        public static void TypedSearchesCastTheirResults()
        {
            GameObject parent = new GameObject("Parent");
            GameObject child = new GameObject("Child", typeof(OtherReceiver));
            child.transform.parent = parent.transform;
            Receiver found = parent.transform.GetComponentInChildren<Receiver>();
            Assert.IsTrue(found is OtherReceiver, "a subclass counts");
            Assert.AreEqual(1, parent.transform.GetComponentsInChildren<Receiver>().Length);
            child.active = false;
            Assert.AreEqual(0, parent.transform.GetComponentsInChildren(typeof(Receiver)).Length);
            Assert.AreEqual(1, parent.transform.GetComponentsInChildren(typeof(Receiver), true).Length);
            Object.DestroyImmediate(parent);
        }
    }
}
