using System.Runtime.CompilerServices;
using OrrexEngine;

// The terrain scene and the height reads of TerrainScriptBench.cpp: four
// 129 x 129 terrains in a 2 x 2 block, two cameras over them and one sun,
// and a 513 x 513 terrain's heights read back whole.
namespace OrrexBench
{
    public static class TerrainLoops
    {
        const int kSide = 129;
        const float kExtent = 128f;
        static TerrainData heights;

        // The heights, ready as floats, copied natively into the array.
        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void CopyHeights(float[,] heights);

        // Seeded hash noise in [0, 1): rough ground keeps the patches fine.
        static float Roughness(int x, int y)
        {
            uint h = (uint)(x * 374761393 + y * 668265263);
            h = (h ^ (h >> 13)) * 1274126177u;
            return (h ^ (h >> 16)) / 4294967296f;
        }

        static TerrainData NewData(int side, float extent, int seed)
        {
            TerrainData data = new TerrainData();
            data.heightmapResolution = side;
            data.size = new Vector3(extent, 20f, extent);
            float[,] map = new float[side, side];
            for (int y = 0; y < side; y++)
                for (int x = 0; x < side; x++)
                    map[y, x] = 0.5f + 0.25f * Mathf.Sin((x + seed) * 0.11f) * Mathf.Cos((y - seed) * 0.07f) +
                                0.05f * Roughness(x + seed * side, y);
            data.SetHeights(0, 0, map);
            return data;
        }

        static Camera NewCamera(string name, Vector3 position, Quaternion rotation)
        {
            GameObject go = new GameObject(name);
            go.transform.position = position;
            go.transform.rotation = rotation;
            return (Camera)go.AddComponent(typeof(Camera));
        }

        // The two cameras; the terrains stay in the component's own list.
        public static Camera[] SetupScene()
        {
            Terrain[] block = new Terrain[4];
            for (int i = 0; i < 4; i++)
            {
                GameObject go = Terrain.CreateTerrainObject(NewData(kSide, kExtent, i * 17));
                go.transform.position = new Vector3((i & 1) * kExtent, 0f, (i >> 1) * kExtent);
                block[i] = (Terrain)go.GetComponent(typeof(Terrain));
            }
            // Paired as the native baseline pairs terrains that meet edge to edge.
            for (int i = 0; i < 4; i++)
            {
                int x = i & 1, z = i >> 1;
                block[i].SetNeighbors(x == 1 ? block[i - 1] : null, z == 0 ? block[i + 2] : null,
                                      x == 0 ? block[i + 1] : null, z == 1 ? block[i - 2] : null);
            }
            Light sun = (Light)new GameObject("Sun").AddComponent(typeof(Light));
            sun.type = LightType.Directional;
            return new Camera[] {
                NewCamera("Oblique", new Vector3(kExtent, 25f, -10f), Quaternion.Euler(25f, 0f, 0f)),
                NewCamera("Above", new Vector3(kExtent, 60f, kExtent), Quaternion.Euler(90f, 0f, 0f)),
            };
        }

        public static TerrainData SetupHeights()
        {
            heights = NewData(513, 512f, 3);
            return heights;
        }

        public static int ReadHeights(int count)
        {
            int read = 0;
            for (int i = 0; i < count; i++)
                read += heights.GetHeights(0, 0, 513, 513).Length;
            return read;
        }

        // The floor of a read that returns a new array: the array, then a
        // native copy into it.
        public static int FloorHeightReads(int count)
        {
            int read = 0;
            for (int i = 0; i < count; i++)
            {
                float[,] block = new float[513, 513];
                CopyHeights(block);
                read += block.Length;
            }
            return read;
        }
    }
}
