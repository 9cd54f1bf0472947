using System;
using OrrexEngine;
using OrrexEngineTests;
using OrrexTesting;
using Object = OrrexEngine.Object;

namespace OrrexEnginePhysicsTests
{
    // Collider shapes, their own rays and their materials, at x = 400 and
    // beyond.
    public class ColliderTests
    {
        [Test]
        public static void ShapeSettingsReadBackAndNegativeSizesCollideAsTheirAbsoluteValues()
        {
            BoxCollider box = PhysicsScene.Box("Sized", new Vector3(400f, 0f, 0f), Vector3.one);
            box.extent = new Vector3(1f, 2f, 3f);
            Assert.AreEqual(new Vector3(2f, 4f, 6f), box.size, "extent is half the size");
            Assert.AreEqual(new Vector3(1f, 2f, 3f), box.extent, "extent reads back");
            box.size = new Vector3(-2f, 1f, 1f);
            Assert.AreEqual(new Vector3(-2f, 1f, 1f), box.size, "a negative size reads back");
            Assert.IsTrue(Physics.Raycast(new Vector3(400.9f, 10f, 0f), Vector3.down), "within the absolute size");
            Assert.IsFalse(Physics.Raycast(new Vector3(401.1f, 10f, 0f), Vector3.down), "beyond it");
            box.center = new Vector3(0f, 0f, 3f);
            Assert.AreEqual(new Vector3(0f, 0f, 3f), box.center, "center");
            MathAssert.Near(new Vector3(400f, 0f, 3f), box.bounds.center, 1e-4f, "the world bounds follow the center");

            GameObject shapes = new GameObject("Shapes", typeof(SphereCollider), typeof(CapsuleCollider));
            shapes.transform.position = new Vector3(410f, 0f, 0f);
            SphereCollider sphere = shapes.GetComponent<SphereCollider>();
            sphere.radius = 0f;
            Assert.AreEqual(0f, sphere.radius, "a sphere's radius 0 reads 0");
            sphere.radius = 1.5f;
            Assert.AreEqual(1.5f, sphere.radius, "radius");
            CapsuleCollider capsule = shapes.GetComponent<CapsuleCollider>();
            capsule.height = 3f;
            capsule.direction = 7;
            Assert.AreEqual(3f, capsule.height, "height");
            Assert.AreEqual(7, capsule.direction, "any direction value is kept");
            Assert.IsTrue(capsule.attachedRigidbody == null, "no body");
            MathAssert.Near(new Vector3(411.5f, 0f, 0f), sphere.ClosestPointOnBounds(new Vector3(420f, 0f, 0f)), 1e-4f,
                            "ClosestPointOnBounds");
            Object.DestroyImmediate(shapes);
            PhysicsScene.Destroy(box);
        }

        [Test]
        public static void AColliderRaysOnlyAgainstItselfAndNotWhenDisabled()
        {
            BoxCollider box = PhysicsScene.Box("OwnRay", new Vector3(420f, 0f, 0f), new Vector3(2f, 2f, 2f));
            BoxCollider nearer = PhysicsScene.Box("Nearer", new Vector3(420f, 4f, 0f), new Vector3(2f, 2f, 2f));
            Ray ray = new Ray(new Vector3(420f, 10f, 0f), Vector3.down);
            RaycastHit hit;
            Assert.IsTrue(box.Raycast(ray, out hit, 100f), "the ray passes the nearer box to reach this one");
            MathAssert.Near(9f, hit.distance, 1e-4f, "distance");
            Assert.IsTrue(hit.collider == box, "its collider");
            Assert.IsFalse(box.Raycast(ray, out hit, 5f), "short of it");

            Assert.IsTrue(box.Raycast(ray, out hit, 100f), "a hit first");
            box.enabled = false;
            Assert.IsFalse(box.enabled, "disabled");
            Assert.IsFalse(box.Raycast(ray, out hit, 100f), "a disabled collider has no shape");
            Assert.IsTrue(hit.collider == null, "and leaves no collider");
            box.enabled = true;
            Assert.IsTrue(box.Raycast(ray, out hit, 100f), "enabled again");
            PhysicsScene.Destroy(box, nearer);
        }

        [Test]
        public static void MaterialMakesOneInstanceWhichBecomesTheSharedMaterial()
        {
            BoxCollider box = PhysicsScene.Box("Icy", new Vector3(430f, 0f, 0f), Vector3.one);
            PhysicMaterial ice = new PhysicMaterial("Ice");
            ice.dynamicFriction = 0.05f;
            box.sharedMaterial = ice;
            Assert.IsTrue(box.sharedMaterial == ice, "sharedMaterial is the asset");
            PhysicMaterial first = box.material;
            PhysicMaterial second = box.material;
            Assert.IsTrue(first == second, "one instance");
            Assert.IsTrue(first != ice, "a copy");
            Assert.AreEqual("Ice (Instance)", first.name, "its name");
            Assert.AreEqual(0.05f, first.dynamicFriction, "with the asset's values");
            Assert.IsTrue(box.sharedMaterial == first, "sharedMaterial then answers the instance");
            first.dynamicFriction = 0.5f;
            Assert.AreEqual(0.05f, ice.dynamicFriction, "the asset keeps its own values");

            BoxCollider plain = PhysicsScene.Box("Plain", new Vector3(432f, 0f, 0f), Vector3.one);
            Assert.IsTrue(plain.sharedMaterial == null, "no material");
            Assert.AreEqual("Default (Instance)", plain.material.name, "the default material's instance");

            PhysicMaterial gone = new PhysicMaterial("Gone");
            plain.sharedMaterial = gone;
            Object.DestroyImmediate(gone);
            Assert.IsTrue(plain.sharedMaterial == null, "a destroyed material counts as none");
            plain.sharedMaterial = null;
            Assert.IsTrue(plain.sharedMaterial == null, "null clears it");
            PhysicsScene.Destroy(box, plain);
            Object.DestroyImmediate(ice);
        }

        [Test]
        public static void PhysicMaterialValuesAndTheirSecondNames()
        {
            PhysicMaterial unnamed = new PhysicMaterial();
            Assert.AreEqual("", unnamed.name, "the constructor without a name");
            PhysicMaterial material = new PhysicMaterial("Rubber");
            Assert.AreEqual("Rubber", material.name, "the named constructor");
            material.bounciness = 0.8f;
            Assert.AreEqual(0.8f, material.bouncyness, "bouncyness reads bounciness");
            material.bouncyness = 0.4f;
            Assert.AreEqual(0.4f, material.bounciness, "and writes it");
            material.frictionDirection2 = new Vector3(0f, 0f, 3f);
            Assert.AreEqual(new Vector3(0f, 0f, 3f), material.frictionDirection2, "frictionDirection2 reads back");
            Assert.AreEqual(new Vector3(0f, 0f, 3f), material.frictionDirection, "frictionDirection is the same");
            material.frictionDirection = new Vector3(0.05f, 0f, 0f);
            Assert.AreEqual(new Vector3(0.05f, 0f, 0f), material.frictionDirection2, "a short direction is kept as given");
            material.staticFriction2 = 0.75f;
            material.dynamicFriction2 = 0.5f;
            Assert.AreEqual(0.75f, material.staticFriction2, "staticFriction2");
            Assert.AreEqual(0.5f, material.dynamicFriction2, "dynamicFriction2");
            material.frictionCombine = MaterialCombineMode.Maximum;
            material.bounceCombine = MaterialCombineMode.Multiply;
            Assert.AreEqual(MaterialCombineMode.Maximum, material.frictionCombine, "frictionCombine");
            Assert.AreEqual(MaterialCombineMode.Multiply, material.bounceCombine, "bounceCombine");
            Object.DestroyImmediate(material);
            Object.DestroyImmediate(unnamed);
        }

        static Mesh SampleQuad()
        {
            foreach (Object found in Resources.FindObjectsOfTypeAll(typeof(Mesh)))
                if (found.name == "Sprite Quad")
                    return (Mesh)found;
            return null;
        }

        [Test]
        public static void MeshHitsHaveTextureCoordinatesAndADestroyedColliderGivesZero()
        {
            Mesh quad = SampleQuad();
            Assert.IsTrue(quad != null, "the sample's unit quad in the XY plane, (u, v) = (x + 0.5, y + 0.5)");
            GameObject holder = new GameObject("MeshHolder", typeof(MeshCollider));
            holder.transform.position = new Vector3(440f, 0f, 0f);
            MeshCollider collider = holder.GetComponent<MeshCollider>();
            collider.sharedMesh = quad;
            Assert.IsTrue(collider.sharedMesh == quad, "sharedMesh");
            Assert.IsTrue(collider.mesh == quad, "mesh is the same");

            RaycastHit hit;
            Assert.IsTrue(Physics.Raycast(new Vector3(440.1f, 0.2f, -5f), Vector3.forward, out hit), "the quad");
            Assert.IsTrue(hit.collider == collider, "its collider");
            PhysicsScene.Near(new Vector2(0.6f, 0.7f), hit.textureCoord, 1e-4f, "textureCoord");
            PhysicsScene.Near(hit.textureCoord, hit.textureCoord2, 1e-6f, "the mesh has one set: textureCoord2 is the first");
            Assert.AreEqual(hit.textureCoord2, hit.textureCoord1, "textureCoord1 is textureCoord2");
            Assert.AreEqual(hit.textureCoord2, hit.lightmapCoord, "no renderer: lightmapCoord is textureCoord2");

            collider.sharedMesh = null;
            Assert.IsTrue(collider.sharedMesh == null, "sharedMesh cleared");
            Assert.IsFalse(Physics.Raycast(new Vector3(440.1f, 0.2f, -5f), Vector3.forward), "no mesh, no shape");
            collider.sharedMesh = quad;
            Assert.IsTrue(Physics.Raycast(new Vector3(440.1f, 0.2f, -5f), Vector3.forward, out hit), "the quad again");
            Object.DestroyImmediate(holder);
            Assert.AreEqual(Vector2.zero, hit.textureCoord, "a destroyed collider's hit has no texture coordinate");
            Assert.AreEqual(Vector2.zero, hit.lightmapCoord, "nor a lightmap one");

            BoxCollider box = PhysicsScene.Box("NoTexture", new Vector3(445f, 0f, 0f), Vector3.one);
            Assert.IsTrue(Physics.Raycast(new Vector3(445.1f, 0.2f, -5f), Vector3.forward, out hit), "a box");
            Assert.AreEqual(Vector2.zero, hit.textureCoord, "a box has no texture coordinates");
            PhysicsScene.Destroy(box);
        }
    }
}
