using System;
using OrrexEngine;
using OrrexTesting;

namespace OrrexEngineNavigationWithoutMeshTests
{
    // The scene queries in a level without a navigation mesh (the sample
    // game): their empty answers, and nothing logged.
    public class NavMeshWithoutMeshTests
    {
        [Test]
        public static void TheQueriesGiveTheirEmptyAnswersWithoutALog()
        {
            bool found = true;
            NavMeshHit hit = new NavMeshHit();
            hit.mask = 7;
            string[] log = NativeFixtures.CaptureLog(() =>
                found = NavMesh.Raycast(new Vector3(1f, 0f, 1f), new Vector3(4f, 0f, 5f), out hit, -1));
            Assert.IsFalse(found, "Raycast");
            Assert.AreEqual(new Vector3(4f, 0f, 5f), hit.position);
            Assert.AreEqual(Vector3.zero, hit.normal);
            Assert.AreEqual(5f, hit.distance);
            Assert.IsFalse(hit.hit, "Raycast hit");
            Assert.AreEqual(0, log.Length);

            Func<NavMeshHit>[] queries = {
                () => { NavMeshHit h; found = NavMesh.SamplePosition(Vector3.one, out h, 10f, -1); return h; },
                () => { NavMeshHit h; found = NavMesh.FindClosestEdge(Vector3.one, out h, -1); return h; },
            };
            foreach (Func<NavMeshHit> query in queries)
            {
                NavMeshHit empty = new NavMeshHit();
                found = true;
                log = NativeFixtures.CaptureLog(() => empty = query());
                Assert.IsFalse(found, "found nothing");
                Assert.AreEqual(float.PositiveInfinity, empty.position.x);
                Assert.AreEqual(float.PositiveInfinity, empty.distance);
                Assert.AreEqual(Vector3.zero, empty.normal);
                Assert.IsFalse(empty.hit, "no hit");
                Assert.AreEqual(0, log.Length);
            }

            NavMeshPath path = new NavMeshPath();
            log = NativeFixtures.CaptureLog(() => found = NavMesh.CalculatePath(Vector3.zero, Vector3.one, -1, path));
            Assert.IsFalse(found, "no path");
            Assert.AreEqual(NavMeshPathStatus.PathInvalid, path.status);
            Assert.AreEqual(0, path.corners.Length);
            Assert.AreEqual(0, log.Length);
        }
    }
}
