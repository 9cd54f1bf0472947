using System;
using OrrexEngine;
using OrrexEngineTests;
using OrrexTesting;
using Object = OrrexEngine.Object;

namespace OrrexEnginePhysicsTests
{
    // Objects of the physics tests, made on the running sample player; each
    // test destroys what it made.
    public static class PhysicsScene
    {
        public static BoxCollider Box(string name, Vector3 position, Vector3 size)
        {
            GameObject gameObject = new GameObject(name, typeof(BoxCollider));
            gameObject.transform.position = position;
            BoxCollider box = gameObject.GetComponent<BoxCollider>();
            box.size = size;
            return box;
        }

        // A unit box with a body.
        public static Rigidbody Body(string name, Vector3 position)
        {
            GameObject gameObject = new GameObject(name, typeof(BoxCollider), typeof(Rigidbody));
            gameObject.transform.position = position;
            return gameObject.GetComponent<Rigidbody>();
        }

        public static void Destroy(params Component[] components)
        {
            foreach (Component component in components)
                if (component != null)
                    Object.DestroyImmediate(component.gameObject);
        }

        // The messages of the log entries, without their mode and instance ID.
        public static string[] Messages(string[] entries)
        {
            string[] messages = new string[entries.Length];
            for (int i = 0; i < entries.Length; i++)
                messages[i] = entries[i].Substring(entries[i].IndexOf('|', entries[i].IndexOf('|') + 1) + 1);
            return messages;
        }

        public static string Log(Action action)
        {
            return String.Join("\n", Messages(NativeFixtures.CaptureLog(action)));
        }

        public static void Near(Vector2 expected, Vector2 actual, float tolerance, string what)
        {
            MathAssert.Near(expected.x, actual.x, tolerance, what + " (x)");
            MathAssert.Near(expected.y, actual.y, tolerance, what + " (y)");
        }

        public static void NullReference(Action action, string what)
        {
            NullReferenceException raised = Assert.Throws<NullReferenceException>(action);
            Assert.AreEqual("", raised.Message, what);
        }
    }
}
