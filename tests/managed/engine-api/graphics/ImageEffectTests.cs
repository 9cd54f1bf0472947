using System;
using OrrexEngine;
using OrrexTesting;
using Object = OrrexEngine.Object;

namespace OrrexEngineGraphicsTests
{
    // A script effect: counts its calls and copies through, or throws once.
    public class CountingEffect : MonoBehaviour
    {
        public int calls;
        public int starts;
        public bool throwOnce;
        public bool sawSource;

        public int renders;

        void Start()
        {
            starts++;
        }

        void OnPostRender()
        {
            renders++;
        }

        void OnRenderImage(RenderTexture source, RenderTexture destination)
        {
            calls++;
            sawSource = source != null;
            if (throwOnce)
            {
                throwOnce = false;
                throw new InvalidOperationException("the effect failed");
            }
            Graphics.Blit(source, destination);
        }
    }

    public class OpaqueEffect : MonoBehaviour
    {
        [ImageEffectOpaque]
        void OnRenderImage(RenderTexture source, RenderTexture destination)
        {
            Graphics.Blit(source, destination);
        }
    }

    public class ToLDREffect : MonoBehaviour
    {
        [ImageEffectTransformsToLDR]
        void OnRenderImage(RenderTexture source, RenderTexture destination)
        {
            Graphics.Blit(source, destination);
        }
    }

    // Scripts with OnRenderImage as their camera's image effects.
    public class ImageEffectTests
    {
        static string Entry(string stage, MonoBehaviour effect, int ldr)
        {
            return stage + " " + effect.GetInstanceID() + " " + ldr;
        }

        [Test]
        public static void EffectsFollowTheirScriptsInAndOutOfTheManagers()
        {
            GameObject holder = new GameObject("Effect camera", typeof(Camera));
            Camera camera = holder.GetComponent<Camera>();
            CountingEffect first = (CountingEffect)holder.AddComponent(typeof(CountingEffect));
            CountingEffect second = (CountingEffect)holder.AddComponent(typeof(CountingEffect));
            Assert.AreEqual(Entry("final", first, 0) + "\n" + Entry("final", second, 0), GraphicsFixtures.ImageEffects(camera),
                "one effect each, in component order");

            first.enabled = false;
            Assert.AreEqual(Entry("final", second, 0), GraphicsFixtures.ImageEffects(camera), "disabling removes it");
            first.enabled = true;
            Assert.AreEqual(Entry("final", first, 0) + "\n" + Entry("final", second, 0), GraphicsFixtures.ImageEffects(camera),
                "re-enabling puts it back in component order");

            OpaqueEffect opaque = (OpaqueEffect)holder.AddComponent(typeof(OpaqueEffect));
            ToLDREffect ldr = (ToLDREffect)holder.AddComponent(typeof(ToLDREffect));
            Assert.AreEqual(Entry("opaque", opaque, 0) + "\n" + Entry("final", first, 0) + "\n" + Entry("final", second, 0) +
                "\n" + Entry("final", ldr, 1), GraphicsFixtures.ImageEffects(camera), "the attributes' stage and flag");
            Object.DestroyImmediate(opaque);
            Object.DestroyImmediate(ldr);
            Object.DestroyImmediate(second);
            Assert.AreEqual(Entry("final", first, 0), GraphicsFixtures.ImageEffects(camera), "destroyed effects leave");

            GameObject plain = new GameObject("No camera", typeof(CountingEffect));
            Camera later = (Camera)plain.AddComponent(typeof(Camera));
            Assert.AreEqual("", GraphicsFixtures.ImageEffects(later), "a script without a camera adds nothing");
            Object.DestroyImmediate(plain);
            Object.DestroyImmediate(holder);
        }

        [Test]
        public static void AThrowingEffectIsLoggedAndRunsAgainNextFrame()
        {
            GraphicsFixtures.EnableImageEffects();
            GameObject holder = new GameObject("Throwing effect camera", typeof(Camera));
            CountingEffect effect = (CountingEffect)holder.AddComponent(typeof(CountingEffect));
            effect.throwOnce = true;
            string[] log = NativeFixtures.CaptureLog(() => NativeFixtures.PlayFrames(1));
            Assert.IsTrue(effect.renders > 0, "the camera rendered");
            Assert.AreEqual(effect.renders, effect.calls, "called once a rendering");
            Assert.AreEqual(1, effect.starts, "Start ran first");
            Assert.IsTrue(effect.sawSource, "the camera's frame as source");
            Assert.AreEqual(1, GraphicsTestKit.Count(log, "InvalidOperationException: the effect failed"), "the exception, logged");
            int before = effect.calls;
            log = NativeFixtures.CaptureLog(() => NativeFixtures.PlayFrames(1));
            Assert.IsTrue(effect.calls > before, "called again the next frame");
            Assert.AreEqual(effect.renders, effect.calls, "once a rendering");
            Assert.AreEqual(0, GraphicsTestKit.Count(log, "the effect failed"), "no exception the second time");
            Object.DestroyImmediate(holder);
        }
    }
}
