using System;
using System.Collections.Generic;
using OrrexEngine;
using OrrexTesting;
using GamePlayTests;

namespace GameExtrasTests
{
    // The ExtrasChecks quad's trail of four ghosts (linear fade), its mover
    // switched on and off by the tests.
    public class MotionTrailTests
    {
        static MotionTrail Trail
        {
            get { return Play.Find<MotionTrail>("TrailQuad"); }
        }

        static SampleMover Mover
        {
            get { return Play.Find<SampleMover>("TrailQuad"); }
        }

        static TrailGhost[] Ghosts()
        {
            return Trail.GetComponentsInChildren<TrailGhost>();
        }

        static float Alpha(TrailGhost ghost)
        {
            Color[] colors = ghost.ghostMeshFilter.mesh.colors;
            Assert.IsTrue(colors.Length == 4, "the ghost's quad has its colours");
            return colors[0].a;
        }

        static void Settle(MotionTrail trail)
        {
            NativeFixtures.PlayFrames(Mathf.CeilToInt(trail.duration * 30f) + 3);
        }

        [Test]
        public static void GhostsFollowTheCountAndTheOldestGoFirst()
        {
            NativeFixtures.PlayFrames(2);
            MotionTrail trail = Trail;
            TrailGhost[] first = Ghosts();
            Assert.AreEqual(4, first.Length, "four ghosts at start");
            Assert.IsTrue(first[0].transform.parent == trail.transform, "children of the source");
            trail.ghostCount = 6;
            NativeFixtures.PlayFrames(1);
            TrailGhost[] raised = Ghosts();
            Assert.AreEqual(6, raised.Length, "two added");
            for (int i = 0; i < 4; ++i)
                Assert.IsTrue(raised[i] == first[i], "ghost " + i + " kept");
            trail.ghostCount = 3;
            NativeFixtures.PlayFrames(2);
            TrailGhost[] lowered = Ghosts();
            Assert.AreEqual(3, lowered.Length, "three left");
            for (int i = 0; i < 3; ++i)
                Assert.IsTrue(lowered[i] == raised[i + 3], "the oldest-created destroyed, ghost " + (i + 3) + " kept");
            trail.ghostCount = 4;
            NativeFixtures.PlayFrames(1);
        }

        [Test]
        public static void AStillSourceStacksItsGhostsFadingWithAge()
        {
            Mover.enabled = false;
            MotionTrail trail = Trail;
            Settle(trail);
            TrailGhost[] ghosts = Ghosts();
            Vector3 source = trail.transform.position;
            for (int i = 0; i < ghosts.Length; ++i)
            {
                Assert.IsTrue(ghosts[i].ghostRenderer.enabled, "ghost " + i + " shown");
                Play.Near(source, ghosts[i].transform.position, 1e-3f, "ghost " + i + " on the source");
                Play.Near(1f - i / 4f, Alpha(ghosts[i]), 1f / 255f, "ghost " + i + "'s alpha");
            }
            Color[] own = trail.GetComponent<MeshFilter>().sharedMesh.colors;
            Play.Near(1f, own[0].a, 0f, "the source's own colours untouched");
            Assert.IsTrue(ghosts[0].ghostRenderer.sharedMaterial == trail.renderer.sharedMaterial,
                          "the ghosts draw with the source's material");

            // Ghost 1 is a quarter of the trail old: each fade's curve at 0.75,
            // times the opacity.
            var fades = new[] {
                new { fade = TrailFade.Circular, opacity = 1f, alpha = 1f - Mathf.Sqrt(1f - 0.75f * 0.75f) },
                new { fade = TrailFade.Exponential, opacity = 1f, alpha = Mathf.Pow(2f, -2.5f) },
                new { fade = (TrailFade)7, opacity = 1f, alpha = 1f - Mathf.Sqrt(1f - 0.75f * 0.75f) },
                new { fade = TrailFade.Linear, opacity = 0.5f, alpha = 0.375f },
            };
            try
            {
                foreach (var c in fades)
                {
                    trail.fade = c.fade;
                    trail.opacity = c.opacity;
                    NativeFixtures.PlayFrames(1);
                    Play.Near(c.alpha, Alpha(Ghosts()[1]), 1f / 255f, c.fade + "'s ghost 1");
                }
            }
            finally
            {
                trail.fade = TrailFade.Linear;
                trail.opacity = 1f;
            }
        }

        [Test]
        public static void AMovingSourceStreaksAndAZeroDurationStacks()
        {
            MotionTrail trail = Trail;
            SampleMover mover = Mover;
            mover.speed = -200f;
            mover.enabled = true;
            try
            {
                Settle(trail);
                TrailGhost[] ghosts = Ghosts();
                Vector3 source = trail.transform.position;
                // The newest ghost takes the newest pose a full step back in
                // time: the frame before. The source moves left 12.5 units in
                // each 0.0625 s step of the trail.
                Play.Near(source + new Vector3(200f / 30f, 0f, 0f), ghosts[0].transform.position, 0.05f, "the newest ghost");
                for (int i = 1; i < ghosts.Length; ++i)
                    Play.Near(source + new Vector3(12.5f * i, 0f, 0f), ghosts[i].transform.position, 0.05f, "ghost " + i);

                trail.duration = 0f;
                NativeFixtures.PlayFrames(1);
                source = trail.transform.position;
                foreach (TrailGhost ghost in Ghosts())
                {
                    Assert.IsTrue(ghost.ghostRenderer.enabled, "shown");
                    Play.Near(source, ghost.transform.position, 1e-3f, "a zero duration: on the source");
                }
            }
            finally
            {
                trail.duration = 0.25f;
                mover.enabled = false;
            }
        }

        [Test]
        public static void DriftSlidesTheHistoryAndLaysOutTheProjection()
        {
            MotionTrail trail = Trail;
            Vector3 drift = new Vector3(0f, 40f, 0f);
            try
            {
                trail.drift = drift;
                Settle(trail);
                TrailGhost[] ghosts = Ghosts();
                Vector3 source = trail.transform.position;
                // A still object: each ghost where the slid history puts it.
                for (int i = 1; i < ghosts.Length; ++i)
                    Play.Near(source + drift * (0.0625f * i), ghosts[i].transform.position, 1.5f, "history ghost " + i);
                Assert.IsTrue(ghosts[3].transform.position.y > ghosts[2].transform.position.y + 1f, "a streak");

                trail.mode = TrailMode.Projected;
                NativeFixtures.PlayFrames(1);
                ghosts = Ghosts();
                for (int i = 0; i < ghosts.Length; ++i)
                    Play.Near(source + drift * (0.0625f * i), ghosts[i].transform.position, 1e-3f, "projected ghost " + i);

                trail.ghostOffset = new Vector3(5f, 0f, 0f);
                NativeFixtures.PlayFrames(1);
                Play.Near(source + new Vector3(5f, 0f, 0f), Ghosts()[0].transform.position, 1e-3f, "the offset added");
            }
            finally
            {
                trail.mode = TrailMode.History;
                trail.drift = Vector3.zero;
                trail.ghostOffset = Vector3.zero;
            }
        }

        [Test]
        public static void AHiddenSourceHidesItsGhostsAndANewMeshIsTakenOnce()
        {
            MotionTrail trail = Trail;
            Settle(trail);
            trail.renderer.enabled = false;
            NativeFixtures.PlayFrames(1);
            foreach (TrailGhost ghost in Ghosts())
                Assert.IsFalse(ghost.ghostRenderer.enabled, "no ghost while the source is hidden");
            trail.renderer.enabled = true;
            NativeFixtures.PlayFrames(1);
            Assert.IsTrue(Ghosts()[0].ghostRenderer.enabled, "back with the source");

            trail.enabled = false;
            foreach (TrailGhost ghost in Ghosts())
                Assert.IsFalse(ghost.ghostRenderer.enabled, "switched off: hidden");
            trail.enabled = true;

            Mesh swapped = new Mesh();
            swapped.name = "swapped";
            swapped.vertices = new[] { Vector3.zero, Vector3.right, Vector3.up };
            swapped.colors = new[] { Color.white, Color.white, Color.white };
            swapped.uv = new[] { Vector2.zero, Vector2.right, Vector2.up };
            swapped.triangles = new[] { 0, 1, 2 };
            string[] log = NativeFixtures.CaptureLog(() => {
                trail.GetComponent<MeshFilter>().sharedMesh = swapped;
                NativeFixtures.PlayFrames(3);
            });
            Assert.AreEqual(1, Play.Count(log, "MotionTrail: TrailQuad changed its mesh"), "logged once");
            foreach (TrailGhost ghost in Ghosts())
            {
                Assert.AreEqual(3, ghost.ghostMeshFilter.mesh.vertexCount, "the ghost has the new mesh");
                Assert.AreEqual(3, ghost.colors.Length, "and its colours");
            }

            swapped.uv = new[] { Vector2.one, Vector2.one, Vector2.one };
            NativeFixtures.PlayFrames(1);
            Play.Near(Vector3.zero, (Vector3)Ghosts()[0].ghostMeshFilter.mesh.uv[0], 0f, "texture coordinates kept until asked");
            trail.RequestUvRefresh();
            NativeFixtures.PlayFrames(1);
            foreach (TrailGhost ghost in Ghosts())
                Play.Near(new Vector3(1f, 1f, 0f), (Vector3)ghost.ghostMeshFilter.mesh.uv[0], 0f, "copied on request");
        }
    }
}
