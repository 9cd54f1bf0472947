namespace OrrexEngine
{
    // What a GUI control shows: a text, an image or both, and a tooltip. The
    // plain forms controls accept go through three shared temporaries, so
    // that no content is made per call; a temporary is valid until the next
    // call of the same function.
    public class GUIControlContent
    {
        private string m_Text = "";
        private Texture m_Image;
        private string m_Tooltip = "";

        // The shared empty content of controls given none.
        public static GUIControlContent none;
        private static readonly GUIControlContent s_Text;
        private static readonly GUIControlContent s_Image;
        private static readonly GUIControlContent s_TextImage;

        static GUIControlContent()
        {
            none = new GUIControlContent("");
            s_Text = new GUIControlContent();
            s_Image = new GUIControlContent();
            s_TextImage = new GUIControlContent();
        }

        public GUIControlContent()
        {
        }

        public GUIControlContent(string text)
        {
            m_Text = text;
        }

        public GUIControlContent(Texture image)
        {
            m_Image = image;
        }

        public GUIControlContent(string text, Texture image)
        {
            m_Text = text;
            m_Image = image;
        }

        public GUIControlContent(string text, string tooltip)
        {
            m_Text = text;
            m_Tooltip = tooltip;
        }

        public GUIControlContent(Texture image, string tooltip)
        {
            m_Image = image;
            m_Tooltip = tooltip;
        }

        public GUIControlContent(string text, Texture image, string tooltip)
        {
            m_Text = text;
            m_Image = image;
            m_Tooltip = tooltip;
        }

        public GUIControlContent(GUIControlContent src)
        {
            m_Text = src.m_Text;
            m_Image = src.m_Image;
            m_Tooltip = src.m_Tooltip;
        }

        public string text
        {
            get { return m_Text; }
            set { m_Text = value; }
        }

        public Texture image
        {
            get { return m_Image; }
            set { m_Image = value; }
        }

        public string tooltip
        {
            get { return m_Tooltip; }
            set { m_Tooltip = value; }
        }

        // The hint a control's ID is derived from: 0 without text.
        public int controlHint
        {
            get
            {
                if (m_Text == null || m_Text == "")
                    return 0;
                return unchecked(m_Text.GetHashCode() * 37);
            }
        }

        public static GUIControlContent ForText(string text)
        {
            s_Text.m_Text = text;
            return s_Text;
        }

        public static GUIControlContent ForImage(Texture image)
        {
            s_Image.m_Image = image;
            return s_Image;
        }

        public static GUIControlContent ForTextAndImage(string text, Texture image)
        {
            s_TextImage.m_Text = text;
            s_TextImage.m_Image = image;
            return s_TextImage;
        }

        public static GUIControlContent[] ListForTexts(string[] texts)
        {
            GUIControlContent[] contents = new GUIControlContent[texts.Length];
            for (int i = 0; i < texts.Length; i++)
                contents[i] = new GUIControlContent(texts[i]);
            return contents;
        }

        public static GUIControlContent[] ListForImages(Texture[] images)
        {
            GUIControlContent[] contents = new GUIControlContent[images.Length];
            for (int i = 0; i < images.Length; i++)
                contents[i] = new GUIControlContent(images[i]);
            return contents;
        }
    }
}
