using System;
using OrrexEngine;
using OrrexEngineTests;
using OrrexTesting;
using Object = OrrexEngine.Object;

namespace OrrexEngineCameraTests
{
    // A mesh renderer through the Renderer class's members.
    public class RendererTests
    {
        static Renderer NewRenderer(string name)
        {
            return (Renderer)new GameObject(name).AddComponent("MeshRenderer");
        }

        [Test]
        public static void FlagsAndTheLightmapSettingsRoundTrip()
        {
            Renderer renderer = NewRenderer("Flags");
            Assert.IsTrue(renderer.enabled, "enabled at first");
            renderer.enabled = false;
            Assert.IsFalse(renderer.enabled, "disabled");
            renderer.castShadows = false;
            Assert.IsFalse(renderer.castShadows, "castShadows");
            renderer.receiveShadows = false;
            Assert.IsFalse(renderer.receiveShadows, "receiveShadows");
            renderer.useLightProbes = true;
            Assert.IsTrue(renderer.useLightProbes, "useLightProbes");
            renderer.lightmapIndex = 3;
            Assert.AreEqual(3, renderer.lightmapIndex);
            string[] log = NativeFixtures.CaptureLog(() => renderer.lightmapIndex = 300);
            Assert.AreEqual(-1, renderer.lightmapIndex, "300 stores no lightmap");
            Assert.IsTrue(String.Join("\n", log).Contains("Lightmap index must be less than 256"), "and says so");
            renderer.lightmapTilingOffset = new Vector4(2f, 3f, 0.25f, 0.5f);
            Assert.AreEqual(new Vector4(2f, 3f, 0.25f, 0.5f), renderer.lightmapTilingOffset);
            Assert.IsFalse(renderer.isPartOfStaticBatch, "not batched");
            Assert.AreEqual(0, renderer.staticBatchIndex);
            Assert.IsFalse(renderer.isVisible, "disabled, so seen by no camera");
            Object.DestroyImmediate(renderer.gameObject);
        }

        [Test]
        public static void TransformReferencesAreStoredAsGivenAndADestroyedOneReadsNull()
        {
            Renderer renderer = NewRenderer("References");
            Transform anchor = new GameObject("Anchor").transform;
            renderer.lightProbeAnchor = anchor;
            Assert.IsTrue(renderer.lightProbeAnchor == anchor, "the anchor");
            renderer.staticBatchRootTransform = anchor;
            Assert.IsTrue(renderer.staticBatchRootTransform == anchor, "the batch root");
            Object.DestroyImmediate(anchor.gameObject);
            Assert.IsTrue(renderer.lightProbeAnchor == null, "a destroyed anchor");
            renderer.staticBatchRootTransform = null;
            Assert.IsTrue(renderer.staticBatchRootTransform == null, "cleared");
            Object.DestroyImmediate(renderer.gameObject);
        }

        [Test]
        public static void MatricesFollowTheTransformAndSubsetsGrowTheMaterialList()
        {
            Renderer renderer = NewRenderer("Placed");
            renderer.transform.position = new Vector3(1f, 2f, 3f);
            renderer.transform.localScale = new Vector3(2f, 2f, 2f);
            Assert.AreEqual(renderer.transform.localToWorldMatrix, renderer.localToWorldMatrix);
            MathAssert.Near(Vector3.zero, renderer.worldToLocalMatrix.MultiplyPoint(new Vector3(1f, 2f, 3f)), 1e-5f,
                "the inverse");
            Bounds bounds = renderer.bounds;
            Assert.IsTrue(bounds.extents == Vector3.zero, "no mesh, no extent");

            renderer.SetSubsetIndex(4, 0);
            string[] log = NativeFixtures.CaptureLog(() => renderer.SetSubsetIndex(-1, 0));
            Assert.IsTrue(String.Join("\n", log).Contains("negative"), "a negative index is refused");
            Object.DestroyImmediate(renderer.gameObject);
            Assert.Throws<NullReferenceException>(() => { bool e = renderer.enabled; });
        }
    }
}
