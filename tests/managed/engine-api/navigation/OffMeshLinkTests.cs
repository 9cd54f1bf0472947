using System;
using OrrexEngine;
using OrrexTesting;

namespace OrrexEngineNavigationTests
{
    // An agent on the link built into the ScriptedAgents mesh, across the
    // hole from (3.5, 0, 6) to (8.5, 0, 6), crossed by hand.
    public class OffMeshLinkTests
    {
        private static NavMeshAgent WaitingAtTheLink(string name)
        {
            GameObject go = new GameObject(name);
            go.transform.position = new Vector3(1f, 0f, 5.5f);
            NavMeshAgent agent = (NavMeshAgent)go.AddComponent(typeof(NavMeshAgent));
            agent.autoTraverseOffMeshLink = false;
            Assert.IsTrue(agent.SetDestination(new Vector3(11f, 0f, 5.5f)), "accepted");
            for (int i = 0; i < 200 && !agent.isOnOffMeshLink; i++)
                NativeFixtures.PlayFrames(1);
            Assert.IsTrue(agent.isOnOffMeshLink, "on the link");
            return agent;
        }

        [Test]
        public static void TheLinkRecordOfAnAgentOnTheLinkAndItsCompletion()
        {
            NavMeshAgent agent = WaitingAtTheLink("Link Runner");
            OffMeshLinkData data = agent.currentOffMeshLinkData;
            Assert.IsTrue(data.valid, "valid");
            Assert.IsTrue(data.activated, "activated");
            NavigationScene.Near(new Vector3(3.5f, 0f, 6f), data.startPos, 0.01f, "start");
            NavigationScene.Near(new Vector3(8.5f, 0f, 6f), data.endPos, 0.01f, "end");
            Assert.IsTrue(data.offMeshLink == null, "built into the mesh: no component");

            // Through the mesh's own flags.
            agent.ActivateCurrentOffMeshLink(false);
            Assert.IsFalse(agent.currentOffMeshLinkData.activated, "deactivated");
            agent.ActivateCurrentOffMeshLink(true);
            Assert.IsTrue(agent.currentOffMeshLinkData.activated, "activated again");

            agent.CompleteOffMeshLink();
            Assert.IsFalse(agent.isOnOffMeshLink, "off the link");
            NativeFixtures.PlayFrames(1);
            Assert.IsTrue(agent.transform.position.x > 8f, "on the far side (at " + agent.transform.position + ")");
            OffMeshLinkData off = agent.currentOffMeshLinkData;
            Assert.IsFalse(off.valid || off.activated || off.offMeshLink != null, "all ten words 0 off a link");
            Assert.AreEqual(Vector3.zero, off.startPos);
            Assert.AreEqual(Vector3.zero, off.endPos);
            OrrexEngine.Object.DestroyImmediate(agent.gameObject);
        }
    }
}
