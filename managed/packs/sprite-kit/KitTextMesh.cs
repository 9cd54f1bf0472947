using OrrexEngine;

namespace OrrexSpriteKit
{
    // The kit's handle on the engine's TextMesh of its object: text, color
    // and scale are stored when set and read back as stored; Commit writes
    // what changed since the last commit (the text, the character size from
    // scale, the colour through the renderer's own material), so a run of
    // sets costs one rebuild, and a commit with nothing changed writes
    // nothing. The character size is the text mesh's own at wake-up times
    // scale.y: characters keep their shape, x and z are only stored.
    public class KitTextMesh : MonoBehaviour
    {
        private TextMesh m_TextMesh;
        private Renderer m_Renderer;
        private bool m_Ready;
        private float m_BaseSize = 1f;
        private string m_Text = "";
        private Color m_Color = Color.white;
        private Vector3 m_Scale = Vector3.one;
        private string m_CommittedText = "";
        private Color m_CommittedColor = Color.white;
        private Vector3 m_CommittedScale = Vector3.one;

        public string text
        {
            get { Ready(); return m_Text; }
            set { Ready(); m_Text = value ?? ""; }
        }

        public Color color
        {
            get { Ready(); return m_Color; }
            set { Ready(); m_Color = value; }
        }

        public Vector3 scale
        {
            get { Ready(); return m_Scale; }
            set { Ready(); m_Scale = value; }
        }

        public void Commit()
        {
            Ready();
            if (m_TextMesh == null)
                return;
            if (m_Text != m_CommittedText)
            {
                m_TextMesh.text = m_Text;
                m_CommittedText = m_Text;
            }
            if (m_Scale.x != m_CommittedScale.x || m_Scale.y != m_CommittedScale.y || m_Scale.z != m_CommittedScale.z)
            {
                if (m_Scale.y != m_CommittedScale.y)
                    m_TextMesh.characterSize = m_BaseSize * m_Scale.y;
                m_CommittedScale = m_Scale;
            }
            if (m_Color.r != m_CommittedColor.r || m_Color.g != m_CommittedColor.g ||
                m_Color.b != m_CommittedColor.b || m_Color.a != m_CommittedColor.a)
            {
                if (m_Renderer != null)
                    m_Renderer.material.color = m_Color;
                m_CommittedColor = m_Color;
            }
        }

        void Awake()
        {
            Ready();
        }

        // What the text mesh shows when the kit first sees it is the
        // committed state.
        private void Ready()
        {
            if (m_Ready)
                return;
            m_Ready = true;
            m_TextMesh = GetComponent<TextMesh>();
            if (m_TextMesh == null)
            {
                Debug.LogError("KitTextMesh " + gameObject.name + ": there is no TextMesh beside it", this);
                return;
            }
            m_BaseSize = m_TextMesh.characterSize;
            m_Text = m_CommittedText = m_TextMesh.text ?? "";
            m_Renderer = GetComponent<Renderer>();
            Material material = m_Renderer != null ? m_Renderer.sharedMaterial : null;
            if (material != null && material.HasProperty("_Color"))
                m_Color = m_CommittedColor = material.color;
        }
    }
}
