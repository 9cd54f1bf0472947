namespace OrrexEngine
{
    // A tree kind of a terrain: its prefab and how much the wind bends it.
    public sealed class TreePrototype
    {
        internal GameObject m_Prefab;
        internal float m_BendFactor;

        public TreePrototype()
        {
        }

        public GameObject prefab { get { return m_Prefab; } set { m_Prefab = value; } }
        public float bendFactor { get { return m_BendFactor; } set { m_BendFactor = value; } }
    }

    // A detail (grass) kind. The bindings read and write the fields by name,
    // in this order.
    public sealed class DetailPrototype
    {
        internal GameObject m_Prototype;
        internal Texture2D m_PrototypeTexture;
        internal Color m_HealthyColor;
        internal Color m_DryColor;
        internal float m_MinWidth;
        internal float m_MaxWidth;
        internal float m_MinHeight;
        internal float m_MaxHeight;
        internal float m_NoiseSpread;
        internal float m_BendFactor;
        internal DetailRenderMode m_RenderMode;
        internal bool m_UsePrototypeMesh;

        public DetailPrototype()
        {
            m_HealthyColor = new Color(67f / 255f, 249f / 255f, 42f / 255f, 1f);
            m_DryColor = new Color(205f / 255f, 188f / 255f, 26f / 255f, 1f);
            m_MinWidth = 1f;
            m_MaxWidth = 2f;
            m_MinHeight = 1f;
            m_MaxHeight = 2f;
            m_NoiseSpread = 0.1f;
            m_BendFactor = 0.1f;
            m_RenderMode = DetailRenderMode.Grass;
        }

        public GameObject prototype { get { return m_Prototype; } set { m_Prototype = value; } }
        public Texture2D prototypeTexture { get { return m_PrototypeTexture; } set { m_PrototypeTexture = value; } }
        public float minWidth { get { return m_MinWidth; } set { m_MinWidth = value; } }
        public float maxWidth { get { return m_MaxWidth; } set { m_MaxWidth = value; } }
        public float minHeight { get { return m_MinHeight; } set { m_MinHeight = value; } }
        public float maxHeight { get { return m_MaxHeight; } set { m_MaxHeight = value; } }
        public float noiseSpread { get { return m_NoiseSpread; } set { m_NoiseSpread = value; } }
        public float bendFactor { get { return m_BendFactor; } set { m_BendFactor = value; } }
        public Color healthyColor { get { return m_HealthyColor; } set { m_HealthyColor = value; } }
        public Color dryColor { get { return m_DryColor; } set { m_DryColor = value; } }
        public DetailRenderMode renderMode { get { return m_RenderMode; } set { m_RenderMode = value; } }
        public bool usePrototypeMesh { get { return m_UsePrototypeMesh; } set { m_UsePrototypeMesh = value; } }
    }

    // A texture layer of the splat maps and its tiling in world units.
    public sealed class SplatPrototype
    {
        internal Texture2D m_Texture;
        internal Vector2 m_TileSize;
        internal Vector2 m_TileOffset;

        public SplatPrototype()
        {
            m_TileSize = new Vector2(15f, 15f);
            m_TileOffset = new Vector2(0f, 0f);
        }

        public Texture2D texture { get { return m_Texture; } set { m_Texture = value; } }
        public Vector2 tileSize { get { return m_TileSize; } set { m_TileSize = value; } }
        public Vector2 tileOffset { get { return m_TileOffset; } set { m_TileOffset = value; } }
    }
}
