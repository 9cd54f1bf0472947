using System;
using OrrexEngine;
using OrrexTesting;

namespace OrrexEngineNavigationTests
{
    // Agents from scripts: a placed one steering round the hole, and the
    // answers of one that is not placed.
    public class NavMeshAgentTests
    {
        [Test]
        public static void APlacedAgentPlansFollowsAndArrives()
        {
            NavMeshAgent agent = NavigationScene.Runner("Runner A");
            Vector3 target = new Vector3(11f, 0f, 6.5f);
            Assert.IsTrue(agent.SetDestination(target), "accepted");
            NativeFixtures.PlayFrames(2);
            Assert.IsTrue(agent.hasPath, "has a path");
            Assert.AreEqual(NavMeshPathStatus.PathComplete, agent.pathStatus);
            NavigationScene.Near(target, agent.destination, 0.01f, "destination");
            NavMeshPath first = agent.path;
            NavMeshPath second = agent.path;
            Assert.IsFalse(ReferenceEquals(first, second), "a new path on each read");
            Assert.AreEqual(NavMeshPathStatus.PathComplete, first.status);
            Assert.IsTrue(first.corners.Length >= 2, "the agent's corners");
            NavigationScene.Near(target, first.corners[first.corners.Length - 1], 0.01f, "last corner");

            agent.stoppingDistance = 0.2f;
            for (int i = 0; i < 600 && Vector3.Distance(agent.transform.position, target) > 0.5f; i++)
                NativeFixtures.PlayFrames(1);
            Assert.IsTrue(Vector3.Distance(agent.transform.position, target) <= 0.5f,
                          "arrived (at " + agent.transform.position + ")");
            agent.ResetPath();
            Assert.IsFalse(agent.hasPath, "no path after ResetPath");
        }

        [Test]
        public static void StopResumeAndTheSettingsReadBack()
        {
            NavMeshAgent agent = NavigationScene.Runner("Runner B");
            agent.Stop();
            Assert.IsTrue(agent.updatePosition && agent.updateRotation, "Stop() keeps the updates");
            agent.Stop(true);
            Assert.IsFalse(agent.updatePosition, "Stop(true) turns update position off");
            Assert.IsFalse(agent.updateRotation, "Stop(true) turns update rotation off");
            Assert.AreEqual(Vector3.zero, agent.velocity);
            agent.Resume();
            Assert.IsTrue(agent.updatePosition && agent.updateRotation, "Resume() turns them on");

            // The setter clamps to -1e15..1e15, then the agent's consistency
            // hook keeps the speed at 0 or more.
            object[][] speeds = { new object[] { 1e20f, 1e15f }, new object[] { -1e20f, 0f }, new object[] { 4.5f, 4.5f } };
            foreach (object[] row in speeds)
            {
                agent.speed = (float)row[0];
                Assert.AreEqual(row[1], agent.speed, "speed " + row[0]);
            }
            agent.angularSpeed = 90f;
            agent.acceleration = 6f;
            agent.radius = 0.4f;
            agent.height = 1.5f;
            agent.obstacleAvoidanceType = 2;
            agent.autoTraverseOffMeshLink = false;
            agent.autoRepath = false;
            agent.walkableMask = 5;
            Assert.AreEqual(90f, agent.angularSpeed);
            Assert.AreEqual(6f, agent.acceleration);
            Assert.AreEqual(0.4f, agent.radius);
            Assert.AreEqual(1.5f, agent.height);
            Assert.AreEqual(2, agent.obstacleAvoidanceType);
            Assert.IsFalse(agent.autoTraverseOffMeshLink, "autoTraverseOffMeshLink");
            Assert.IsFalse(agent.autoRepath, "autoRepath");
            Assert.AreEqual(5, agent.walkableMask);
            agent.walkableMask = -1;
            agent.autoTraverseOffMeshLink = true;
            agent.autoRepath = true;

            float before = agent.transform.position.y;
            agent.baseOffset = 1f;
            NavigationScene.Near(before + 1f, agent.transform.position.y, 0.01f, "baseOffset raises the transform");
            NavigationScene.Near(agent.transform.position, agent.nextPosition, 0.01f, "nextPosition has the offset");
            agent.baseOffset = 0f;

            Vector3 at = agent.transform.position;
            agent.Move(new Vector3(0f, 0f, -1f));
            NavigationScene.Near(at + new Vector3(0f, 0f, -1f), agent.transform.position, 0.01f, "Move moves the transform");

            float cost = 1f;
            string[] log = NativeFixtures.CaptureLog(() => cost = agent.GetLayerCost(32));
            NavigationScene.LoggedOnce(log, "Index out of bounds", "GetLayerCost(32)");
            Assert.AreEqual(0f, cost);
            agent.SetLayerCost(3, 4f);
            Assert.AreEqual(4f, agent.GetLayerCost(3));
        }

        [Test]
        public static void SetPathOfAnInvalidPathLeavesNoPath()
        {
            NavMeshAgent agent = NavigationScene.Runner("Runner B");
            Assert.IsTrue(agent.SetDestination(new Vector3(1f, 0f, 1f)), "a destination first");
            Assert.IsTrue(agent.SetPath(new NavMeshPath()), "an invalid path is taken");
            Assert.IsFalse(agent.hasPath, "and leaves no path");

            NavMeshPath planned = new NavMeshPath();
            Assert.IsTrue(agent.CalculatePath(new Vector3(11f, 0f, 11f), planned), "planned from the agent");
            Assert.AreEqual(NavMeshPathStatus.PathComplete, planned.status);
            agent.path = planned;
            Assert.IsTrue(agent.hasPath, "follows the path it was given");
            agent.ResetPath();

            NavMeshHit hit;
            Assert.IsTrue(agent.FindClosestEdge(out hit), "an edge near the agent");
            Assert.IsTrue(hit.hit, "edge hit");
        }

        [Test]
        public static void AnAgentNotPlacedAnswersWithTheNativesMessages()
        {
            NavMeshAgent off = NavigationScene.AgentOffTheMesh("Off Runner");
            GameObject disabledObject = new GameObject("Disabled Runner");
            disabledObject.transform.position = new Vector3(2f, 0f, 2f);
            NavMeshAgent disabled = (NavMeshAgent)disabledObject.AddComponent(typeof(NavMeshAgent));
            disabled.enabled = false;
            foreach (NavMeshAgent agent in new[] { off, disabled })
            {
                string who = agent.gameObject.name + ": ";
                float remaining = 0f;
                NavigationScene.LoggedOnce(NativeFixtures.CaptureLog(() => remaining = agent.remainingDistance),
                                           "\"GetRemainingDistance\"" + NavigationScene.NotPlaced, who + "remainingDistance");
                Assert.AreEqual(float.PositiveInfinity, remaining);
                bool accepted = true;
                NavigationScene.LoggedOnce(NativeFixtures.CaptureLog(() => accepted = agent.SetDestination(Vector3.one)),
                                           "\"SetDestination\"" + NavigationScene.NotPlaced, who + "SetDestination");
                Assert.IsFalse(accepted, who + "SetDestination false");
                NavigationScene.LoggedOnce(NativeFixtures.CaptureLog(() => agent.destination = Vector3.one),
                                           "\"SetDestination\"" + NavigationScene.NotPlaced, who + "destination setter");
                NavMeshHit hit;
                NavigationScene.LoggedOnce(NativeFixtures.CaptureLog(() => accepted = agent.FindClosestEdge(out hit)),
                                           "\"DistanceToEdge\"" + NavigationScene.NotPlaced, who + "FindClosestEdge");
                NavMeshPath path = new NavMeshPath();
                NavigationScene.LoggedOnce(NativeFixtures.CaptureLog(() => accepted = agent.CalculatePath(Vector3.one, path)),
                                           "\"CalculatePolygonPath\"" + NavigationScene.NotPlaced, who + "CalculatePath");
                Assert.IsFalse(accepted, who + "CalculatePath false");
                Assert.IsFalse(agent.hasPath, who + "hasPath");
                Assert.AreEqual(NavMeshPathStatus.PathInvalid, agent.pathStatus);
                Assert.AreEqual(Vector3.zero, agent.velocity);
                Vector3 at = agent.transform.position;
                NavigationScene.Near(at, agent.nextPosition, 0f, who + "nextPosition");
                NavigationScene.Near(at, agent.steeringTarget, 0f, who + "steeringTarget");
                NavigationScene.Near(at, agent.pathEndPosition, 0f, who + "pathEndPosition");
                NavMeshPath copy = agent.path;
                Assert.AreEqual(NavMeshPathStatus.PathInvalid, copy.status);
                Assert.AreEqual(0, copy.corners.Length);
                Assert.IsFalse(agent.isOnOffMeshLink, who + "isOnOffMeshLink");
                Assert.IsFalse(agent.currentOffMeshLinkData.valid, who + "no link record");
            }
            OrrexEngine.Object.DestroyImmediate(off.gameObject);
            OrrexEngine.Object.DestroyImmediate(disabledObject);
        }
    }
}
