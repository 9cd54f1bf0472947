using System.Collections.Generic;
using System.Text;
using OrrexEngine;

namespace OrrexSpriteKit
{
    // A label in the game's font: an engine TextMesh drawn by its object's
    // mesh renderer, switched on and off through Renderer.enabled. A text
    // or colour set is shown at once. The font holds the characters the
    // build saw in the game's texts; any other is drawn as the font's
    // missing-glyph box and logged once per label and character.
    public class TextLabel : MonoBehaviour
    {
        // In the game's font whatever the texts hold, so the box is there.
        public const char MissingGlyph = '\u25A1';

        // The localization key the label's text comes from; empty for a fixed text.
        [SerializeField] private string m_Key = "";
        [SerializeField] private string m_Text = "";
        [SerializeField] private Color m_Color = Color.white;
        // The text mesh's character size at a size factor of 1.
        [SerializeField] private float m_BaseSize = 1f;
        [SerializeField] private float m_SizeFactor = 1f;

        private TextMesh m_TextMesh;
        private Renderer m_Renderer;
        private bool m_Ready;
        private HashSet<char> m_Logged;

        // The sheet key the text comes from; setting it leaves the text as it is.
        public string key
        {
            get { return m_Key; }
            set { m_Key = value ?? ""; }
        }

        public string text
        {
            get { return m_Text; }
            set
            {
                m_Text = value ?? "";
                Ready();
                ShowText();
            }
        }

        public Color color
        {
            get { return m_Color; }
            set
            {
                m_Color = value;
                Ready();
                ShowColor();
            }
        }

        public void SetText(string value)
        {
            text = value;
        }

        public void SetColor(float r, float g, float b, float a)
        {
            color = new Color(r, g, b, a);
        }

        // [Limit: finite, > 0] The character size over the base size, set
        // per language; refused with an error otherwise.
        public float sizeFactor
        {
            get { return m_SizeFactor; }
            set
            {
                if (!Positive(value, "sizeFactor"))
                    return;
                m_SizeFactor = value;
                Ready();
                ShowSize();
            }
        }

        // [Limit: finite, > 0] The text mesh's character size at a size factor of 1.
        public float baseSize
        {
            get { return m_BaseSize; }
            set
            {
                if (!Positive(value, "baseSize"))
                    return;
                m_BaseSize = value;
                Ready();
                ShowSize();
            }
        }

        public TextAnchor anchor
        {
            get { Ready(); return m_TextMesh != null ? m_TextMesh.anchor : TextAnchor.UpperLeft; }
            set { Ready(); if (m_TextMesh != null) m_TextMesh.anchor = value; }
        }

        public TextAlignment alignment
        {
            get { Ready(); return m_TextMesh != null ? m_TextMesh.alignment : TextAlignment.Left; }
            set { Ready(); if (m_TextMesh != null) m_TextMesh.alignment = value; }
        }

        void Awake()
        {
            Ready();
        }

        private void Ready()
        {
            if (m_Ready)
                return;
            m_Ready = true;
            m_TextMesh = GetComponent<TextMesh>();
            m_Renderer = GetComponent<Renderer>();
            if (m_TextMesh == null)
            {
                Debug.LogError("TextLabel " + gameObject.name + ": there is no TextMesh beside it", this);
                return;
            }
            ShowText();
            ShowSize();
            ShowColor();
        }

        private bool Positive(float value, string what)
        {
            if (value > 0f && value < float.PositiveInfinity)
                return true;
            Debug.LogError("TextLabel " + gameObject.name + ": " + what + " " + value + " is not above 0 and finite", this);
            return false;
        }

        private void ShowText()
        {
            if (m_TextMesh == null)
                return;
            m_TextMesh.text = Drawable(m_Text);
        }

        private void ShowSize()
        {
            if (m_TextMesh != null)
                m_TextMesh.characterSize = m_BaseSize * m_SizeFactor;
        }

        // The renderer's material is shared by every label of the font until
        // one needs a colour of its own.
        private void ShowColor()
        {
            Material shared = m_Renderer != null ? m_Renderer.sharedMaterial : null;
            if (shared == null)
                return;
            Color shown = shared.color;
            if (shown.r == m_Color.r && shown.g == m_Color.g && shown.b == m_Color.b && shown.a == m_Color.a)
                return;
            m_Renderer.material.color = m_Color;
        }

        // The text with every character the font lacks replaced by the box.
        private string Drawable(string text)
        {
            Font font = m_TextMesh.font;
            if (font == null)
                return text;
            StringBuilder drawn = null;
            for (int i = 0; i < text.Length; ++i)
            {
                char c = text[i];
                if (c < ' ' || font.HasCharacter(c))
                    continue;
                if (drawn == null)
                    drawn = new StringBuilder(text);
                drawn[i] = MissingGlyph;
                if (m_Logged == null)
                    m_Logged = new HashSet<char>();
                if (m_Logged.Add(c))
                    Debug.LogWarning("TextLabel " + gameObject.name + ": the game's font has no \"" + c + "\" (U+" +
                                     ((int)c).ToString("X4") + "); it is drawn as a box", this);
            }
            return drawn != null ? drawn.ToString() : text;
        }
    }
}
