using System;
using OrrexEngine;
using OrrexTesting;
using Object = OrrexEngine.Object;

namespace OrrexEngineGraphicsTests
{
    // The built-in primitive meshes as GameObject.CreatePrimitive hands them
    // out, with the colliders fitted to them and the default material.
    public class PrimitiveMeshTests
    {
        // Type, built-in name, the bounds' extents.
        static readonly object[][] Shapes = {
            new object[] { PrimitiveType.Cube, "Cube.fbx", new Vector3(0.5f, 0.5f, 0.5f) },
            new object[] { PrimitiveType.Sphere, "New-Sphere.fbx", new Vector3(0.5f, 0.5f, 0.5f) },
            new object[] { PrimitiveType.Capsule, "New-Capsule.fbx", new Vector3(0.5f, 1f, 0.5f) },
            new object[] { PrimitiveType.Cylinder, "New-Cylinder.fbx", new Vector3(0.5f, 1f, 0.5f) },
            new object[] { PrimitiveType.Plane, "New-Plane.fbx", new Vector3(5f, 0f, 5f) },
        };

        [Test]
        public static void EachPrimitiveHasItsBuiltInMeshAndTheDefaultMaterial()
        {
            foreach (object[] row in Shapes)
            {
                PrimitiveType type = (PrimitiveType)row[0];
                string name = (string)row[1];
                GameObject primitive = GameObject.CreatePrimitive(type);
                Mesh mesh = primitive.GetComponent<MeshFilter>().sharedMesh;
                Assert.IsTrue(mesh != null, name + ": a mesh");
                Assert.IsTrue(mesh == Resources.GetBuiltinResource(typeof(Mesh), name), name + ": the built-in one");
                Assert.AreEqual(1, mesh.subMeshCount, name + ": one submesh");
                int[] triangles = mesh.triangles;
                Assert.IsTrue(triangles.Length > 0 && triangles.Length % 3 == 0, name + ": triangles");
                Assert.AreEqual(mesh.vertexCount, mesh.normals.Length, name + ": normals");
                Assert.AreEqual(mesh.vertexCount, mesh.uv.Length, name + ": uv");
                MeshTestKit.Near(Vector3.zero, mesh.bounds.center, name + ": centred");
                MeshTestKit.Near((Vector3)row[2], mesh.bounds.extents, name + ": its size");
                Material material = primitive.renderer.sharedMaterial;
                Assert.IsTrue(material != null && material == Resources.GetBuiltinResource(typeof(Material), "Default-Diffuse.mat"),
                    name + ": the default material");
                Assert.AreEqual("Diffuse", material.shader.name, name + ": its shader");
                Object.DestroyImmediate(primitive);
            }
        }

        // The table's older names for the shapes: built-in meshes of their
        // own, in the built-in resources beside the ones CreatePrimitive
        // hands out, of the same shape.
        [Test]
        public static void TheOlderBuiltInMeshesAreBuiltAsTheTableListsThem()
        {
            string[][] pairs = {
                new[] { "Sphere.fbx", "New-Sphere.fbx" }, new[] { "Cylinder.fbx", "New-Cylinder.fbx" },
                new[] { "Plane.fbx", "New-Plane.fbx" }, new[] { "Capsule.fbx", "New-Capsule.fbx" },
            };
            foreach (string[] pair in pairs)
            {
                Mesh older = (Mesh)Resources.GetBuiltinResource(typeof(Mesh), pair[0]);
                Mesh newer = (Mesh)Resources.GetBuiltinResource(typeof(Mesh), pair[1]);
                Assert.IsTrue(older != null, pair[0] + ": in the built-in resources");
                Assert.IsTrue(older != newer, pair[0] + ": a mesh of its own");
                Assert.AreEqual(newer.vertexCount, older.vertexCount, pair[0] + ": vertices");
                Assert.AreEqual(newer.triangles.Length, older.triangles.Length, pair[0] + ": triangles");
                MeshTestKit.Near(newer.bounds.extents, older.bounds.extents, pair[0] + ": its size");
            }
        }

        // Each triangle faces out: the way (b - a) x (c - a) points, which is
        // the way the normals the engine computes point, agrees with its
        // vertices' normals, and those point away from the centre.
        [Test]
        public static void EveryTriangleFacesOutAlongItsNormals()
        {
            foreach (object[] row in Shapes)
            {
                string name = (string)row[1];
                Mesh mesh = (Mesh)Resources.GetBuiltinResource(typeof(Mesh), name);
                Vector3[] positions = mesh.vertices, normals = mesh.normals;
                int[] triangles = mesh.triangles;
                for (int t = 0; t < triangles.Length; t += 3)
                {
                    int a = triangles[t], b = triangles[t + 1], c = triangles[t + 2];
                    Vector3 facing = Vector3.Cross(positions[b] - positions[a], positions[c] - positions[a]);
                    Vector3 normal = normals[a] + normals[b] + normals[c];
                    Vector3 centre = (positions[a] + positions[b] + positions[c]) / 3f;
                    Assert.IsTrue(facing.magnitude > 0f, name + ": triangle " + t / 3 + " has an area");
                    Assert.IsTrue(Vector3.Dot(facing, normal) > 0f, name + ": triangle " + t / 3 + " faces along its normals");
                    if (name != "New-Plane.fbx")
                        Assert.IsTrue(Vector3.Dot(normal, centre) > 0f, name + ": triangle " + t / 3 + " faces out");
                }
                foreach (Vector3 n in normals)
                    Assert.IsTrue(Mathf.Abs(n.magnitude - 1f) < 1e-4f, name + ": unit normals");
            }
        }

        static void Near(float expected, float actual, string what)
        {
            Assert.IsTrue(Mathf.Abs(expected - actual) < 1e-4f, what + ": expected " + expected + " but was " + actual);
        }

        [Test]
        public static void TheCollidersAreFittedToTheMeshes()
        {
            GameObject cube = GameObject.CreatePrimitive(PrimitiveType.Cube);
            BoxCollider box = cube.GetComponent<BoxCollider>();
            Assert.AreEqual(Vector3.one, box.size, "the cube's box");
            Assert.AreEqual(Vector3.zero, box.center, "centred");

            GameObject sphere = GameObject.CreatePrimitive(PrimitiveType.Sphere);
            Near(0.5f, sphere.GetComponent<SphereCollider>().radius, "the sphere's radius");

            foreach (PrimitiveType type in new PrimitiveType[] { PrimitiveType.Capsule, PrimitiveType.Cylinder })
            {
                GameObject shape = GameObject.CreatePrimitive(type);
                CapsuleCollider capsule = shape.GetComponent<CapsuleCollider>();
                Near(2f, capsule.height, type + ": height");
                Near(0.5f, capsule.radius, type + ": radius");
                Assert.AreEqual(1, capsule.direction, type + ": along y");
                MeshTestKit.Near(Vector3.zero, capsule.center, type + ": centred");
                Object.DestroyImmediate(shape);
            }

            GameObject plane = GameObject.CreatePrimitive(PrimitiveType.Plane);
            Assert.IsTrue(plane.GetComponent<MeshCollider>().sharedMesh == plane.GetComponent<MeshFilter>().sharedMesh,
                "the plane collides with its mesh");
            Object.DestroyImmediate(cube);
            Object.DestroyImmediate(sphere);
            Object.DestroyImmediate(plane);
        }
    }
}
