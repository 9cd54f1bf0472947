using System;
using System.Collections.Generic;
using OrrexEngine;
using OrrexEngineTests;
using OrrexTesting;
using Object = OrrexEngine.Object;

namespace OrrexEnginePhysicsTests
{
    // The cloth classes from scripts on the cloth tests' bundle: "Sheet", an
    // interactive cloth of the 2 x 2 m grid of 10 x 10 quads at y 1.5 without
    // gravity, and "Skin", a skinned cloth on the same mesh. Cloths the tests
    // make stand at x -20 and beyond, each its own copy of the grid.
    public class ClothTests
    {
        const int kGridVertices = 121;

        static InteractiveCloth Sheet()
        {
            return GameObject.Find("Sheet").GetComponent<InteractiveCloth>();
        }

        static SkinnedCloth Skin()
        {
            return GameObject.Find("Skin").GetComponent<SkinnedCloth>();
        }

        // A cloth of the grid at the position, gravity off unless asked.
        static InteractiveCloth NewSheet(string name, Vector3 position, bool gravity)
        {
            GameObject gameObject = new GameObject(name, typeof(InteractiveCloth));
            gameObject.transform.position = position;
            InteractiveCloth cloth = gameObject.GetComponent<InteractiveCloth>();
            cloth.thickness = 0.05f;
            cloth.useGravity = gravity;
            cloth.mesh = Sheet().mesh;
            return cloth;
        }

        static void Destroy(params Component[] components)
        {
            PhysicsScene.Destroy(components);
        }

        static float Lowest(Cloth cloth)
        {
            float lowest = float.MaxValue;
            foreach (Vector3 v in cloth.vertices)
                lowest = Mathf.Min(lowest, v.y);
            return lowest;
        }

        // How each vertex moved since before.
        static Vector3[] Moved(Vector3[] before, Vector3[] after)
        {
            Assert.AreEqual(before.Length, after.Length, "as many vertices");
            Vector3[] moved = new Vector3[before.Length];
            for (int i = 0; i < before.Length; i++)
                moved[i] = after[i] - before[i];
            return moved;
        }

        static float LargestDifference(Vector3[] a, Vector3[] b)
        {
            float largest = 0f;
            for (int i = 0; i < a.Length; i++)
                largest = Mathf.Max(largest, (a[i] - b[i]).magnitude);
            return largest;
        }

        class Setting
        {
            public string name;
            public Action<float> set;
            public Func<float> get;
        }

        // Each setter logs at most one message for a value out of its range
        // and stores the adjusted value; 0.00001 is the least value the kit
        // takes where 0 is out of range.
        [Test]
        public static void OutOfRangeSettingsAreLoggedOnceAndStoredInRange()
        {
            InteractiveCloth cloth = NewSheet("SettingsSheet", new Vector3(-20f, 1.5f, 0f), false);
            const string atLeast0 = "value must be greater than or equal to 0";
            const string atMost1 = "value must be smaller than or equal to 1";
            const string above0 = "value must be greater than 0";
            Dictionary<string, Setting> settings = new Dictionary<string, Setting>();
            Action<string, Action<float>, Func<float>> add = (name, set, get) =>
                settings[name] = new Setting { name = name, set = set, get = get };
            add("damping", v => cloth.damping = v, () => cloth.damping);
            add("thickness", v => cloth.thickness = v, () => cloth.thickness);
            add("bendingStiffness", v => cloth.bendingStiffness = v, () => cloth.bendingStiffness);
            add("stretchingStiffness", v => cloth.stretchingStiffness = v, () => cloth.stretchingStiffness);
            add("friction", v => cloth.friction = v, () => cloth.friction);
            add("density", v => cloth.density = v, () => cloth.density);
            add("pressure", v => cloth.pressure = v, () => cloth.pressure);
            add("collisionResponse", v => cloth.collisionResponse = v, () => cloth.collisionResponse);
            add("tearFactor", v => cloth.tearFactor = v, () => cloth.tearFactor);
            add("attachmentTearFactor", v => cloth.attachmentTearFactor = v, () => cloth.attachmentTearFactor);
            add("attachmentResponse", v => cloth.attachmentResponse = v, () => cloth.attachmentResponse);
            var cases = new[] {
                new { setting = "damping", value = -0.5f, message = atLeast0, stored = 0f },
                new { setting = "damping", value = 2f, message = atMost1, stored = 1f },
                new { setting = "damping", value = 0.3f, message = "", stored = 0.3f },
                new { setting = "thickness", value = 0f, message = above0, stored = 0.00001f },
                new { setting = "thickness", value = -1f, message = above0, stored = 0.00001f },
                new { setting = "thickness", value = 0.1f, message = "", stored = 0.1f },
                new { setting = "bendingStiffness", value = -1f, message = atLeast0, stored = 0f },
                new { setting = "bendingStiffness", value = 1.5f, message = atMost1, stored = 1f },
                new { setting = "bendingStiffness", value = 0.5f, message = "", stored = 0.5f },
                new { setting = "stretchingStiffness", value = 0f, message = above0, stored = 0.00001f },
                new { setting = "stretchingStiffness", value = 1.5f, message = atMost1, stored = 1f },
                new { setting = "stretchingStiffness", value = 0.75f, message = "", stored = 0.75f },
                new { setting = "friction", value = 2f, message = atMost1, stored = 1f },
                new { setting = "friction", value = -1f, message = atLeast0, stored = 0f },
                new { setting = "density", value = 0f, message = above0, stored = 0.00001f },
                new { setting = "density", value = 2f, message = "", stored = 2f },
                new { setting = "pressure", value = -1f, message = atLeast0, stored = 0f },
                new { setting = "pressure", value = 0.5f, message = "", stored = 0.5f },
                new { setting = "collisionResponse", value = -1f, message = atLeast0, stored = 0f },
                new { setting = "tearFactor", value = -1f, message = atLeast0, stored = 0f },
                new { setting = "attachmentTearFactor", value = -1f, message = atLeast0, stored = 0f },
                new { setting = "attachmentResponse", value = 2f, message = atMost1, stored = 1f },
                new { setting = "attachmentResponse", value = -1f, message = atLeast0, stored = 0f },
            };
            foreach (var c in cases)
            {
                string what = c.setting + " = " + c.value;
                Setting setting = settings[c.setting];
                string[] log = PhysicsScene.Messages(NativeFixtures.CaptureLog(() => setting.set(c.value)));
                Assert.AreEqual(c.message.Length == 0 ? 0 : 1, log.Length, what + ": messages " + String.Join(" / ", log));
                if (c.message.Length != 0)
                    Assert.AreEqual(c.message, log[0], what + ": the message");
                Assert.AreEqual(c.stored, setting.get(), what + ": stored");
            }
            Assert.AreEqual(kGridVertices, cloth.vertices.Length, "the rebuilt cloth has the grid's vertices");

            cloth.useGravity = true;
            cloth.selfCollision = true;
            cloth.externalAcceleration = new Vector3(1f, -2f, 3f);
            cloth.randomAcceleration = new Vector3(0.5f, 0f, 0.25f);
            Assert.IsTrue(cloth.useGravity && cloth.selfCollision, "the switches read back");
            Assert.AreEqual(new Vector3(1f, -2f, 3f), cloth.externalAcceleration, "externalAcceleration");
            Assert.AreEqual(new Vector3(0.5f, 0f, 0.25f), cloth.randomAcceleration, "randomAcceleration");
            Destroy(cloth);
        }

        // Disabling holds the cloth asleep and enabling lets it go; writing
        // the state it already has changes nothing.
        [Test]
        public static void EnabledPausesTheClothAndLeavesThePauseCountAsItWas()
        {
            InteractiveCloth cloth = NewSheet("PausedSheet", new Vector3(-30f, 1.5f, 0f), true);
            cloth.enabled = true;
            cloth.enabled = true;
            Assert.IsTrue(cloth.enabled, "enabled");
            cloth.enabled = false;
            Assert.IsFalse(cloth.enabled, "disabled");
            Vector3[] held = cloth.vertices;
            NativeFixtures.PlayFrames(9);
            MathAssert.Near(0f, LargestDifference(held, cloth.vertices), 1e-6f, "held still while disabled");

            cloth.enabled = true;
            NativeFixtures.PlayFrames(9);
            Assert.IsTrue(Lowest(cloth) < 1.4f, "falling once enabled again (" + Lowest(cloth) + ")");
            Destroy(cloth);
        }

        [Test]
        public static void VerticesAndNormalsAreNewArraysOfTheSimulatedCloth()
        {
            GameObject bare = new GameObject("BareCloth", typeof(InteractiveCloth));
            InteractiveCloth empty = bare.GetComponent<InteractiveCloth>();
            Assert.IsTrue(empty.mesh == null, "no mesh");
            Assert.AreEqual(0, empty.vertices.Length, "no vertices before a cloth is simulated");
            Assert.AreEqual(0, empty.normals.Length, "no normals either");

            InteractiveCloth sheet = Sheet();
            Vector3[] first = sheet.vertices;
            Vector3[] second = sheet.vertices;
            Assert.AreEqual(kGridVertices, first.Length, "one vertex per grid point");
            Assert.IsFalse(Object.ReferenceEquals(first, second), "each read is a new array");
            for (int i = 0; i < first.Length; i++)
                Assert.AreEqual(first[i], second[i], "equal contents, vertex " + i);
            foreach (Vector3 v in first)
            {
                Assert.IsTrue(Mathf.Abs(v.x) <= 1.0001f && Mathf.Abs(v.z) <= 1.0001f, "within the sheet: " + v);
                MathAssert.Near(1.5f, v.y, 1e-3f, "held without gravity at its height");
            }
            Vector3[] normals = sheet.normals;
            Assert.AreEqual(kGridVertices, normals.Length, "one normal per vertex");
            Assert.IsFalse(Object.ReferenceEquals(normals, sheet.normals), "normals are new arrays too");
            MathAssert.Near(1f, Mathf.Abs(normals[60].y), 1e-3f, "a level sheet's normal is vertical");

            // After a simulation: the same count, lower.
            InteractiveCloth falling = NewSheet("FallingSheet", new Vector3(-40f, 1.5f, 0f), true);
            NativeFixtures.PlayFrames(6);
            Assert.AreEqual(kGridVertices, falling.vertices.Length, "121 vertices after simulating");
            Assert.AreEqual(kGridVertices, falling.normals.Length, "and normals");
            Assert.IsTrue(Lowest(falling) < 1.45f, "the sheet fell (" + Lowest(falling) + ")");
            Destroy(empty, falling);
        }

        [Test]
        public static void TheMeshBuildsTheClothAndAMissingOneBuildsNone()
        {
            InteractiveCloth cloth = NewSheet("MeshSheet", new Vector3(-50f, 1.5f, 0f), false);
            Mesh grid = Sheet().mesh;
            Assert.IsTrue(grid != null && cloth.mesh == grid, "the grid mesh reads back");
            Assert.AreEqual(kGridVertices, cloth.vertices.Length, "built from it");

            cloth.mesh = null;
            Assert.IsTrue(cloth.mesh == null, "no mesh");
            Assert.AreEqual(0, cloth.vertices.Length, "no cloth without one");

            Mesh copy = (Mesh)Object.Instantiate(grid);
            Object.DestroyImmediate(copy);
            cloth.mesh = copy;
            Assert.IsTrue(cloth.mesh == null, "a destroyed mesh reads as none");
            Assert.AreEqual(0, cloth.vertices.Length, "and builds no cloth");

            cloth.mesh = grid;
            Assert.AreEqual(kGridVertices, cloth.vertices.Length, "built again");
            Destroy(cloth);
        }

        // Three falling sheets, each with a body without gravity along its
        // far edge: attached by (c), (c, false, false) and (c, false, true).
        // Only the two-way attachment lets the cloth pull its body down, and
        // the first two sheets move alike. A sheet attached to nothing falls
        // free.
        [Test]
        public static void AttachmentsHoldTheClothAndTheShortFormsAreOneWay()
        {
            string[] forms = { "(c)", "(c, false, false)", "(c, false, true)", "(null)", "(destroyed)", "(c, false)" };
            List<InteractiveCloth> cloths = new List<InteractiveCloth>();
            List<Rigidbody> holders = new List<Rigidbody>();
            List<Vector3[]> starts = new List<Vector3[]>();
            for (int i = 0; i < forms.Length; i++)
            {
                Vector3 at = new Vector3(-60f - 5f * i, 1.5f, 0f);
                InteractiveCloth cloth = NewSheet("AttachedSheet", at, true);
                Rigidbody holder = null;
                if (forms[i] != "(null)" && forms[i] != "(destroyed)")
                {
                    holder = PhysicsScene.Body("Holder", at + new Vector3(0f, 0f, -1f));
                    holder.useGravity = false;
                    ((BoxCollider)holder.collider).size = new Vector3(2.4f, 0.1f, 0.1f);
                }
                switch (forms[i])
                {
                    case "(c)": cloth.AttachToCollider(holder.collider); break;
                    case "(c, false, false)": cloth.AttachToCollider(holder.collider, false, false); break;
                    case "(c, false, true)": cloth.AttachToCollider(holder.collider, false, true); break;
                    case "(c, false)": cloth.AttachToCollider(holder.collider, false); break;
                    case "(null)":
                        cloth.AttachToCollider(null);
                        cloth.DetachFromCollider(null);
                        break;
                    case "(destroyed)":
                        BoxCollider gone = PhysicsScene.Box("GoneHolder", at + new Vector3(0f, 0f, -1f), new Vector3(2.4f, 0.1f, 0.1f));
                        Object.DestroyImmediate(gone.gameObject);
                        cloth.AttachToCollider(gone, true, true);
                        cloth.DetachFromCollider(gone);
                        break;
                }
                cloths.Add(cloth);
                holders.Add(holder);
                starts.Add(cloth.vertices);
            }
            NativeFixtures.PlayFrames(15);

            Vector3[] plain = Moved(starts[0], cloths[0].vertices);
            for (int i = 0; i < forms.Length; i++)
            {
                string what = forms[i];
                float lowest = Lowest(cloths[i]);
                if (holders[i] == null)
                {
                    Assert.IsTrue(lowest < 0.5f && cloths[i].vertices[0].y < 0.5f, what + ": nothing holds the cloth (" + lowest + ")");
                    continue;
                }
                float dropped = 1.5f - holders[i].transform.position.y;
                float edge = cloths[i].vertices[0].y - holders[i].transform.position.y;
                Assert.IsTrue(Mathf.Abs(edge) < 0.1f && lowest < 1f, what + ": the cloth hangs from its edge (" + edge + ", " + lowest + ")");
                if (forms[i] == "(c, false, true)")
                    Assert.IsTrue(dropped > 0.01f, what + ": the cloth pulls its body down (" + dropped + ")");
                else
                    MathAssert.Near(0f, dropped, 1e-3f, what + ": the body stays");
                if (forms[i] == "(c, false, false)" || forms[i] == "(c, false)")
                    MathAssert.Near(0f, LargestDifference(plain, Moved(starts[i], cloths[i].vertices)), 1e-3f,
                                    what + ": moves as (c)");
            }
            for (int i = 0; i < forms.Length; i++)
                Destroy(cloths[i], holders[i]);
        }

        // A push at the centre: the three-argument form is the force mode.
        [Test]
        public static void AForceAtAPositionWithoutAModeIsAForce()
        {
            var forms = new[] { "(f, p, r)", "(f, p, r, Force)", "(f, p, r, VelocityChange)" };
            List<InteractiveCloth> cloths = new List<InteractiveCloth>();
            List<Vector3[]> starts = new List<Vector3[]>();
            for (int i = 0; i < forms.Length; i++)
            {
                Vector3 at = new Vector3(-100f - 5f * i, 1.5f, 0f);
                InteractiveCloth cloth = NewSheet("PushedSheet", at, false);
                Vector3 force = new Vector3(0f, 20f, 0f);
                if (i == 0)
                    cloth.AddForceAtPosition(force, at, 0.5f);
                else
                    cloth.AddForceAtPosition(force, at, 0.5f, i == 1 ? ForceApplyMode.Force : ForceApplyMode.VelocityChange);
                cloths.Add(cloth);
                starts.Add(cloth.vertices);
            }
            NativeFixtures.PlayFrames(3);
            Vector3[] plain = Moved(starts[0], cloths[0].vertices);
            Assert.IsTrue(plain[60].y > 1e-4f, "the centre rose (" + plain[60].y + ")");
            MathAssert.Near(0f, LargestDifference(plain, Moved(starts[1], cloths[1].vertices)), 1e-4f, "equals the Force mode");
            Assert.IsTrue(LargestDifference(plain, Moved(starts[2], cloths[2].vertices)) > 1e-3f, "another mode moves it otherwise");
            foreach (InteractiveCloth cloth in cloths)
                Destroy(cloth);
        }

        // Held along one edge by a box, pulled away along the other by a
        // kinematic body: the cloth tears, its torn vertices join the
        // vertices, and pressure can no longer be switched on.
        [Test]
        public static void ATornClothSaysSoAndCountsItsTornVertices()
        {
            Vector3 at = new Vector3(-130f, 1.5f, 0f);
            InteractiveCloth cloth = NewSheet("TornSheet", at, false);
            cloth.tearFactor = 0.5f;
            Assert.AreEqual(kGridVertices, cloth.vertices.Length, "tearable, built again");
            Assert.IsFalse(cloth.isTeared, "whole");
            BoxCollider holder = PhysicsScene.Box("TearHolder", at + new Vector3(0f, 0f, -1f), new Vector3(2.4f, 0.1f, 0.05f));
            Rigidbody puller = PhysicsScene.Body("TearPuller", at + new Vector3(0f, 0f, 1f));
            ((BoxCollider)puller.collider).size = new Vector3(2.4f, 0.1f, 0.05f);
            puller.isKinematic = true;
            cloth.AttachToCollider(holder);
            cloth.AttachToCollider(puller.collider);
            for (int frame = 1; frame <= 60 && !cloth.isTeared; frame++)
            {
                puller.MovePosition(at + new Vector3(0f, 0f, 1f + 0.05f * frame));
                NativeFixtures.PlayFrames(1);
            }
            Assert.IsTrue(cloth.isTeared, "torn");
            NativeFixtures.PlayFrames(1);
            Assert.IsTrue(cloth.vertices.Length > kGridVertices, "torn vertices counted (" + cloth.vertices.Length + ")");
            string log = PhysicsScene.Log(() => cloth.pressure = 1f);
            Assert.AreEqual("", log, "pressure is taken without a message");
            Assert.AreEqual(1f, cloth.pressure, "and stored");
            Destroy(cloth, holder, puller);
        }

        [Test]
        public static void SkinnedClothCoefficientsAreOnePerVertexAndTakeOnlyTheRightCount()
        {
            SkinnedCloth skin = Skin();
            ClothSkinningCoefficient[] coefficients = skin.coefficients;
            Assert.AreEqual(kGridVertices, coefficients.Length, "one per vertex");
            Assert.IsFalse(Object.ReferenceEquals(coefficients, skin.coefficients), "a new array each read");
            Assert.AreEqual(0.05f, coefficients[7].maxDistance, "maxDistance starts at 0.05");
            Assert.AreEqual(0.5f, coefficients[7].collisionSphereRadius, "collisionSphereRadius at 0.5");

            const string wrong = "Number of coefficients must match number of vertices!";
            foreach (int length in new[] { -1, 0, kGridVertices - 1, kGridVertices + 1 })
            {
                ClothSkinningCoefficient[] other = length < 0 ? null : new ClothSkinningCoefficient[length];
                string what = length < 0 ? "null" : length + " coefficients";
                Assert.AreEqual(wrong, PhysicsScene.Log(() => skin.coefficients = other), what + ": logged once");
                Assert.AreEqual(0.05f, skin.coefficients[0].maxDistance, what + ": unchanged");
            }

            for (int i = 0; i < coefficients.Length; i++)
            {
                coefficients[i].maxDistance = 0.1f + 0.001f * i;
                coefficients[i].maxDistanceBias = -0.5f;
                coefficients[i].collisionSphereRadius = 0.25f;
                coefficients[i].collisionSphereDistance = i;
            }
            Assert.AreEqual("", PhysicsScene.Log(() => skin.coefficients = coefficients), "a full array is taken");
            ClothSkinningCoefficient[] back = skin.coefficients;
            for (int i = 0; i < back.Length; i++)
                Assert.AreEqual(coefficients[i], back[i], "coefficient " + i + " round trips");

            // A skinned cloth without a mesh has none, and null is its count.
            GameObject bare = new GameObject("BareSkin", typeof(SkinnedCloth));
            SkinnedCloth none = bare.GetComponent<SkinnedCloth>();
            Assert.AreEqual(0, none.coefficients.Length, "no mesh, no coefficients");
            Assert.AreEqual("", PhysicsScene.Log(() => none.coefficients = null), "null changes nothing, quietly");
            Assert.AreEqual(wrong, PhysicsScene.Log(() => none.coefficients = new ClothSkinningCoefficient[1]), "one is too many");

            skin.worldVelocityScale = 0.25f;
            skin.worldAccelerationScale = 2f;
            Assert.AreEqual(0.25f, skin.worldVelocityScale, "worldVelocityScale");
            Assert.AreEqual(2f, skin.worldAccelerationScale, "worldAccelerationScale");
            skin.worldVelocityScale = 0.5f;
            skin.worldAccelerationScale = 1f;
            Destroy(none);
        }

        // The fade is seen where fading out ends: the component disables
        // itself once the weight reaches 0. Frames are 1/30 s.
        [Test]
        public static void SetEnabledFadingFadesOverHalfASecondByDefault()
        {
            SkinnedCloth skin = Skin();
            NativeFixtures.PlayFrames(6);
            skin.SetEnabledFading(false);
            NativeFixtures.PlayFrames(12);
            Assert.IsTrue(skin.enabled, "still fading out after 0.4 s");
            NativeFixtures.PlayFrames(6);
            Assert.IsFalse(skin.enabled, "faded out and disabled after 0.6 s");

            // Fading in from 0 for 0.2 s of 0.5 reaches 0.4: fading out from
            // there over 0.5 s takes 0.2 s.
            skin.SetEnabledFading(true);
            Assert.IsTrue(skin.enabled, "enabled at once");
            NativeFixtures.PlayFrames(6);
            skin.SetEnabledFading(false, 0.5f);
            NativeFixtures.PlayFrames(4);
            Assert.IsTrue(skin.enabled, "fading out from 0.4");
            NativeFixtures.PlayFrames(4);
            Assert.IsFalse(skin.enabled, "out after about 0.2 s");

            skin.SetEnabledFading(true, 0f);
            NativeFixtures.PlayFrames(1);
            Assert.IsTrue(skin.enabled, "back on");
        }

        [Test]
        public static void TheClothRendererKeepsItsPauseSwitch()
        {
            GameObject drawn = new GameObject("DrawnCloth", typeof(ClothRenderer));
            ClothRenderer renderer = drawn.GetComponent<ClothRenderer>();
            Assert.IsTrue(drawn.GetComponent<InteractiveCloth>() != null, "a cloth renderer brings its cloth");
            renderer.pauseWhenNotVisible = false;
            Assert.IsFalse(renderer.pauseWhenNotVisible, "off");
            renderer.pauseWhenNotVisible = true;
            Assert.IsTrue(renderer.pauseWhenNotVisible, "on");
            Destroy(renderer);
        }
    }
}
