using System;
using OrrexEngine;
using OrrexTesting;
using Object = OrrexEngine.Object;

namespace OrrexEngineParticleTests
{
    // Every member on a destroyed component raises NullReferenceException
    // with an empty message.
    public class DestroyedParticleWrapperTests
    {
        static void Raises(string what, Action action)
        {
            NullReferenceException e = Assert.Throws<NullReferenceException>(action);
            Assert.AreEqual("", e.Message, what);
        }

        [Test]
        public static void ADestroyedSystemAndRendererRaise()
        {
            ParticleSystem system = ParticleScene.NewSystem("Gone");
            ParticleSystemRenderer renderer = (ParticleSystemRenderer)system.GetComponent(typeof(ParticleSystemRenderer));
            Object.DestroyImmediate(system.gameObject);
            ParticleSystem.Particle[] records = new ParticleSystem.Particle[3];
            Action[] calls =
            {
                () => system.GetParticles(records), () => system.GetParticles(null),
                () => system.SetParticles(records, 3), () => system.SetParticles(null, 0),
                () => system.Emit(1), () => system.Simulate(1f, false), () => system.Play(false),
                () => system.Stop(false), () => system.Pause(false), () => system.Clear(false),
                () => system.IsAlive(false),
                () => { int n = system.particleCount; }, () => { bool b = system.isPlaying; },
                () => { float f = system.time; }, () => system.time = 1f, () => { float f = system.duration; },
                () => { float f = system.startDelay; }, () => system.startDelay = 1f,
                () => { float f = system.playbackSpeed; }, () => system.playbackSpeed = 1f,
                () => { bool b = system.loop; }, () => system.loop = true,
                () => { bool b = system.playOnAwake; }, () => system.playOnAwake = true,
                () => { bool b = system.enableEmission; }, () => system.enableEmission = true,
                () => { float f = system.emissionRate; }, () => system.emissionRate = 1f,
                () => { float f = system.startSpeed; }, () => system.startSpeed = 1f,
                () => { float f = system.startSize; }, () => system.startSize = 1f,
                () => { Color c = system.startColor; }, () => system.startColor = Color.red,
                () => { float f = system.startRotation; }, () => system.startRotation = 1f,
                () => { float f = system.startLifetime; }, () => system.startLifetime = 1f,
                () => { float f = system.gravityModifier; }, () => system.gravityModifier = 1f,
                () => { ParticleSystemRenderMode m = renderer.renderMode; },
                () => renderer.renderMode = ParticleSystemRenderMode.Mesh,
                () => { float f = renderer.maxParticleSize; }, () => renderer.maxParticleSize = 1f,
                () => { float f = renderer.cameraVelocityScale; }, () => renderer.cameraVelocityScale = 1f,
                () => { float f = renderer.velocityScale; }, () => renderer.velocityScale = 1f,
                () => { float f = renderer.lengthScale; }, () => renderer.lengthScale = 1f,
                () => { Mesh m = renderer.mesh; }, () => renderer.mesh = null,
            };
            for (int i = 0; i < calls.Length; i++)
                Raises("call " + i, calls[i]);
            // The hierarchy form reads the length of the null array it collects.
            Assert.Throws<NullReferenceException>(() => system.Play());
            Assert.Throws<NullReferenceException>(() => system.IsAlive());
        }
    }
}
