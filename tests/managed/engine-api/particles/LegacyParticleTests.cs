using System;
using OrrexEngine;
using OrrexTesting;
using Object = OrrexEngine.Object;

namespace OrrexEngineParticleTests
{
    // The legacy emitter, animator and renderer on the running player.
    public class LegacyParticleTests
    {
        static ParticleEmitter NewEmitter(string name)
        {
            GameObject owner = new GameObject(name);
            ParticleEmitter emitter = owner.AddComponent("EllipsoidParticleEmitter") as ParticleEmitter;
            Assert.IsTrue(emitter != null, "an ellipsoid emitter is a ParticleEmitter");
            emitter.emit = false;
            emitter.ClearParticles();
            return emitter;
        }

        static Particle[] Records(int count, float energy)
        {
            Particle[] records = new Particle[count];
            for (int i = 0; i < count; i++)
            {
                records[i].position = new Vector3(i, 0f, 0f);
                records[i].size = 1f;
                records[i].energy = energy;
                records[i].startEnergy = energy;
                records[i].color = Color.white;
            }
            return records;
        }

        [Test]
        public static void EmitterSettersClampOnlyTheRanges()
        {
            ParticleEmitter emitter = NewEmitter("Settings");
            Assert.IsTrue(emitter.GetType() == typeof(ParticleEmitter), "no class of its own: " + emitter.GetType());
            Assert.IsTrue(emitter.gameObject.particleEmitter == emitter, "the game object's emitter");
            // property, value, stored
            Action<float>[] setters =
            {
                v => emitter.minSize = v, v => emitter.maxSize = v, v => emitter.minEnergy = v,
                v => emitter.maxEnergy = v, v => emitter.minEmission = v, v => emitter.maxEmission = v,
                v => emitter.rndAngularVelocity = v, v => emitter.angularVelocity = v,
                v => emitter.emitterVelocityScale = v,
            };
            Func<float>[] getters =
            {
                () => emitter.minSize, () => emitter.maxSize, () => emitter.minEnergy, () => emitter.maxEnergy,
                () => emitter.minEmission, () => emitter.maxEmission, () => emitter.rndAngularVelocity,
                () => emitter.angularVelocity, () => emitter.emitterVelocityScale,
            };
            float[] negativeStores = { 0f, 0f, 0f, 0f, 0f, 0f, 0f, -5f, -5f };
            for (int i = 0; i < setters.Length; i++)
            {
                setters[i](45f);
                Assert.AreEqual(45f, getters[i](), "setting " + i);
                setters[i](-5f);
                Assert.AreEqual(negativeStores[i], getters[i](), "setting " + i + " with -5");
            }
            emitter.worldVelocity = new Vector3(1f, 2f, 3f);
            Assert.AreEqual(new Vector3(1f, 2f, 3f), emitter.worldVelocity);
            emitter.localVelocity = new Vector3(-1f, 0f, 4f);
            Assert.AreEqual(new Vector3(-1f, 0f, 4f), emitter.localVelocity);
            emitter.rndVelocity = new Vector3(0.5f, 0.5f, 0.5f);
            Assert.AreEqual(new Vector3(0.5f, 0.5f, 0.5f), emitter.rndVelocity);
            foreach (bool value in new[] { true, false })
            {
                emitter.useWorldSpace = value;
                emitter.rndRotation = value;
                emitter.enabled = value;
                emitter.emit = value;
                Assert.IsTrue(emitter.useWorldSpace == value && emitter.rndRotation == value &&
                    emitter.enabled == value && emitter.emit == value, "flags " + value);
            }
            Object.DestroyImmediate(emitter.gameObject);
        }

        [Test]
        public static void EmitCountsAreTruncatedCappedAndNeverNegative()
        {
            ParticleEmitter emitter = NewEmitter("Counted");
            emitter.minEnergy = 10f;
            emitter.maxEnergy = 10f;
            // minEmission, maxEmission, particles after one burst
            float[][] bursts = { new[] { 2f, 2.9f, 2f }, new[] { 0f, 0f, 0f }, new[] { 3f, 3f, 3f } };
            foreach (float[] burst in bursts)
            {
                emitter.ClearParticles();
                emitter.minEmission = burst[0];
                emitter.maxEmission = burst[1];
                emitter.Emit();
                Assert.AreEqual((int)burst[2], emitter.particleCount, "burst " + burst[0] + " to " + burst[1]);
            }
            emitter.ClearParticles();
            emitter.Emit(-3);
            Assert.AreEqual(0, emitter.particleCount, "Emit(-3)");
            emitter.Emit(20000);
            Assert.AreEqual(16250, emitter.particleCount, "capped");
            emitter.Emit(Vector3.zero, Vector3.zero, 1f, 5f, Color.red);
            Assert.AreEqual(16250, emitter.particleCount, "a full emitter takes no more");
            emitter.ClearParticles();
            Assert.AreEqual(0, emitter.particleCount, "cleared");
            Object.DestroyImmediate(emitter.gameObject);
        }

        [Test]
        public static void OneParticleEmitsKeepTheirRotationAndEnergy()
        {
            ParticleEmitter emitter = NewEmitter("Placed");
            emitter.Emit(new Vector3(1f, 2f, 3f), new Vector3(0f, 1f, 0f), 0.5f, 4f, new Color(1f, 0f, 1f, 1f));
            emitter.Emit(Vector3.zero, Vector3.zero, 1f, 6f, Color.green, 90f, -30f);
            Particle[] particles = emitter.particles;
            Assert.AreEqual(2, particles.Length);
            Assert.AreEqual(new Vector3(1f, 2f, 3f), particles[0].position);
            Assert.AreEqual(new Vector3(0f, 1f, 0f), particles[0].velocity);
            Assert.AreEqual(0.5f, particles[0].size);
            Assert.AreEqual(0f, particles[0].rotation, "five arguments: no rotation");
            Assert.AreEqual(0f, particles[0].angularVelocity, "nor spin");
            Assert.AreEqual(4f, particles[0].energy);
            Assert.AreEqual(4f, particles[0].startEnergy, "start energy is the energy");
            Assert.AreEqual(new Color(1f, 0f, 1f, 1f), particles[0].color);
            Assert.IsTrue(Math.Abs(particles[1].rotation - 90f) < 1e-4f, "rotation " + particles[1].rotation);
            Assert.IsTrue(Math.Abs(particles[1].angularVelocity + 30f) < 1e-4f, "spin " + particles[1].angularVelocity);
            Assert.IsTrue(emitter.particles != particles, "each read is a new array");

            // The animator beside the emitter moves and ages them.
            emitter.gameObject.AddComponent("ParticleAnimator");
            emitter.Simulate(1f);
            Particle moved = emitter.particles[0];
            Assert.IsTrue(Math.Abs(moved.position.y - 3f) < 1e-3f, "Simulate moves them, y " + moved.position.y);
            Assert.IsTrue(Math.Abs(moved.energy - 3f) < 1e-3f, "and ages them, energy " + moved.energy);
            Object.DestroyImmediate(emitter.gameObject);
        }

        [Test]
        public static void AssignedParticlesAreCappedAndTheSpentDropped()
        {
            ParticleEmitter emitter = NewEmitter("Assigned");
            string[] log = NativeFixtures.CaptureLog(() => emitter.particles = Records(20000, 5f));
            Assert.IsTrue(String.Join("\n", log).Contains("You are assigning more than 16250 particles"), "said so");
            Assert.AreEqual(16250, emitter.particleCount);

            Particle[] records = Records(6, 5f);
            records[1].energy = 0f;
            records[2].energy = -1f;
            records[3].energy = float.NaN;
            records[4].startEnergy = 2f;
            emitter.particles = records;
            Particle[] kept = emitter.particles;
            Assert.AreEqual(3, kept.Length, "energy 0, below 0 and NaN dropped");
            Assert.AreEqual(new Vector3(4f, 0f, 0f), kept[1].position, "in order");
            Assert.AreEqual(5f, kept[1].startEnergy, "start energy raised to the energy");
            emitter.particles = new Particle[0];
            Assert.AreEqual(0, emitter.particleCount, "an empty array empties");
            Object.DestroyImmediate(emitter.gameObject);
        }

        [Test]
        public static void ColorAnimationNeedsFiveColorsAndStoresBytes()
        {
            ParticleEmitter emitter = NewEmitter("Animated");
            ParticleAnimator animator = (ParticleAnimator)emitter.gameObject.AddComponent("ParticleAnimator");
            Color[] five = { new Color(0.5f, 0.5f, 0.5f, 1f), Color.red, Color.green, Color.blue, Color.black };
            animator.colorAnimation = five;
            Color[] back = animator.colorAnimation;
            Assert.AreEqual(5, back.Length);
            Assert.IsTrue(back[0].r == 128f / 255f && back[0].g == 128f / 255f && back[0].a == 1f, "rounded " + back[0]);
            Assert.AreEqual(Color.blue, back[3]);
            Assert.IsTrue(animator.colorAnimation != back, "a new array each read");

            OrrexException wrong = Assert.Throws<OrrexException>(() => animator.colorAnimation = new Color[4]);
            Assert.AreEqual(" Array needs to contain exactly 5 Colors for colorAnimation.", wrong.Message);
            Assert.AreEqual(Color.red, animator.colorAnimation[1], "unchanged");
            NullReferenceException none = Assert.Throws<NullReferenceException>(() => animator.colorAnimation = null);
            Assert.AreEqual("(null)", none.Message);

            animator.doesAnimateColor = true;
            Assert.IsTrue(animator.doesAnimateColor, "doesAnimateColor");
            animator.autodestruct = true;
            Assert.IsTrue(animator.autodestruct, "autodestruct");
            animator.autodestruct = false;
            Assert.IsFalse(animator.autodestruct, "autodestruct off");
            animator.damping = 0.5f;
            Assert.AreEqual(0.5f, animator.damping);
            animator.sizeGrow = -0.25f;
            Assert.AreEqual(-0.25f, animator.sizeGrow);
            animator.force = new Vector3(0f, -9f, 0f);
            Assert.AreEqual(new Vector3(0f, -9f, 0f), animator.force);
            animator.rndForce = new Vector3(1f, 1f, 0f);
            Assert.AreEqual(new Vector3(1f, 1f, 0f), animator.rndForce);
            animator.localRotationAxis = new Vector3(0f, 0f, 1f);
            Assert.AreEqual(new Vector3(0f, 0f, 1f), animator.localRotationAxis);
            animator.worldRotationAxis = new Vector3(1f, 0f, 0f);
            Assert.AreEqual(new Vector3(1f, 0f, 0f), animator.worldRotationAxis);

            // The colour checks come before the animator is looked up.
            Object.DestroyImmediate(animator);
            wrong = Assert.Throws<OrrexException>(() => animator.colorAnimation = new Color[4]);
            Assert.AreEqual(" Array needs to contain exactly 5 Colors for colorAnimation.", wrong.Message);
            none = Assert.Throws<NullReferenceException>(() => animator.colorAnimation = null);
            Assert.AreEqual("(null)", none.Message);
            Object.DestroyImmediate(emitter.gameObject);
        }

        [Test]
        public static void RendererTilesAreAtLeastOneAndTheFramesRoundTrip()
        {
            ParticleEmitter emitter = NewEmitter("Rendered");
            ParticleRenderer renderer = (ParticleRenderer)emitter.gameObject.AddComponent("ParticleRenderer");
            foreach (ParticleRenderMode mode in Enum.GetValues(typeof(ParticleRenderMode)))
            {
                renderer.particleRenderMode = mode;
                Assert.AreEqual(mode, renderer.particleRenderMode);
            }
            Assert.AreEqual(3, (int)ParticleRenderMode.Stretch);
            renderer.lengthScale = 2f;
            renderer.velocityScale = 0.5f;
            renderer.cameraVelocityScale = -1f;
            renderer.maxParticleSize = 0.3f;
            Assert.IsTrue(renderer.lengthScale == 2f && renderer.velocityScale == 0.5f &&
                renderer.cameraVelocityScale == -1f && renderer.maxParticleSize == 0.3f, "the scales");
            Assert.AreEqual(0.3f, renderer.legacyMaxParticleSize, "legacyMaxParticleSize is maxParticleSize");
            renderer.legacyMaxParticleSize = 0.4f;
            Assert.AreEqual(0.4f, renderer.maxParticleSize);

            renderer.uvAnimationCycles = 3f;
            Assert.AreEqual(3f, renderer.uvAnimationCycles);
            renderer.uvAnimationCycles = -2f;
            Assert.AreEqual(0f, renderer.uvAnimationCycles, "-2 stores 0");
            renderer.uvAnimationXTile = 0;
            Assert.AreEqual(1, renderer.uvAnimationXTile, "0 stores 1");
            renderer.uvAnimationXTile = 2;
            renderer.uvAnimationYTile = 2;
            Assert.AreEqual(2, renderer.legacyUvAnimationXTile);
            Assert.AreEqual(4, renderer.uvTiles.Length, "a 2 x 2 sheet has four frames");
            renderer.uvAnimationYTile = -4;
            Assert.AreEqual(1, renderer.uvAnimationYTile, "-4 stores 1");
            Assert.AreEqual(2, renderer.uvTiles.Length, "rebuilt for 2 x 1");

            Rect[] frames = { new Rect(0f, 0f, 0.5f, 0.5f), new Rect(0.5f, 0f, 0.5f, 0.5f),
                              new Rect(0f, 0.5f, 0.5f, 0.5f), new Rect(0.5f, 0.5f, 0.25f, 0.5f) };
            renderer.uvTiles = frames;
            Rect[] back = renderer.uvTiles;
            Assert.AreEqual(4, back.Length);
            for (int i = 0; i < 4; i++)
                Assert.AreEqual(frames[i], back[i]);
            back[0] = new Rect(9f, 9f, 9f, 9f);
            Assert.AreEqual(frames[0], renderer.uvTiles[0], "a copy");
            NullReferenceException none = Assert.Throws<NullReferenceException>(() => renderer.uvTiles = null);
            Assert.AreEqual("(null)", none.Message);
            Assert.AreEqual(4, renderer.uvTiles.Length, "unchanged");

            renderer.legacyInertSetting1 = 7;
            renderer.legacyInertSetting2 = 7;
            renderer.legacyInertSetting3 = 7;
            Assert.IsTrue(renderer.legacyInertSetting1 == 0 && renderer.legacyInertSetting2 == 0 &&
                renderer.legacyInertSetting3 == 0, "inert settings read 0");
            Object.DestroyImmediate(emitter.gameObject);
        }
    }
}
