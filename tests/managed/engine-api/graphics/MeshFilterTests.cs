using System;
using OrrexEngine;
using OrrexTesting;
using Object = OrrexEngine.Object;

namespace OrrexEngineGraphicsTests
{
    // Mesh filters and skinned mesh renderers holding meshes, and the skin's
    // bones, as scripts set and read them.
    public class MeshFilterTests
    {
        [Test]
        public static void TheFiltersOwnMeshIsOneCopyMadeOnFirstRead()
        {
            Mesh quad = MeshTestKit.Quad("Quad");
            GameObject holder = new GameObject("Filtered", typeof(MeshFilter));
            MeshFilter filter = holder.GetComponent<MeshFilter>();
            Assert.IsTrue(filter.sharedMesh == null, "no mesh yet");
            filter.sharedMesh = quad;
            Assert.IsTrue(filter.sharedMesh == quad, "the shared mesh as given");

            Mesh own = filter.mesh;
            Assert.IsTrue(own != quad, "a copy");
            Assert.AreEqual("Quad Instance", own.name);
            Assert.IsTrue(filter.mesh == own, "the second read makes no other");
            Assert.IsTrue(filter.sharedMesh == own, "the copy is now the filter's mesh");
            MeshTestKit.Same(quad.vertices, own.vertices, "with the same vertices");
            own.vertices = new Vector3[] { Vector3.zero, Vector3.up, Vector3.right, Vector3.one };
            MeshTestKit.Same(MeshTestKit.QuadPositions, quad.vertices, "the original is untouched");
            Assert.AreEqual("Quad", quad.name, "and keeps its name");

            filter.sharedMesh = null;
            Assert.IsTrue(filter.sharedMesh == null, "null stores no mesh");
            filter.mesh = quad;
            Assert.IsTrue(filter.sharedMesh == quad, "mesh sets the shared mesh");
            Object.DestroyImmediate(own);
            filter.mesh = own;
            Assert.IsTrue(filter.sharedMesh == null, "a destroyed mesh stores none");
            Object.DestroyImmediate(holder);
        }

        [Test]
        public static void TheRendererOfTheFilteredObjectDrawsItsMesh()
        {
            Mesh quad = MeshTestKit.Quad("Drawn");
            GameObject holder = new GameObject("FilteredAndDrawn", typeof(MeshFilter));
            holder.AddComponent("MeshRenderer");
            holder.transform.position = new Vector3(50f, 0f, 0f);
            holder.GetComponent<MeshFilter>().sharedMesh = quad;
            Assert.AreEqual(new Bounds(new Vector3(50f, 0f, 0f), new Vector3(2f, 2f, 0f)), holder.renderer.bounds, "the renderer's bounds are the mesh's");
            Object.DestroyImmediate(holder);
        }

        [Test]
        public static void SkinnedBonesStoreWhatTheyAreGivenAndReadWhatIsLeft()
        {
            GameObject holder = new GameObject("Skinned", typeof(SkinnedMeshRenderer));
            SkinnedMeshRenderer skin = holder.GetComponent<SkinnedMeshRenderer>();
            Assert.IsTrue(skin != null, "the managed class of the component");
            Assert.AreEqual(0, skin.bones.Length, "no bones");
            Transform first = new GameObject("Bone1").transform, second = new GameObject("Bone2").transform;
            skin.bones = new Transform[] { first, null, second };
            Transform[] bones = skin.bones;
            Assert.AreEqual(3, bones.Length, "three");
            Assert.IsTrue(bones[0] == first && bones[1] == null && bones[2] == second, "a null element reads null");
            Object.DestroyImmediate(second.gameObject);
            Assert.IsTrue(skin.bones[2] == null, "a destroyed bone reads null");
            Assert.AreEqual(3, skin.bones.Length, "but keeps its place");
            skin.bones = null;
            Assert.IsTrue(skin.bones != null && skin.bones.Length == 0, "null stores no bones");
            Object.DestroyImmediate(first.gameObject);
            Object.DestroyImmediate(holder);
        }

        [Test]
        public static void SkinnedSettingsAreStoredAsGiven()
        {
            GameObject holder = new GameObject("SkinSettings", typeof(SkinnedMeshRenderer));
            SkinnedMeshRenderer skin = holder.GetComponent<SkinnedMeshRenderer>();
            skin.quality = 7;
            Assert.AreEqual(7, skin.quality, "quality is not checked");
            skin.legacySkinningFlag = false;
            Assert.IsTrue(skin.legacySkinningFlag, "always legacy");
            skin.updateWhenOffscreen = true;
            Assert.IsTrue(skin.updateWhenOffscreen, "updateWhenOffscreen");
            skin.updateWhenOffscreen = false;
            Bounds given = new Bounds(new Vector3(1f, 2f, 3f), new Vector3(2f, 4f, 6f));
            skin.localBounds = given;
            Assert.AreEqual(given, skin.localBounds, "localBounds round trip");

            Mesh quad = MeshTestKit.Quad("SkinMesh");
            skin.sharedMesh = quad;
            Assert.IsTrue(skin.sharedMesh == quad, "sharedMesh");
            Assert.IsTrue(skin is Renderer && skin.enabled, "a renderer");
            Mesh gone = new Mesh();
            Object.DestroyImmediate(gone);
            skin.sharedMesh = gone;
            Assert.IsTrue(skin.sharedMesh == null, "a destroyed mesh stores none");
            skin.sharedMesh = null;
            Assert.IsTrue(skin.sharedMesh == null, "nor does null");
            Object.DestroyImmediate(holder);
        }

        // The quad weighted wholly to one bone at (5, 0, 0), the renderer's
        // object at (2, 0, 0): the box follows the bone only while updating
        // offscreen.
        [Test]
        public static void LocalBoundsFollowTheBonesWhileUpdatingOffscreen()
        {
            Mesh quad = MeshTestKit.Quad("Weighted");
            BoneWeight[] weights = new BoneWeight[4];
            for (int i = 0; i < 4; i++)
                weights[i].weight0 = 1f;
            quad.boneWeights = weights;
            quad.bindposes = new Matrix4x4[] { Matrix4x4.identity };
            GameObject holder = new GameObject("SkinBounds", typeof(SkinnedMeshRenderer));
            holder.transform.position = new Vector3(2f, 0f, 0f);
            Transform bone = new GameObject("SkinBone").transform;
            bone.position = new Vector3(5f, 0f, 0f);
            SkinnedMeshRenderer skin = holder.GetComponent<SkinnedMeshRenderer>();
            skin.sharedMesh = quad;
            skin.bones = new Transform[] { bone };
            Bounds stored = new Bounds(Vector3.zero, Vector3.one);
            skin.localBounds = stored;

            skin.updateWhenOffscreen = true;
            Assert.AreEqual(new Bounds(new Vector3(3f, 0f, 0f), new Vector3(2f, 2f, 0f)), skin.localBounds, "from the bone");
            skin.updateWhenOffscreen = false;
            Assert.AreEqual(stored, skin.localBounds, "the stored box again");
            Object.DestroyImmediate(bone.gameObject);
            Object.DestroyImmediate(holder);
        }
    }
}
