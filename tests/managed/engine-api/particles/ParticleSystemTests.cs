using System;
using OrrexEngine;
using OrrexTesting;
using Object = OrrexEngine.Object;

namespace OrrexEngineParticleTests
{
    // ParticleSystem records, playback and settings on the running player.
    public class ParticleSystemTests
    {
        [Test]
        public static void GetParticlesCopiesAtMostTheArrayAndLeavesTheRest()
        {
            ParticleSystem system = ParticleScene.NewSystem("Copied");
            system.SetParticles(ParticleScene.Records(25), 25);
            Assert.AreEqual(25, system.particleCount);

            ParticleSystem.Particle[] small = new ParticleSystem.Particle[10];
            Assert.AreEqual(10, system.GetParticles(small));
            for (int i = 0; i < 10; i++)
                Assert.AreEqual(new Vector3(i, 0f, 0f), small[i].position);

            ParticleSystem.Particle[] large = new ParticleSystem.Particle[50];
            for (int i = 0; i < 50; i++)
                large[i].size = -7f;
            Assert.AreEqual(25, system.GetParticles(large));
            Assert.AreEqual(1f, large[24].size, "copied");
            for (int i = 25; i < 50; i++)
                Assert.AreEqual(-7f, large[i].size, "element " + i + " untouched");

            Assert.AreEqual(0, system.GetParticles(null), "null");
            ParticleScene.Destroy(system);
        }

        [Test]
        public static void SetParticlesTakesTheWholeArrayForSizesOutOfRangeAndRemovesTheDead()
        {
            // size, lifetimes set below 0 (or NaN), particles left
            object[][] cases =
            {
                new object[] { -1, new int[0], float.NaN, 25 },
                new object[] { 99, new int[0], float.NaN, 25 },
                new object[] { 10, new int[0], float.NaN, 10 },
                new object[] { 0, new int[0], float.NaN, 0 },
                new object[] { 25, new[] { 3, 17 }, -1f, 23 },
                new object[] { 25, new[] { 0, 24 }, -1f, 23 },
                new object[] { 25, new[] { 5 }, float.NaN, 24 },
                new object[] { 25, new[] { 8 }, float.NegativeInfinity, 24 },
            };
            ParticleSystem system = ParticleScene.NewSystem("Assigned");
            foreach (object[] c in cases)
            {
                ParticleSystem.Particle[] records = ParticleScene.Records(25);
                foreach (int dead in (int[])c[1])
                    records[dead].lifetime = (float)c[2];
                system.SetParticles(records, (int)c[0]);
                Assert.AreEqual((int)c[3], system.particleCount, "size " + c[0] + ", dead " + ((int[])c[1]).Length);
                ParticleSystem.Particle[] back = new ParticleSystem.Particle[25];
                int n = system.GetParticles(back);
                for (int i = 0; i < n; i++)
                    Assert.IsTrue(back[i].lifetime >= 0f, "only the living are kept");
            }
            system.SetParticles(null, 5);
            Assert.AreEqual(0, system.particleCount, "null is empty");
            ParticleScene.Destroy(system);
        }

        [Test]
        public static void RecordFieldsSurviveARoundTripAndRotationsAreDegrees()
        {
            ParticleSystem system = ParticleScene.NewSystem("Fields");
            ParticleSystem.Particle[] records = ParticleScene.Records(2);
            records[0].rotation = 90f;
            records[0].angularVelocity = -45f;
            records[0].randomValue = 0.625f;
            records[0].velocity = new Vector3(1f, 2f, 3f);
            records[0].color = new Color32(1, 2, 3, 4);
            records[0].lifetime = 3.5f;
            records[0].startLifetime = 7f;
            Assert.IsTrue(Math.Abs(records[0].rotation - 90f) < 1e-4f, "reads back 90");
            system.SetParticles(records, 2);

            ParticleSystem.Particle[] back = new ParticleSystem.Particle[2];
            Assert.AreEqual(2, system.GetParticles(back));
            Assert.IsTrue(Math.Abs(back[0].rotation - 90f) < 1e-4f, "rotation " + back[0].rotation);
            Assert.IsTrue(Math.Abs(back[0].angularVelocity + 45f) < 1e-4f, "angular velocity");
            Assert.AreEqual(0.625f, back[0].randomValue);
            Assert.AreEqual(new Vector3(1f, 2f, 3f), back[0].velocity);
            Assert.AreEqual(new Color32(1, 2, 3, 4), back[0].color);
            Assert.AreEqual(3.5f, back[0].lifetime);
            Assert.AreEqual(7f, back[0].startLifetime);
            Assert.AreEqual(new Vector3(1f, 0f, 0f), back[1].position);
            // The reserved fields come back as they went in, byte for byte.
            Assert.IsTrue(back[1].Equals(records[1]), "the untouched record is unchanged");
            back[1].randomValue = 0.25f;
            system.SetParticles(back, 2);
            ParticleSystem.Particle[] again = new ParticleSystem.Particle[2];
            system.GetParticles(again);
            Assert.IsTrue(again[0].Equals(back[0]) && again[1].Equals(back[1]), "a second round trip changes nothing");
            ParticleScene.Destroy(system);
        }

        [Test]
        public static void SimulateLetsTheDelayRunFirstAndEndsPaused()
        {
            ParticleSystem system = ParticleScene.NewSystem("Delayed");
            system.startDelay = 0.4f;
            system.Simulate(1f);
            Assert.IsFalse(system.isPlaying, "paused");
            Assert.IsTrue(system.IsAlive(), "paused is alive");
            Assert.IsTrue(Math.Abs(system.time - 0.6f) < 1e-4f, "time " + system.time);

            // Simulate places the system at t from its restart; a time that
            // is not a finite positive number places it at 0.
            foreach (float bad in new[] { float.NaN, float.PositiveInfinity, float.NegativeInfinity, -3f })
            {
                system.Simulate(0.5f);
                system.Simulate(bad);
                Assert.AreEqual(0f, system.time, bad + " simulates as 0");
                Assert.IsFalse(system.isPlaying, "and ends paused");
            }
            ParticleScene.Destroy(system);
        }

        [Test]
        public static void ANonLoopingSystemSimulatedPastItsEndKeepsPlayingWithoutParticles()
        {
            ParticleSystem system = ParticleScene.NewSystem("Ended");
            system.loop = false;
            system.enableEmission = true;
            system.emissionRate = 10f;
            system.startLifetime = 5f;
            Assert.AreEqual(5f, system.duration, "a 5 s system");
            system.Simulate(100f);
            Assert.AreEqual(0, system.particleCount);
            Assert.IsTrue(system.isPlaying, "still playing");
            ParticleScene.Destroy(system);
        }

        [Test]
        public static void StopLetsTheParticlesDieAndEmitGivesOutOnlyTheCount()
        {
            ParticleSystem system = ParticleScene.NewSystem("Stopped");
            system.Play(false);
            ParticleSystem.Particle[] records = ParticleScene.Records(3);
            for (int i = 0; i < 3; i++)
                records[i].lifetime = 0.1f;
            system.SetParticles(records, 3);
            system.Stop();
            Assert.IsTrue(system.IsAlive(), "alive while particles remain");
            NativeFixtures.PlayFrames(6);
            Assert.AreEqual(0, system.particleCount, "they died");
            Assert.IsFalse(system.IsAlive(), "and the system with them");

            system.enableEmission = true;
            system.emissionRate = 100f;
            system.Emit(-1);
            NativeFixtures.PlayFrames(1);
            Assert.AreEqual(0, system.particleCount, "Emit(-1) gives nothing");
            system.Emit(5);
            NativeFixtures.PlayFrames(1);
            Assert.AreEqual(5, system.particleCount, "five after the next frame");
            NativeFixtures.PlayFrames(3);
            Assert.AreEqual(5, system.particleCount, "no continuous emission");
            system.Clear();
            Assert.AreEqual(0, system.particleCount, "Clear empties");
            ParticleScene.Destroy(system);
        }

        [Test]
        public static void PauseThenPlayResumesTheTime()
        {
            ParticleSystem system = ParticleScene.NewSystem("Paused");
            system.Play();
            NativeFixtures.PlayFrames(3);
            system.Pause();
            float paused = system.time;
            Assert.IsTrue(paused > 0f, "time ran");
            Assert.IsFalse(system.isPlaying, "paused");
            NativeFixtures.PlayFrames(3);
            Assert.AreEqual(paused, system.time, "a paused system keeps its time");
            system.Play();
            Assert.IsTrue(system.isPlaying, "playing again");
            Assert.AreEqual(paused, system.time, "resumed, not restarted");
            NativeFixtures.PlayFrames(1);
            Assert.IsTrue(system.time > paused, "and runs on");
            ParticleScene.Destroy(system);
        }

        [Test]
        public static void SettingsRoundTripAndANewRateChangesTheNextFrame()
        {
            ParticleSystem system = ParticleScene.NewSystem("Settings");
            system.time = 1.25f;
            Assert.AreEqual(1.25f, system.time);
            system.startDelay = 0.5f;
            Assert.AreEqual(0.5f, system.startDelay);
            system.playbackSpeed = 2f;
            Assert.AreEqual(2f, system.playbackSpeed);
            system.loop = false;
            Assert.IsFalse(system.loop, "loop");
            system.playOnAwake = false;
            Assert.IsFalse(system.playOnAwake, "playOnAwake");
            system.playOnAwake = true;
            Assert.IsTrue(system.playOnAwake, "playOnAwake again");
            system.enableEmission = true;
            Assert.IsTrue(system.enableEmission, "enableEmission");
            system.emissionRate = 12f;
            Assert.AreEqual(12f, system.emissionRate);
            system.startSpeed = 3f;
            Assert.AreEqual(3f, system.startSpeed);
            system.startSize = 0.75f;
            Assert.AreEqual(0.75f, system.startSize);
            system.startRotation = 1.5f;
            Assert.AreEqual(1.5f, system.startRotation);
            system.startLifetime = 2.5f;
            Assert.AreEqual(2.5f, system.startLifetime);
            system.gravityModifier = 0.3f;
            Assert.AreEqual(0.3f, system.gravityModifier);
            system.startColor = new Color(1f, 0f, 0.5f, 1f);
            Color color = system.startColor;
            Assert.IsTrue(color.r == 1f && color.g == 0f && Math.Abs(color.b - 128f / 255f) < 1e-6f && color.a == 1f,
                "start colour " + color);
            Assert.IsTrue(typeof(ParticleSystem).GetProperty("duration").GetSetMethod(true) == null, "duration is read only");

            // The rate curve is read again after a change: 30 a second gives
            // one a frame, 300 ten.
            ParticleSystem counted = ParticleScene.NewSystem("Rate");
            counted.enableEmission = true;
            counted.emissionRate = 30f;
            counted.Play(false);
            NativeFixtures.PlayFrames(3);
            int slow = counted.particleCount;
            counted.emissionRate = 300f;
            NativeFixtures.PlayFrames(3);
            int fast = counted.particleCount - slow;
            Assert.IsTrue(slow >= 2 && slow <= 4 && fast >= 25 && fast <= 35, "counts " + slow + " and " + fast);
            ParticleScene.Destroy(system);
            ParticleScene.Destroy(counted);
        }
    }
}
