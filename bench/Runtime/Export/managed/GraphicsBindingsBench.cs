using System.Runtime.CompilerServices;
using OrrexEngine;

// Material setters by name, the property block's setter by ID and a 256 x 256
// texture's GetPixels32, from scripts; the baselines are an empty internal
// call taking the same string and the native copy of the texture's bytes.
namespace OrrexBench
{
    public static class GraphicsLoops
    {
        static Material material;
        static MaterialPropertyBlock block;
        static Texture2D texture;

        const string Shader = "Shader \"Bench/Cutout\" { Properties { _Color (\"Color\", Color) = (1, 1, 1, 1) " +
                              "_Cutoff (\"Cutoff\", Range(0, 1)) = 0.5 } SubShader { Pass { Color [_Color] } } }";

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void EmptyStringCall(string name);

        // The texture's bytes copied natively into the array.
        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void CopyPixels(Color32[] colors);

        public static void Setup()
        {
            material = new Material(Shader);
            block = new MaterialPropertyBlock();
            texture = new Texture2D(256, 256, 5, false);
        }

        public static Texture2D Texture()
        {
            return texture;
        }

        public static void EmptyStringCalls(int count)
        {
            for (int i = 0; i < count; i++)
                EmptyStringCall("_Cutoff");
        }

        public static void SetFloats(int count)
        {
            for (int i = 0; i < count; i++)
                material.SetFloat("_Cutoff", i * 1e-6f);
        }

        public static void SetColors(int count)
        {
            Color colour = new Color(0.25f, 0.5f, 0.75f, 1f);
            for (int i = 0; i < count; i++)
                material.SetColor("_Color", colour);
        }

        // The block keeps every value added, so it is emptied every 64.
        public static void BlockAddFloats(int count)
        {
            int id = OrrexEngine.Shader.PropertyToID("_Cutoff");
            for (int i = 0; i < count; i++)
            {
                if ((i & 63) == 0)
                    block.Clear();
                block.AddFloat(id, i * 1e-6f);
            }
        }

        // What GetPixels32 cannot avoid: the new managed array it returns.
        public static int NewPixelArrays(int count)
        {
            int length = 0;
            for (int i = 0; i < count; i++)
                length += new Color32[256 * 256].Length;
            return length;
        }

        // The floor of a call that returns a new array: the array, then a
        // native copy into it.
        public static int FloorPixelReads(int count)
        {
            int length = 0;
            for (int i = 0; i < count; i++)
            {
                Color32[] colors = new Color32[256 * 256];
                CopyPixels(colors);
                length += colors.Length;
            }
            return length;
        }

        public static int GetPixels32Calls(int count)
        {
            int length = 0;
            for (int i = 0; i < count; i++)
                length += texture.GetPixels32().Length;
            return length;
        }
    }
}
