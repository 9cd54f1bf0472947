using System;
using OrrexEngine;
using OrrexTesting;
using Object = OrrexEngine.Object;

namespace OrrexEngineParticleTests
{
    // The renderer a ParticleSystem gets with it.
    public class ParticleSystemRendererTests
    {
        [Test]
        public static void PropertiesRoundTripAndANullMeshStoresNone()
        {
            ParticleSystem system = ParticleScene.NewSystem("Drawn");
            ParticleSystemRenderer renderer = (ParticleSystemRenderer)system.GetComponent(typeof(ParticleSystemRenderer));
            Assert.IsTrue(renderer != null, "added with the system");
            foreach (ParticleSystemRenderMode mode in Enum.GetValues(typeof(ParticleSystemRenderMode)))
            {
                renderer.renderMode = mode;
                Assert.AreEqual(mode, renderer.renderMode);
            }
            Assert.AreEqual(4, (int)ParticleSystemRenderMode.Mesh);
            renderer.lengthScale = 2.5f;
            Assert.AreEqual(2.5f, renderer.lengthScale);
            renderer.velocityScale = 0.5f;
            Assert.AreEqual(0.5f, renderer.velocityScale);
            renderer.cameraVelocityScale = -1f;
            Assert.AreEqual(-1f, renderer.cameraVelocityScale);
            renderer.maxParticleSize = 0.25f;
            Assert.AreEqual(0.25f, renderer.maxParticleSize);

            Mesh mesh = new Mesh();
            renderer.mesh = mesh;
            Assert.IsTrue(renderer.mesh == mesh, "the mesh");
            renderer.mesh = null;
            Assert.IsTrue(renderer.mesh == null, "none");
            renderer.mesh = mesh;
            Object.DestroyImmediate(mesh);
            Assert.IsTrue(renderer.mesh == null, "a destroyed mesh reads null");
            ParticleScene.Destroy(system);
        }
    }
}
