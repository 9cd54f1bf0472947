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

        [Test]
        public static void DestroyedLegacyComponentsRaise()
        {
            GameObject owner = new GameObject("GoneLegacy");
            ParticleEmitter emitter = (ParticleEmitter)owner.AddComponent("EllipsoidParticleEmitter");
            ParticleAnimator animator = (ParticleAnimator)owner.AddComponent("ParticleAnimator");
            ParticleRenderer renderer = (ParticleRenderer)owner.AddComponent("ParticleRenderer");
            Object.DestroyImmediate(owner);
            Vector3 v = Vector3.one;
            Action[] calls =
            {
                () => { bool b = emitter.enabled; }, () => emitter.enabled = true,
                () => { bool b = emitter.emit; }, () => emitter.emit = true,
                () => { float f = emitter.minSize; }, () => emitter.minSize = 1f,
                () => { float f = emitter.maxSize; }, () => emitter.maxSize = 1f,
                () => { float f = emitter.minEnergy; }, () => emitter.minEnergy = 1f,
                () => { float f = emitter.maxEnergy; }, () => emitter.maxEnergy = 1f,
                () => { float f = emitter.minEmission; }, () => emitter.minEmission = 1f,
                () => { float f = emitter.maxEmission; }, () => emitter.maxEmission = 1f,
                () => { float f = emitter.rndAngularVelocity; }, () => emitter.rndAngularVelocity = 1f,
                () => { float f = emitter.angularVelocity; }, () => emitter.angularVelocity = 1f,
                () => { float f = emitter.emitterVelocityScale; }, () => emitter.emitterVelocityScale = 1f,
                () => { v = emitter.worldVelocity; }, () => emitter.worldVelocity = v,
                () => { v = emitter.localVelocity; }, () => emitter.localVelocity = v,
                () => { v = emitter.rndVelocity; }, () => emitter.rndVelocity = v,
                () => { bool b = emitter.useWorldSpace; }, () => emitter.useWorldSpace = true,
                () => { bool b = emitter.rndRotation; }, () => emitter.rndRotation = true,
                () => { int n = emitter.particleCount; }, () => { Particle[] p = emitter.particles; },
                () => emitter.particles = new Particle[1], () => emitter.particles = null,
                () => emitter.Emit(3), () => emitter.Emit(-3), () => emitter.Emit(v, v, 1f, 1f, Color.red),
                () => emitter.Emit(v, v, 1f, 1f, Color.red, 90f, 1f), () => emitter.ClearParticles(),
                () => emitter.Simulate(1f),
                () => { Color[] c = animator.colorAnimation; }, () => animator.colorAnimation = new Color[5],
                () => { bool b = animator.doesAnimateColor; }, () => animator.doesAnimateColor = true,
                () => { bool b = animator.autodestruct; }, () => animator.autodestruct = true,
                () => { float f = animator.damping; }, () => animator.damping = 1f,
                () => { float f = animator.sizeGrow; }, () => animator.sizeGrow = 1f,
                () => { v = animator.force; }, () => animator.force = v,
                () => { v = animator.rndForce; }, () => animator.rndForce = v,
                () => { v = animator.localRotationAxis; }, () => animator.localRotationAxis = v,
                () => { v = animator.worldRotationAxis; }, () => animator.worldRotationAxis = v,
                () => { ParticleRenderMode m = renderer.particleRenderMode; },
                () => renderer.particleRenderMode = ParticleRenderMode.Stretch,
                () => { float f = renderer.lengthScale; }, () => renderer.lengthScale = 1f,
                () => { float f = renderer.velocityScale; }, () => renderer.velocityScale = 1f,
                () => { float f = renderer.cameraVelocityScale; }, () => renderer.cameraVelocityScale = 1f,
                () => { float f = renderer.maxParticleSize; }, () => renderer.maxParticleSize = 1f,
                () => { float f = renderer.uvAnimationCycles; }, () => renderer.uvAnimationCycles = 1f,
                () => { int n = renderer.uvAnimationXTile; }, () => renderer.uvAnimationXTile = 2,
                () => { int n = renderer.uvAnimationYTile; }, () => renderer.uvAnimationYTile = 2,
                () => { Rect[] r = renderer.uvTiles; }, () => renderer.uvTiles = new Rect[2],
                () => { int n = renderer.legacyUvAnimationXTile; }, () => renderer.legacyMaxParticleSize = 1f,
            };
            for (int i = 0; i < calls.Length; i++)
                Raises("legacy call " + i, calls[i]);
        }
    }
}
