using System;
using OrrexEngine;
using OrrexTesting;

namespace OrrexEngineNavigationTests
{
    // The scene queries and the layers, over the level's mesh.
    public class NavMeshQueryTests
    {
        [Test]
        public static void SamplePositionFindsTheFloorAndNothingInTheHole()
        {
            NavMeshHit hit;
            Assert.IsTrue(NavMesh.SamplePosition(new Vector3(2f, 0.3f, 2f), out hit, 1f, -1), "above the floor");
            NavigationScene.Near(new Vector3(2f, 0f, 2f), hit.position, 0.01f, "the point on the floor");
            NavigationScene.Near(0.3f, hit.distance, 0.01f, "distance");
            Assert.AreEqual(Vector3.zero, hit.normal);
            Assert.IsTrue(hit.hit, "hit");

            Assert.IsFalse(NavMesh.SamplePosition(new Vector3(6f, 0f, 6f), out hit, 1f, -1), "in the hole");
            Assert.AreEqual(float.PositiveInfinity, hit.position.x);
            Assert.AreEqual(float.PositiveInfinity, hit.distance);
            Assert.IsFalse(hit.hit, "no hit in the hole");
        }

        [Test]
        public static void RaycastReachesAlongAnOpenRowAndStopsAtTheHole()
        {
            NavMeshHit hit;
            Assert.IsFalse(NavMesh.Raycast(new Vector3(1f, 0f, 2f), new Vector3(11f, 0f, 2f), out hit, -1), "open row");
            NavigationScene.Near(new Vector3(11f, 0f, 2f), hit.position, 0.01f, "the target");
            NavigationScene.Near(10f, hit.distance, 0.01f, "the full distance");

            Assert.IsTrue(NavMesh.Raycast(new Vector3(1f, 0f, 5f), new Vector3(11f, 0f, 5f), out hit, -1), "across the hole");
            NavigationScene.Near(new Vector3(4.5f, 0f, 5f), hit.position, 0.01f, "the wall point");
            NavigationScene.Near(new Vector3(-1f, 0f, 0f), hit.normal, 0.01f, "the wall's normal");
            NavigationScene.Near(3.5f, hit.distance, 0.01f, "distance to the wall");
            Assert.IsTrue(hit.hit, "hit");
        }

        [Test]
        public static void FindClosestEdgeFindsTheBorder()
        {
            NavMeshHit hit;
            Assert.IsTrue(NavMesh.FindClosestEdge(new Vector3(0.25f, 0f, 2f), out hit, -1), "near the border");
            NavigationScene.Near(new Vector3(0f, 0f, 2f), hit.position, 0.01f, "the edge point");
            NavigationScene.Near(0.25f, hit.distance, 0.01f, "distance");
            Assert.IsTrue(hit.hit, "hit");
        }

        [Test]
        public static void LayersAreFoundByTheirExactNameAndKeepTheirCosts()
        {
            object[][] names = {
                new object[] { "Jump", 2 }, new object[] { "jump", -1 }, new object[] { "Default", 0 },
                new object[] { "Not Walkable", 1 }, new object[] { "No such layer", -1 } };
            foreach (object[] row in names)
                Assert.AreEqual(row[1], NavMesh.GetNavMeshLayerFromName((string)row[0]), (string)row[0]);
            Assert.AreEqual(2f, NavMesh.GetLayerCost(2));

            NavMesh.SetLayerCost(5, 3.5f);
            Assert.AreEqual(3.5f, NavMesh.GetLayerCost(5));
            // An agent that joins afterwards plans with it.
            GameObject go = new GameObject("Late Runner");
            go.transform.position = new Vector3(2f, 0f, 2f);
            NavMeshAgent late = (NavMeshAgent)go.AddComponent(typeof(NavMeshAgent));
            Assert.AreEqual(3.5f, late.GetLayerCost(5));
            NavMesh.SetLayerCost(5, 1f);
            Remove(go);

            foreach (int layer in new[] { 32, -1 })
            {
                float cost = 1f;
                string[] log = NativeFixtures.CaptureLog(() => cost = NavMesh.GetLayerCost(layer));
                NavigationScene.LoggedOnce(log, "Index out of bounds", "GetLayerCost(" + layer + ")");
                Assert.AreEqual(0f, cost);
                log = NativeFixtures.CaptureLog(() => NavMesh.SetLayerCost(layer, 9f));
                NavigationScene.LoggedOnce(log, "Index out of bounds", "SetLayerCost(" + layer + ")");
            }
            for (int layer = 0; layer < 32; layer++)
                Assert.IsTrue(NavMesh.GetLayerCost(layer) != 9f, "layer " + layer + " unchanged");
        }

        private static void Remove(GameObject go)
        {
            OrrexEngine.Object.DestroyImmediate(go);
        }
    }
}
