using OrrexEngine;
using Object = OrrexEngine.Object;

namespace OrrexEngineParticleTests
{
    // Particle systems made for one test: stopped, empty, without emission
    // or gravity, so that only what the test does makes particles.
    public static class ParticleScene
    {
        public static ParticleSystem NewSystem(string name)
        {
            ParticleSystem system = (ParticleSystem)new GameObject(name).AddComponent("ParticleSystem");
            system.Stop(false);
            system.Clear(false);
            system.enableEmission = false;
            system.gravityModifier = 0f;
            system.loop = true;
            system.startDelay = 0f;
            system.startLifetime = 5f;
            return system;
        }

        public static ParticleSystem NewChild(string name, Transform parent, bool withSystem)
        {
            GameObject child = new GameObject(name);
            child.transform.parent = parent;
            return withSystem ? NewSystem(child, name) : null;
        }

        static ParticleSystem NewSystem(GameObject owner, string name)
        {
            ParticleSystem system = (ParticleSystem)owner.AddComponent("ParticleSystem");
            system.Stop(false);
            system.Clear(false);
            system.enableEmission = false;
            system.gravityModifier = 0f;
            system.startDelay = 0f;
            return system;
        }

        // Records of lifetime and start lifetime 10 at x = 0, 1, 2, ...
        public static ParticleSystem.Particle[] Records(int count)
        {
            ParticleSystem.Particle[] records = new ParticleSystem.Particle[count];
            for (int i = 0; i < count; i++)
            {
                records[i].position = new Vector3(i, 0f, 0f);
                records[i].size = 1f;
                records[i].lifetime = 10f;
                records[i].startLifetime = 10f;
                records[i].color = new Color32(10, 20, 30, 255);
            }
            return records;
        }

        public static void Destroy(Component component)
        {
            Object.DestroyImmediate(component.transform.root.gameObject);
        }
    }
}
