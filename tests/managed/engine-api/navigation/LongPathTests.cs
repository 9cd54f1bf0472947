using System;
using OrrexEngine;
using OrrexTesting;

namespace OrrexEngineNavigationTests
{
    // The LinkedStrip level's strip: 300 slanted polygons one metre wide,
    // polygon i from x = i to i + 1, its edges alternately at z 20..20.5
    // (even x) and 22..22.5 (odd x), so every edge is a corner.
    public class LongPathTests
    {
        [Test]
        public static void APathLongerThanAPlanEndsPartialWithEveryCorner()
        {
            NavMeshPath path = new NavMeshPath();
            Vector3 start = new Vector3(0.5f, 0f, 21.25f);
            Assert.IsTrue(NavMesh.CalculatePath(start, new Vector3(299.5f, 0f, 21.25f), -1, path), "planned");
            Assert.AreEqual(NavMeshPathStatus.PathPartial, path.status);
            Vector3[] corners = path.corners;
            // 256 polygons: the start and one corner on each of the 256 edges
            // the plan crosses, the last at the end of the 256th polygon.
            Assert.AreEqual(257, corners.Length);
            NavigationScene.Near(start, corners[0], 0.01f, "start");
            for (int i = 1; i < corners.Length; i++)
            {
                Vector3 expected = new Vector3(i, 0f, i % 2 == 1 ? 22f : 20.5f);
                NavigationScene.Near(expected, corners[i], 0.01f, "corner " + i);
            }
        }
    }
}
