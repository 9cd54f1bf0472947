using System;
using OrrexEngine;
using OrrexTesting;

namespace OrrexEngineNavigationTests
{
    // The TwoAgents level: a 12 x 12 floor at y 0 with a 3 x 3 hole round
    // the pillar at (6, 6) (x and z 4.5..7.5); "Runner A" placed at
    // (1, 0, 6.5), "Runner B" at (11, 0, 5.5).
    public static class NavigationScene
    {
        public const string NotPlaced = " can only be called on an active agent that has been placed on a NavMesh.";

        public static NavMeshAgent Runner(string name)
        {
            GameObject runner = GameObject.Find(name);
            Assert.IsTrue(runner != null, name + " is in the level");
            return (NavMeshAgent)runner.GetComponent(typeof(NavMeshAgent));
        }

        // A fresh agent off the mesh (it is enabled but could not be placed).
        public static NavMeshAgent AgentOffTheMesh(string name)
        {
            GameObject go = new GameObject(name);
            go.transform.position = new Vector3(40f, 3f, 40f);
            return (NavMeshAgent)go.AddComponent(typeof(NavMeshAgent));
        }

        public static void Near(Vector3 expected, Vector3 actual, float tolerance, string what)
        {
            Assert.IsTrue(Vector3.Distance(expected, actual) <= tolerance,
                          what + ": expected " + expected + " but was " + actual);
        }

        public static void Near(float expected, float actual, float tolerance, string what)
        {
            Assert.IsTrue(Math.Abs(expected - actual) <= tolerance, what + ": expected " + expected + " but was " + actual);
        }

        // The one message logged, ending with text.
        public static void LoggedOnce(string[] log, string text, string what)
        {
            Assert.AreEqual(1, log.Length, what + ": one line logged (" + String.Join(" / ", log) + ")");
            Assert.IsTrue(log[0].EndsWith("|" + text), what + ": logged \"" + text + "\" but was \"" + log[0] + "\"");
        }
    }
}
