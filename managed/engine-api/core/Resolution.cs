using System.Runtime.InteropServices;

namespace OrrexEngine
{
    // A display mode; the word after the refresh rate is reserved (0).
    [StructLayout(LayoutKind.Sequential)]
    public struct Resolution
    {
        private int m_Width;
        private int m_Height;
        private int m_RefreshRate;
#pragma warning disable 169, 414
        private int m_Reserved;
#pragma warning restore 169, 414

        public int width
        {
            get { return m_Width; }
            set { m_Width = value; }
        }

        public int height
        {
            get { return m_Height; }
            set { m_Height = value; }
        }

        public int refreshRate
        {
            get { return m_RefreshRate; }
            set { m_RefreshRate = value; }
        }
    }
}
