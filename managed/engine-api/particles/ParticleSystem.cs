using System.Collections.Generic;
using System.Runtime.CompilerServices;

namespace OrrexEngine
{
    // The module-based particle system: playback, the main settings and its
    // particles as records. The playback commands apply to the systems below
    // it too unless withChildren is false.
    public partial class ParticleSystem : Component
    {
        public ParticleSystem()
        {
        }

        // One particle as GetParticles and SetParticles copy it; the
        // rotations are stored in radians and read in degrees.
        public partial struct Particle
        {
            private Vector3 m_Position;
            private Vector3 m_Velocity;
            // Carried through unchanged (written only by the native copy):
            // the modules' added velocity, the mesh rotation axis and the
            // sub-emitters' accumulator.
#pragma warning disable 169
            private Vector3 m_ReservedVector0;
            private Vector3 m_ReservedVector1;
#pragma warning restore 169
            private float m_Rotation;
            private float m_AngularVelocity;
            private float m_Size;
            private Color32 m_Color;
            private float m_RandomValue;
            private float m_Lifetime;
            private float m_StartLifetime;
#pragma warning disable 169
            private float m_ReservedValue;
#pragma warning restore 169

            public Vector3 position { get { return m_Position; } set { m_Position = value; } }
            public Vector3 velocity { get { return m_Velocity; } set { m_Velocity = value; } }
            // Remaining seconds; below 0 the particle is removed.
            public float lifetime { get { return m_Lifetime; } set { m_Lifetime = value; } }
            public float startLifetime { get { return m_StartLifetime; } set { m_StartLifetime = value; } }
            public float size { get { return m_Size; } set { m_Size = value; } }
            public float rotation { get { return m_Rotation * 57.29578f; } set { m_Rotation = value * 0.017453292f; } }
            public float angularVelocity
            {
                get { return m_AngularVelocity * 57.29578f; }
                set { m_AngularVelocity = value * 0.017453292f; }
            }
            public Color32 color { get { return m_Color; } set { m_Color = value; } }
            // Chooses between the bounds of the modules' random curves.
            public float randomValue { get { return m_RandomValue; } set { m_RandomValue = value; } }
        }

        // Copies up to particles.Length living particles into the array and
        // returns how many; the elements after them keep their contents.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern int GetParticles(Particle[] particles);

        // Replaces the particles with the first size records (the whole array
        // when size is negative or too large); those with a lifetime below 0
        // are removed.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SetParticles(Particle[] particles, int size);

        public void Simulate(float t)
        {
            Simulate(t, true);
        }

        // Brings the systems t seconds ahead; they end paused.
        public void Simulate(float t, bool withChildren)
        {
            if (!withChildren)
            {
                Internal_Simulate(this, t);
                return;
            }
            ParticleSystem[] systems = CollectParticleSystems(this);
            for (int i = 0; i < systems.Length; i++)
                Internal_Simulate(systems[i], t);
        }

        public void Play()
        {
            Play(true);
        }

        public void Play(bool withChildren)
        {
            if (!withChildren)
            {
                Internal_Play(this);
                return;
            }
            ParticleSystem[] systems = CollectParticleSystems(this);
            for (int i = 0; i < systems.Length; i++)
                Internal_Play(systems[i]);
        }

        public void Stop()
        {
            Stop(true);
        }

        public void Stop(bool withChildren)
        {
            if (!withChildren)
            {
                Internal_Stop(this);
                return;
            }
            ParticleSystem[] systems = CollectParticleSystems(this);
            for (int i = 0; i < systems.Length; i++)
                Internal_Stop(systems[i]);
        }

        public void Pause()
        {
            Pause(true);
        }

        public void Pause(bool withChildren)
        {
            if (!withChildren)
            {
                Internal_Pause(this);
                return;
            }
            ParticleSystem[] systems = CollectParticleSystems(this);
            for (int i = 0; i < systems.Length; i++)
                Internal_Pause(systems[i]);
        }

        public void Clear()
        {
            Clear(true);
        }

        public void Clear(bool withChildren)
        {
            if (!withChildren)
            {
                Internal_Clear(this);
                return;
            }
            ParticleSystem[] systems = CollectParticleSystems(this);
            for (int i = 0; i < systems.Length; i++)
                Internal_Clear(systems[i]);
        }

        public bool IsAlive()
        {
            return IsAlive(true);
        }

        public bool IsAlive(bool withChildren)
        {
            if (!withChildren)
                return Internal_IsAlive(this);
            ParticleSystem[] systems = CollectParticleSystems(this);
            for (int i = 0; i < systems.Length; i++)
            {
                if (Internal_IsAlive(systems[i]))
                    return true;
            }
            return false;
        }

        // The root and, depth first, the systems below it; null for a
        // destroyed root.
        private static ParticleSystem[] CollectParticleSystems(ParticleSystem root)
        {
            if (root == null)
                return null;
            List<ParticleSystem> systems = new List<ParticleSystem>();
            systems.Add(root);
            AddChildParticleSystems(root.transform, systems);
            return systems.ToArray();
        }

        // A child without a system ends its branch.
        private static void AddChildParticleSystems(Transform parent, List<ParticleSystem> systems)
        {
            for (int i = 0; i < parent.childCount; i++)
            {
                Transform child = parent.GetChild(i);
                ParticleSystem system = child.gameObject.GetComponent(typeof(ParticleSystem)) as ParticleSystem;
                if (system != null)
                {
                    systems.Add(system);
                    AddChildParticleSystems(child, systems);
                }
            }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void Internal_Simulate(ParticleSystem self, float t);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void Internal_Play(ParticleSystem self);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void Internal_Stop(ParticleSystem self);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void Internal_Pause(ParticleSystem self);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void Internal_Clear(ParticleSystem self);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern bool Internal_IsAlive(ParticleSystem self);
    }
}
