using OrrexEngine;
using OrrexTweens;

namespace OrrexSpriteKit
{
    // One frame of a sheet on a quad of the sprite's own mesh, drawn by the
    // object's MeshFilter and renderer with the sheet's shared material
    // (its shader multiplies the atlas by the vertex colours). The content
    // expander writes the sheet's frames into the sprite.
    //
    // color and scale compare a new value with the stored one exactly,
    // component by component; only a different value is stored and
    // written to the mesh, at once, so it draws in the same frame and an
    // unchanged value costs no mesh write. scale multiplies the sprite's
    // size, not its transform: children are not scaled with it.
    public class KitSprite : MonoBehaviour, IColorTarget
    {
        [SerializeField] private string m_Sheet = "";
        [SerializeField] private KitFrame[] m_Frames = new KitFrame[0];
        [SerializeField] private string m_Frame = "";
        // [Units: world units] Not above 0: the frame's pixel size over
        // m_PixelsPerUnit.
        [SerializeField] private Vector2 m_Size;
        [SerializeField] private float m_PixelsPerUnit = 1f;
        [SerializeField] private Color m_Color = Color.white;
        [SerializeField] private Vector3 m_Scale = Vector3.one;

        private static readonly int[] s_Triangles = { 0, 1, 2, 2, 1, 3 };
        private readonly Vector3[] m_Vertices = new Vector3[4];
        private readonly Vector2[] m_UV = new Vector2[4];
        private readonly Color[] m_Colors = new Color[4];
        // Tested as a plain reference where colours and scales are written:
        // the engine's own null test is a native call, and the kit destroys
        // the mesh only with the sprite.
        private Mesh m_Mesh;
        private KitFrame m_Shown; // null: nothing drawn
        private bool m_Ready;
        private int m_RebuildCount;

        public string sheet
        {
            get { return m_Sheet; }
        }

        // The frame shown, or the name last asked for when the sheet lacks it.
        public string frame
        {
            get { return m_Frame; }
        }

        public Color color
        {
            get { return m_Color; }
            set
            {
                if (value.r == m_Color.r && value.g == m_Color.g && value.b == m_Color.b && value.a == m_Color.a)
                    return;
                m_Color = value;
                Ready();
                WriteColors();
            }
        }

        public Vector3 scale
        {
            get { return m_Scale; }
            set
            {
                if (value.x == m_Scale.x && value.y == m_Scale.y && value.z == m_Scale.z)
                    return;
                m_Scale = value;
                Ready();
                WriteGeometry();
            }
        }

        // [Units: world units] The size before scale.
        public float width
        {
            get { return SizeSet ? m_Size.x : FrameSize.x; }
        }

        public float height
        {
            get { return SizeSet ? m_Size.y : FrameSize.y; }
        }

        // How many times the mesh was written: colours, geometry or frame.
        public int rebuildCount
        {
            get { return m_RebuildCount; }
        }

        // [Limit: finite, > 0] [Units: world units] The size before scale,
        // kept across frame changes; refused with an error otherwise.
        public void SetSize(float w, float h)
        {
            if (!(w > 0f && h > 0f && w < float.PositiveInfinity && h < float.PositiveInfinity))
            {
                Debug.LogError(Describe() + ": the size (" + w + ", " + h + ") is not above 0 and finite", this);
                return;
            }
            bool changed = w != width || h != height;
            m_Size = new Vector2(w, h);
            if (!changed)
                return;
            Ready();
            WriteGeometry();
        }

        // Shows another frame of the sheet; a name the sheet lacks logs one
        // error and draws nothing until a frame it has is set.
        public void SetFrame(string name)
        {
            Ready();
            if (name == m_Frame)
                return;
            m_Frame = name;
            Show(FindFrame(name));
        }

        protected void Show(KitFrame shown)
        {
            m_Shown = shown;
            if (shown != null)
                m_Frame = shown.name;
            else
                Debug.LogError(Describe() + ": the sheet \"" + m_Sheet + "\" has no frame \"" + m_Frame + "\"", this);
            WriteAll();
        }

        protected KitFrame FindFrame(string name)
        {
            if (m_Frames == null)
                return null;
            foreach (KitFrame candidate in m_Frames)
            {
                if (candidate != null && candidate.name == name)
                    return candidate;
            }
            return null;
        }

        protected string Describe()
        {
            return GetType().Name + " " + gameObject.name;
        }

        void Awake()
        {
            Ready();
        }

        void OnDestroy()
        {
            if (m_Mesh != null)
                Destroy(m_Mesh);
        }

        // Set up on the first of Awake and a setter, so a value set on a
        // sprite that has not woken yet is drawn too.
        protected void Ready()
        {
            if (m_Ready)
                return;
            m_Ready = true;
            MeshFilter filter = GetComponent<MeshFilter>();
            if (filter == null)
            {
                Debug.LogError(Describe() + ": there is no MeshFilter beside it to draw with", this);
            }
            else
            {
                m_Mesh = new Mesh();
                m_Mesh.name = m_Sheet + "/" + gameObject.name;
                filter.sharedMesh = m_Mesh;
            }
            Renderer renderer = GetComponent<Renderer>();
            if (renderer == null || renderer.sharedMaterial == null)
                Debug.LogError(Describe() + ": it has no material to draw with", this);
            Show(FindFrame(m_Frame));
        }

        private bool SizeSet
        {
            get { return m_Size.x > 0f && m_Size.y > 0f; }
        }

        private Vector2 FrameSize
        {
            get
            {
                if (m_Shown == null || !(m_PixelsPerUnit > 0f))
                    return Vector2.zero;
                return m_Shown.size / m_PixelsPerUnit;
            }
        }

        private void WriteAll()
        {
            if ((object)m_Mesh == null)
                return;
            ++m_RebuildCount;
            if (m_Shown == null)
            {
                m_Mesh.Clear();
                return;
            }
            Rect uv = m_Shown.uv;
            m_UV[0] = new Vector2(uv.xMin, uv.yMin);
            m_UV[1] = new Vector2(uv.xMax, uv.yMin);
            m_UV[2] = new Vector2(uv.xMin, uv.yMax);
            m_UV[3] = new Vector2(uv.xMax, uv.yMax);
            FillVertices();
            for (int i = 0; i < 4; ++i)
                m_Colors[i] = m_Color;
            m_Mesh.vertices = m_Vertices;
            m_Mesh.uv = m_UV;
            m_Mesh.colors = m_Colors;
            m_Mesh.triangles = s_Triangles;
            m_Mesh.RecalculateBounds();
        }

        private void WriteColors()
        {
            if ((object)m_Mesh == null || m_Shown == null)
                return;
            ++m_RebuildCount;
            for (int i = 0; i < 4; ++i)
                m_Colors[i] = m_Color;
            m_Mesh.colors = m_Colors;
        }

        private void WriteGeometry()
        {
            if ((object)m_Mesh == null || m_Shown == null)
                return;
            ++m_RebuildCount;
            FillVertices();
            m_Mesh.vertices = m_Vertices;
            m_Mesh.RecalculateBounds();
        }

        // Bottom-left, bottom-right, top-left, top-right around the pivot.
        private void FillVertices()
        {
            float w = width * m_Scale.x, h = height * m_Scale.y;
            float left = -m_Shown.pivot.x * w, bottom = -m_Shown.pivot.y * h;
            m_Vertices[0] = new Vector3(left, bottom, 0f);
            m_Vertices[1] = new Vector3(left + w, bottom, 0f);
            m_Vertices[2] = new Vector3(left, bottom + h, 0f);
            m_Vertices[3] = new Vector3(left + w, bottom + h, 0f);
        }
    }
}
