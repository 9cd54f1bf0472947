using System.Runtime.InteropServices;

namespace OrrexEngine
{
    // One lightmap of the scene: the main (far) texture and the indirect
    // (near) one. The engine reads and writes the two fields by name.
    [StructLayout(LayoutKind.Sequential)]
    public sealed class LightmapData
    {
#pragma warning disable 649
        internal Texture2D m_Lightmap;
        internal Texture2D m_IndirectLightmap;
#pragma warning restore 649

        public LightmapData()
        {
        }

        public Texture2D lightmap { get { return m_Lightmap; } set { m_Lightmap = value; } }

        // Another name for lightmap.
        public Texture2D primaryLightmap { get { return m_Lightmap; } set { m_Lightmap = value; } }

        public Texture2D indirectLightmap { get { return m_IndirectLightmap; } set { m_IndirectLightmap = value; } }
    }
}
