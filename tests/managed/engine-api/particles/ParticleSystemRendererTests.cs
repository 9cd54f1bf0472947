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

        static int DrawnTriangles(ParticleSystemRenderer renderer)
        {
            Assert.IsTrue(renderer.sharedMaterial.SetPass(0), "the plain pass");
            GraphicsFixtures.ClearDeviceCalls();
            renderer.Render(0);
            int triangles = 0;
            int chunks = GraphicsFixtures.DeviceCallCount("DynamicVBO::DrawChunk");
            if (chunks > 0)
                triangles = int.Parse(GraphicsFixtures.LastDeviceCall("DynamicVBO::DrawChunk"));
            GraphicsFixtures.ForgetScriptSetPass();
            return chunks == 1 ? triangles : -chunks;
        }

        [Test]
        public static void MeshParticlesDrawOnlyAMeshOfOneSubmesh()
        {
            ParticleSystem system = ParticleScene.NewSystem("Meshes");
            ParticleSystemRenderer renderer = (ParticleSystemRenderer)system.GetComponent(typeof(ParticleSystemRenderer));
            renderer.sharedMaterial = new Material("Shader \"Tests/Plain\" { SubShader { Pass { Color (1, 1, 1, 1) } } }");
            system.SetParticles(ParticleScene.Records(3), 3);
            Assert.AreEqual(6, DrawnTriangles(renderer), "three billboards");

            Vector3[] corners = { new Vector3(0f, 0f, 0f), new Vector3(1f, 0f, 0f), new Vector3(0f, 1f, 0f) };
            Mesh one = new Mesh();
            one.vertices = corners;
            one.triangles = new int[] { 0, 1, 2 };
            Mesh two = new Mesh();
            two.vertices = corners;
            two.subMeshCount = 2;
            two.SetTriangles(new int[] { 0, 1, 2 }, 0);
            two.SetTriangles(new int[] { 0, 2, 1 }, 1);

            renderer.renderMode = ParticleSystemRenderMode.Mesh;
            renderer.mesh = one;
            Assert.AreEqual(3, DrawnTriangles(renderer), "one triangle a particle");
            renderer.mesh = two;
            Assert.AreEqual(0, DrawnTriangles(renderer), "two submeshes draw nothing");
            renderer.mesh = null;
            Assert.AreEqual(0, DrawnTriangles(renderer), "nor does no mesh");
            renderer.mesh = one;
            Assert.AreEqual(3, DrawnTriangles(renderer), "back to one submesh");
            Object.DestroyImmediate(one);
            Object.DestroyImmediate(two);
            ParticleScene.Destroy(system);
        }
    }
}
