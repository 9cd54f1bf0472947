using System;
using OrrexEngine;
using OrrexTesting;

namespace OrrexEngineNavigationTests
{
    // The LinkedStrip level's "Link" component owns the baked connection
    // across the hole, from (3.5, 0, 6) to (8.5, 0, 6).
    public class BakedOffMeshLinkTests
    {
        private static OffMeshLink TheLink()
        {
            GameObject go = GameObject.Find("Link");
            Assert.IsTrue(go != null, "the link is in the level");
            return (OffMeshLink)go.GetComponent(typeof(OffMeshLink));
        }

        private static NavMeshAgent RunnerToTheFarSide(string name, bool traverse)
        {
            GameObject go = new GameObject(name);
            go.transform.position = new Vector3(1f, 0f, 5.5f);
            NavMeshAgent agent = (NavMeshAgent)go.AddComponent(typeof(NavMeshAgent));
            agent.autoTraverseOffMeshLink = traverse;
            Assert.IsTrue(agent.SetDestination(new Vector3(11f, 0f, 5.5f)), "accepted");
            return agent;
        }

        [Test]
        public static void TheComponentSwitchesItsBakedConnection()
        {
            OffMeshLink link = TheLink();
            Assert.IsTrue(link.activated, "loaded activated");
            Assert.AreEqual(-1f, link.costOverride);
            Assert.IsFalse(link.occupied, "nobody on it");

            NavMeshAgent agent = RunnerToTheFarSide("Waiting Runner", false);
            for (int i = 0; i < 200 && !agent.isOnOffMeshLink; i++)
                NativeFixtures.PlayFrames(1);
            Assert.IsTrue(agent.isOnOffMeshLink, "on the link");
            OffMeshLinkData data = agent.currentOffMeshLinkData;
            Assert.IsTrue(data.valid, "valid");
            Assert.IsTrue(data.offMeshLink == link, "the record names the component that owns the connection");
            Assert.IsFalse(agent.isPathStale, "a fresh path");

            // The same values change nothing in the mesh, so the path stays fresh.
            link.costOverride = -1f;
            link.activated = true;
            Assert.IsFalse(agent.isPathStale, "unchanged values leave the mesh alone");

            // An owned connection is switched through its component.
            agent.ActivateCurrentOffMeshLink(false);
            Assert.IsFalse(link.activated, "the agent switched the component");
            Assert.IsFalse(agent.currentOffMeshLinkData.activated, "and the connection");
            agent.ActivateCurrentOffMeshLink(true);
            Assert.IsTrue(link.activated, "on again");

            link.activated = false;
            Assert.IsFalse(link.activated, "stored");
            Assert.IsFalse(agent.currentOffMeshLinkData.activated, "reaches the connection");
            link.activated = true;
            Assert.IsTrue(agent.currentOffMeshLinkData.activated, "and back");

            link.costOverride = 4f;
            Assert.AreEqual(4f, link.costOverride);
            Assert.IsTrue(agent.isPathStale, "a new cost changes the mesh under the path");
            link.costOverride = -1f;

            agent.CompleteOffMeshLink();
            OrrexEngine.Object.DestroyImmediate(agent.gameObject);
        }

        [Test]
        public static void ItIsOccupiedWhileAnAgentCrosses()
        {
            OffMeshLink link = TheLink();
            NavMeshAgent agent = RunnerToTheFarSide("Crossing Runner", true);
            int framesOnLink = 0, occupiedOnLink = 0;
            for (int i = 0; i < 400 && agent.transform.position.x < 9f; i++)
            {
                NativeFixtures.PlayFrames(1);
                if (agent.isOnOffMeshLink)
                {
                    framesOnLink++;
                    if (link.occupied)
                        occupiedOnLink++;
                }
            }
            Assert.IsTrue(framesOnLink > 0, "it crossed by the link (at " + agent.transform.position + ", link activated " + link.activated + ")");
            Assert.AreEqual(framesOnLink, occupiedOnLink, "occupied on every frame of the crossing");
            Assert.IsFalse(agent.isOnOffMeshLink, "across");
            Assert.IsFalse(link.occupied, "free again");
            OrrexEngine.Object.DestroyImmediate(agent.gameObject);
        }
    }
}
