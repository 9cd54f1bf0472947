using OrrexEngine;

// Particle records copied out of and into a particle system, and the legacy
// emitter's particle list read and assigned, from scripts;
// ParticleBindingsBench.cpp times them against the native conversions.
namespace OrrexBench
{
    public static class ParticleLoops
    {
        public const int SystemParticles = 10000;
        public const int LegacyParticles = 16250;

        static ParticleSystem system;
        static ParticleSystem.Particle[] records;
        static ParticleEmitter emitter;
        static Particle[] legacy;

        public static void Setup()
        {
            system = (ParticleSystem)new GameObject("BenchSystem").AddComponent("ParticleSystem");
            system.Stop(false);
            records = new ParticleSystem.Particle[SystemParticles];
            for (int i = 0; i < SystemParticles; i++)
            {
                records[i].position = new Vector3(i, 0f, 0f);
                records[i].size = 1f;
                records[i].lifetime = 10f;
                records[i].startLifetime = 10f;
            }
            system.SetParticles(records, SystemParticles);
            emitter = (ParticleEmitter)new GameObject("BenchEmitter").AddComponent("EllipsoidParticleEmitter");
            emitter.emit = false;
            legacy = new Particle[LegacyParticles];
            for (int i = 0; i < LegacyParticles; i++)
            {
                legacy[i].position = new Vector3(i, 0f, 0f);
                legacy[i].size = 1f;
                legacy[i].energy = 10f;
                legacy[i].startEnergy = 10f;
                legacy[i].color = Color.white;
            }
            emitter.particles = legacy;
        }

        public static ParticleSystem System()
        {
            return system;
        }

        public static ParticleEmitter Emitter()
        {
            return emitter;
        }

        // Into the caller's array: no managed allocation.
        public static int GetParticles(int count)
        {
            int copied = 0;
            for (int i = 0; i < count; i++)
                copied += system.GetParticles(records);
            return copied;
        }

        public static int SetParticles(int count)
        {
            for (int i = 0; i < count; i++)
                system.SetParticles(records, SystemParticles);
            return system.particleCount;
        }

        // A new array each read.
        public static int ReadLegacy(int count)
        {
            int length = 0;
            for (int i = 0; i < count; i++)
                length += emitter.particles.Length;
            return length;
        }

        public static int WriteLegacy(int count)
        {
            for (int i = 0; i < count; i++)
                emitter.particles = legacy;
            return emitter.particleCount;
        }
    }
}
