using System;
using OrrexEngine;
using OrrexTesting;

namespace OrrexEngineParticleTests
{
    // The playback commands over a hierarchy of systems.
    public class ParticleHierarchyTests
    {
        [Test]
        public static void AChildWithoutASystemEndsItsBranch()
        {
            ParticleSystem root = ParticleScene.NewSystem("Root");
            ParticleScene.NewChild("Plain", root.transform, false);
            ParticleSystem grandchild = ParticleScene.NewChild("Grandchild", root.transform.GetChild(0), true);
            root.Play();
            Assert.IsTrue(root.isPlaying, "the root plays");
            Assert.IsFalse(grandchild.isPlaying, "the grandchild under a plain child does not");
            ParticleScene.Destroy(root);
        }

        [Test]
        public static void SimulatePassesTheTimeToEverySystemAndIsAliveAsksThemInOrder()
        {
            ParticleSystem root = ParticleScene.NewSystem("Root");
            ParticleSystem child = ParticleScene.NewChild("Child", root.transform, true);
            ParticleSystem grandchild = ParticleScene.NewChild("Grandchild", child.transform, true);
            ParticleSystem sibling = ParticleScene.NewChild("Sibling", root.transform, true);
            root.Simulate(0.5f);
            // Each runs 0.5 s in fixed steps of 0.02 s, and so stops within one step of it.
            foreach (ParticleSystem system in new[] { root, child, grandchild, sibling })
                Assert.IsTrue(Math.Abs(system.time - 0.5f) <= 0.0201f && system.time == root.time,
                    system.name + " at " + system.time);

            root.Stop();
            foreach (ParticleSystem system in new[] { root, child, grandchild, sibling })
                Assert.IsFalse(system.IsAlive(false), system.name + " stopped and empty");
            Assert.IsFalse(root.IsAlive(), "nothing alive below");
            grandchild.SetParticles(ParticleScene.Records(1), 1);
            Assert.IsTrue(root.IsAlive(true), "alive when only a grandchild is");
            Assert.IsFalse(root.IsAlive(false), "the root alone is not");

            root.Play(false);
            Assert.IsTrue(root.isPlaying && !child.isPlaying, "without children only the root");
            root.Pause();
            Assert.IsFalse(root.isPlaying, "paused with the rest");
            root.Clear();
            Assert.AreEqual(0, grandchild.particleCount, "Clear reaches the grandchild");
            ParticleScene.Destroy(root);
        }
    }
}
