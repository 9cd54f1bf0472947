using System;
using System.Collections;

namespace OrrexEngine
{
    // Orders game objects by material and lightmap, cuts them into batches
    // of at most 64000 vertices and combines each batch of two or more
    // meshes into one mesh that every renderer of the batch then draws a
    // submesh of.
    internal static class StaticBatchingCombiner
    {
        private const int MaxVerticesInBatch = 64000;

        private const string CombinedMeshPrefix = "Combined Mesh";
        private const string CombinedMeshRoot = " (root: ";
        private const string CombinedMeshNoRoot = "scene";
        private const string ClosingText = ")";
        private const string BatchSeparator = " ";
        private const string MaterialCountWarning =
            "Static batching: the renderer has more materials than its mesh has submeshes (materials: ";
        private const string SubMeshCountWarning = ", submeshes: ";

        public static void Combine(GameObject staticBatchRoot, bool generateTriangleStrips)
        {
            Combine(staticBatchRoot, false, generateTriangleStrips);
        }

        public static void Combine(GameObject staticBatchRoot, bool combineOnlyStatic, bool generateTriangleStrips)
        {
            Object[] objects = Object.FindObjectsOfType(typeof(GameObject));
            ArrayList selected = new ArrayList();
            foreach (Object found in objects)
            {
                GameObject gameObject = found as GameObject;
                if (gameObject == null)
                    continue;
                if (staticBatchRoot != null && !gameObject.transform.IsChildOf(staticBatchRoot.transform))
                    continue;
                if (combineOnlyStatic && !gameObject.isStatic)
                    continue;
                selected.Add(gameObject);
            }
            GameObject[] gameObjects = (GameObject[])selected.ToArray(typeof(GameObject));
            CombineGameObjects(gameObjects, staticBatchRoot, generateTriangleStrips);
        }

        public static void CombineGameObjects(GameObject[] gameObjects, GameObject staticBatchRoot,
            bool generateTriangleStrips)
        {
            Matrix4x4 inverseRoot = Matrix4x4.identity;
            Transform rootTransform = null;
            if (staticBatchRoot)
            {
                inverseRoot = staticBatchRoot.transform.worldToLocalMatrix;
                rootTransform = staticBatchRoot.transform;
            }

            int batchIndex = 0;
            int verticesInBatch = 0;
            ArrayList meshes = new ArrayList();
            ArrayList submeshes = new ArrayList();
            Array.Sort(gameObjects, new GameObjectBatchOrder());
            foreach (GameObject gameObject in gameObjects)
            {
                // A null or destroyed element has no filter either.
                if (gameObject == null)
                    continue;
                MeshFilter filter = gameObject.GetComponent(typeof(MeshFilter)) as MeshFilter;
                if (filter == null)
                    continue;
                Mesh mesh = filter.sharedMesh;
                if (mesh == null)
                    continue;
                Renderer renderer = filter.renderer;
                if (renderer == null || !renderer.enabled || renderer.staticBatchIndex != 0)
                    continue;

                if (mesh.vertexCount + verticesInBatch > MaxVerticesInBatch)
                {
                    MakeBatch(meshes, submeshes, rootTransform, batchIndex++, generateTriangleStrips);
                    meshes.Clear();
                    submeshes.Clear();
                    verticesInBatch = 0;
                }

                MeshInstance instance = new MeshInstance();
                instance.mesh = mesh;
                instance.renderer = renderer;
                instance.transform = inverseRoot * filter.transform.localToWorldMatrix;
                instance.lightmapTilingOffset = renderer.lightmapTilingOffset;
                meshes.Add(instance);

                Material[] materials = renderer.sharedMaterials;
                int subMeshCount = mesh.subMeshCount;
                if (materials.Length > subMeshCount)
                {
                    Debug.LogWarning(MaterialCountWarning + materials.Length + SubMeshCountWarning + subMeshCount +
                        ClosingText);
                    Material[] kept = new Material[subMeshCount];
                    Array.Copy(materials, kept, subMeshCount);
                    renderer.sharedMaterials = kept;
                    materials = kept;
                }

                bool mirrored = IsMirrored(filter.transform);
                for (int i = 0; i < Math.Min(materials.Length, subMeshCount); i++)
                {
                    SubMeshInstance submesh = new SubMeshInstance();
                    submesh.mesh = mesh;
                    submesh.vertexOffset = verticesInBatch;
                    submesh.gameObject = gameObject;
                    submesh.subMeshIndex = i;
                    submesh.mirrored = mirrored;
                    submeshes.Add(submesh);
                }
                verticesInBatch += mesh.vertexCount;
            }
            MakeBatch(meshes, submeshes, rootTransform, batchIndex, generateTriangleStrips);
        }

        // A lone mesh keeps its own mesh.
        public static void MakeBatch(ArrayList meshes, ArrayList submeshes, Transform staticBatchRootTransform,
            int batchIndex, bool generateTriangleStrips)
        {
            if (meshes.Count < 2)
                return;
            MeshInstance[] meshRecords = (MeshInstance[])meshes.ToArray(typeof(MeshInstance));
            SubMeshInstance[] submeshRecords = (SubMeshInstance[])submeshes.ToArray(typeof(SubMeshInstance));

            string name = CombinedMeshPrefix + CombinedMeshRoot +
                (staticBatchRootTransform == null ? CombinedMeshNoRoot : staticBatchRootTransform.name) + ClosingText;
            if (batchIndex > 0)
                name = name + BatchSeparator + (batchIndex + 1);

            Mesh combined = StaticBatchingUtility.InternalCombineVertices(meshRecords, name);
            StaticBatchingUtility.InternalCombineIndices(submeshRecords, generateTriangleStrips, combined);

            int subset = 0;
            foreach (SubMeshInstance submesh in submeshRecords)
            {
                GameObject gameObject = submesh.gameObject;
                MeshFilter filter = (MeshFilter)gameObject.GetComponent(typeof(MeshFilter));
                filter.sharedMesh = combined;
                Renderer renderer = gameObject.renderer;
                renderer.SetSubsetIndex(submesh.subMeshIndex, subset);
                renderer.staticBatchRootTransform = staticBatchRootTransform;
                // Off and on again, so the renderer takes its new mesh into the scene.
                renderer.enabled = false;
                renderer.enabled = true;
                subset++;
            }
        }

        public static bool IsMirrored(Transform transform)
        {
            Vector3 scale = transform.lossyScale;
            int negative = (scale.x < 0 ? 1 : 0) + (scale.y < 0 ? 1 : 0) + (scale.z < 0 ? 1 : 0);
            return (negative & 1) == 1;
        }

        // The instance ID of the renderer's first material; 0 without one.
        public static int GetMaterialId(Renderer renderer)
        {
            if (renderer == null)
                return 0;
            Material material = renderer.sharedMaterial;
            return material == null ? 0 : material.GetInstanceID();
        }

        public static int GetLightmapIndex(Renderer renderer)
        {
            if (renderer == null)
                return -1;
            return renderer.lightmapIndex;
        }

        public static Renderer GetRenderer(GameObject gameObject)
        {
            if (gameObject == null)
                return null;
            MeshFilter filter = gameObject.GetComponent(typeof(MeshFilter)) as MeshFilter;
            if (filter == null)
                return null;
            return filter.renderer;
        }
    }

    // Objects of one material, then of one lightmap, side by side.
    internal class GameObjectBatchOrder : IComparer
    {
        public int Compare(object a, object b)
        {
            if (a == b)
                return 0;
            Renderer first = StaticBatchingCombiner.GetRenderer(a as GameObject);
            Renderer second = StaticBatchingCombiner.GetRenderer(b as GameObject);
            int byMaterial = StaticBatchingCombiner.GetMaterialId(first).CompareTo(StaticBatchingCombiner.GetMaterialId(second));
            if (byMaterial != 0)
                return byMaterial;
            return StaticBatchingCombiner.GetLightmapIndex(first).CompareTo(StaticBatchingCombiner.GetLightmapIndex(second));
        }
    }
}
