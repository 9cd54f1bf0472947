using System;
using OrrexEngine;
using OrrexTesting;

namespace OrrexEngineNavigationTests
{
    // Paths scripts own: their status, the corner cache and the record's life.
    public class NavMeshPathTests
    {
        private static bool InsideTheHole(Vector3 point)
        {
            return point.x > 4.51f && point.x < 7.49f && point.z > 4.51f && point.z < 7.49f;
        }

        [Test]
        public static void ANewPathIsInvalidWithNoCorners()
        {
            NavMeshPath path = new NavMeshPath();
            Assert.AreEqual(NavMeshPathStatus.PathInvalid, path.status);
            Assert.IsTrue(path.corners != null, "corners not null");
            Assert.AreEqual(0, path.corners.Length);
        }

        [Test]
        public static void APathAroundTheHoleHasCornersOutsideItCachedUntilRecalculated()
        {
            Vector3 start = new Vector3(1f, 0f, 6f);
            Vector3 end = new Vector3(11f, 0f, 6f);
            NavMeshPath path = new NavMeshPath();
            Assert.IsTrue(NavMesh.CalculatePath(start, end, -1, path), "planned");
            Assert.AreEqual(NavMeshPathStatus.PathComplete, path.status);
            Vector3[] corners = path.corners;
            Assert.IsTrue(corners.Length >= 3, "goes round the hole (" + corners.Length + " corners)");
            NavigationScene.Near(start, corners[0], 0.01f, "first corner");
            NavigationScene.Near(end, corners[corners.Length - 1], 0.01f, "last corner");
            foreach (Vector3 corner in corners)
                Assert.IsFalse(InsideTheHole(corner), "corner " + corner + " outside the hole");
            Assert.IsTrue(ReferenceEquals(corners, path.corners), "the same array twice");

            Assert.IsTrue(NavMesh.CalculatePath(start, end, -1, path), "planned again");
            Assert.IsFalse(ReferenceEquals(corners, path.corners), "a new array after CalculatePath");
        }

        [Test]
        public static void ATargetOffTheMeshPlansNothing()
        {
            NavMeshPath path = new NavMeshPath();
            Assert.IsFalse(NavMesh.CalculatePath(new Vector3(1f, 0f, 1f), new Vector3(60f, 0f, 60f), -1, path), "off the mesh");
            Assert.AreEqual(NavMeshPathStatus.PathInvalid, path.status);
            Assert.AreEqual(0, path.corners.Length);
        }

        [Test]
        public static void AFreedPathRaisesLikeANullOneAndIsFreedOnce()
        {
            NavMeshPath path = new NavMeshPath();
            Invoke(path, "DestroyNavMeshPath");
            Invoke(path, "DestroyNavMeshPath");
            NavMeshAgent agent = NavigationScene.Runner("Runner B");
            Action[] uses = {
                () => { NavMeshPathStatus status = path.status; },
                () => { Vector3[] corners = path.corners; },
                () => agent.SetPath(path),
                () => NavMesh.CalculatePath(Vector3.zero, Vector3.one, -1, path),
                () => agent.CalculatePath(Vector3.one, path),
            };
            foreach (Action use in uses)
                Assert.AreEqual("(null)", Assert.Throws<NullReferenceException>(use).Message);
            Action[] nullUses = {
                () => agent.SetPath(null),
                () => agent.path = null,
            };
            foreach (Action use in nullUses)
                Assert.AreEqual("(null)", Assert.Throws<NullReferenceException>(use).Message);
            // CalculatePath clears the null path's corners first: the runtime's own exception.
            Assert.Throws<NullReferenceException>(() => NavMesh.CalculatePath(Vector3.zero, Vector3.one, -1, null));
            Assert.Throws<NullReferenceException>(() => agent.CalculatePath(Vector3.one, null));
            // The finaliser after the explicit call frees nothing again.
            path = null;
            GC.Collect();
            GC.WaitForPendingFinalizers();
        }

        private static void Invoke(object target, string method)
        {
            target.GetType().GetMethod(method, System.Reflection.BindingFlags.Instance | System.Reflection.BindingFlags.NonPublic)
                .Invoke(target, null);
        }
    }
}
