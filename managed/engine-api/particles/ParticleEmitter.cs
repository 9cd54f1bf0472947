using System.Runtime.CompilerServices;

namespace OrrexEngine
{
    // A legacy emitter (the ellipsoid and mesh emitters are reached as this
    // class). Its properties are generated from the manifest.
    public partial class ParticleEmitter : Component
    {
        public ParticleEmitter()
        {
        }

        // One burst: a count drawn between minEmission and maxEmission.
        public void Emit()
        {
            Emit2((int)Random.Range(minEmission, maxEmission));
        }

        public void Emit(int count)
        {
            Emit2(count);
        }

        public void Emit(Vector3 pos, Vector3 velocity, float size, float energy, Color color)
        {
            Emit(pos, velocity, size, energy, color, 0f, 0f);
        }

        // rotation in degrees, angularVelocity in degrees per second.
        public void Emit(Vector3 pos, Vector3 velocity, float size, float energy, Color color, float rotation,
            float angularVelocity)
        {
            InternalEmitParticleArguments arguments = new InternalEmitParticleArguments();
            arguments.pos = pos;
            arguments.velocity = velocity;
            arguments.size = size;
            arguments.energy = energy;
            arguments.color = color;
            arguments.rotation = rotation;
            arguments.angularVelocity = angularVelocity;
            Emit3(ref arguments);
        }

        // A count of 0 or less emits nothing; the emitter never holds more
        // than 16250 particles.
        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void Emit2(int count);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void Emit3(ref InternalEmitParticleArguments arguments);

        // Moves and ages the particles by deltaTime seconds.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void Simulate(float deltaTime);
    }
}
