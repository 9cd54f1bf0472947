using System;
using System.Collections;
using OrrexEngine;
using OrrexEngineTests;
using OrrexTesting;
using Object = OrrexEngine.Object;

namespace OrrexEngineSceneTests
{
    public class TransformTests
    {
        [Test]
        public static void TranslateMovesInSelfOrWorldAxes()
        {
            Transform mover = new GameObject("Mover").transform;
            mover.rotation = Quaternion.AngleAxis(90f, Vector3.up);
            mover.Translate(new Vector3(1f, 0f, 0f));
            MathAssert.Near(new Vector3(0f, 0f, -1f), mover.position, 1e-5f, "along its own x");
            mover.Translate(1f, 0f, 0f, Space.World);
            MathAssert.Near(new Vector3(1f, 0f, -1f), mover.position, 1e-5f, "along world x");

            Transform frame = new GameObject("Frame").transform;
            frame.rotation = Quaternion.AngleAxis(180f, Vector3.up);
            mover.Translate(new Vector3(0f, 0f, 1f), frame);
            MathAssert.Near(new Vector3(1f, 0f, -2f), mover.position, 1e-5f, "in another transform's axes");
            Object.DestroyImmediate(frame.gameObject);
            mover.Translate(new Vector3(0f, 0f, 1f), frame);
            MathAssert.Near(new Vector3(1f, 0f, -1f), mover.position, 1e-5f, "a destroyed frame means world axes");
            Object.DestroyImmediate(mover.gameObject);
        }

        [Test]
        public static void RotationsTurnAboutTheRightAxes()
        {
            Vector3 p = new Vector3(2f, -1f, 5f);
            Transform orbiter = new GameObject("Orbiter").transform;
            orbiter.position = p + new Vector3(1f, 0f, 0f);
            orbiter.RotateAround(p, Vector3.up, 90f);
            MathAssert.Near(p + new Vector3(0f, 0f, -1f), orbiter.position, 1e-5f, "RotateAround moves");
            MathAssert.Near(Quaternion.AngleAxis(90f, Vector3.up), orbiter.rotation, 1e-5f, "and turns");

            Transform self = new GameObject("Self").transform;
            Transform world = new GameObject("World").transform;
            self.Rotate(new Vector3(10f, 20f, 30f), Space.Self);
            world.Rotate(new Vector3(10f, 20f, 30f), Space.World);
            MathAssert.Near(self.rotation, world.rotation, 1e-5f, "unrotated: world and self agree");
            world.Rotate(Vector3.up, 90f, Space.World);
            MathAssert.Near(Quaternion.AngleAxis(90f, Vector3.up) * self.rotation, world.rotation, 1e-5f, "about world up");

            self.up = Vector3.up;
            MathAssert.Near(Quaternion.identity, self.rotation, 1e-6f, "up = (0, 1, 0)");
            world.forward = Vector3.forward;
            MathAssert.Near(Quaternion.identity, world.rotation, 1e-6f, "forward = (0, 0, 1)");
            world.eulerAngles = new Vector3(0f, 90f, 0f);
            MathAssert.Near(new Vector3(1f, 0f, 0f), world.forward, 1e-5f, "eulerAngles turn forward");
            MathAssert.Near(new Vector3(0f, 0f, -1f), world.right, 1e-5f, "and right");
            Object.DestroyImmediate(orbiter.gameObject);
            Object.DestroyImmediate(self.gameObject);
            Object.DestroyImmediate(world.gameObject);
        }

        [Test]
        public static void TheEnumeratorYieldsTheChildrenInOrderAndThenStops()
        {
            Transform parent = new GameObject("Parent").transform;
            Assert.IsFalse(parent.GetEnumerator().MoveNext(), "no children, nothing");
            Transform[] children = new Transform[3];
            for (int i = 0; i < 3; i++)
            {
                children[i] = new GameObject("Child" + i).transform;
                children[i].parent = parent;
            }
            int index = 0;
            foreach (Transform child in parent)
                Assert.IsTrue(child == children[index++], "child " + (index - 1));
            Assert.AreEqual(3, index);

            IEnumerator e = parent.GetEnumerator();
            OrrexException early = Assert.Throws<OrrexException>(delegate { object c = e.Current; });
            Assert.AreEqual("Transform child out of bounds", early.Message);
            while (e.MoveNext())
            {
            }
            Assert.IsFalse(e.MoveNext(), "still at the end");
            Assert.Throws<OrrexException>(delegate { object c = e.Current; });
            e.Reset();
            Assert.IsTrue(e.MoveNext() && e.Current == (object)children[0], "Reset starts over");
            Object.DestroyImmediate(parent.gameObject);
        }

        [Test]
        public static void ParentingKeepsTheWorldPoseAndRefusesCycles()
        {
            Transform root = new GameObject("Root").transform;
            Transform child = new GameObject("Child").transform;
            root.position = new Vector3(5f, 0f, 0f);
            child.position = new Vector3(1f, 2f, 3f);
            child.parent = root;
            MathAssert.Near(new Vector3(1f, 2f, 3f), child.position, 1e-5f, "world pose kept");
            MathAssert.Near(new Vector3(-4f, 2f, 3f), child.localPosition, 1e-5f, "local follows");
            Assert.IsTrue(child.root == root && root.root == root, "root");
            Assert.IsTrue(child.IsChildOf(root) && child.IsChildOf(child), "IsChildOf");
            Assert.IsTrue(root.Find("Child") == child, "Find by name");

            root.parent = child;
            Assert.IsTrue(root.parent == null, "parenting to a descendant changes nothing");
            root.DetachChildren();
            Assert.AreEqual(0, root.childCount);
            MathAssert.Near(new Vector3(1f, 2f, 3f), child.position, 1e-5f, "a detached child keeps its pose");
            Object.DestroyImmediate(root.gameObject);
            Object.DestroyImmediate(child.gameObject);
        }
    }
}
