using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace OrrexEngine
{
    // The banner content sizes.
    public enum ADSizeIdentifier
    {
        Portrait = 1,
        Landscape = 2,
    }

    // Where a banner stays as the screen turns.
    public enum ADPosition
    {
        Manual = 0,
        Top = 1,
        Bottom = 2,
    }

    // An ad's last load failure, filled by the engine.
    [StructLayout(LayoutKind.Sequential)]
    public sealed class ADError
    {
        private int m_Code;
        private string m_Description;
        private string m_Reason;

        public int code
        {
            get { return m_Code; }
        }

        public string description
        {
            get { return m_Description; }
        }

        public string reason
        {
            get { return m_Reason; }
        }
    }

    // A banner ad over the game, hidden until shown.
    public sealed partial class ADBannerView
    {
        [NonSerialized]
        internal IntPtr m_Ptr;

        public ADBannerView()
        {
            InitWrapper();
        }

        ~ADBannerView()
        {
            Destroy();
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void Show();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void Hide();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void CancelAction();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Vector2 GetSizeFromSizeIdentifier(ADSizeIdentifier identifier);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void InitWrapper();

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void Destroy();
    }

    // A full-screen ad; it starts loading when it is made and pauses the game
    // while it is presented.
    public sealed partial class ADInterstitialAd
    {
        [NonSerialized]
        internal IntPtr m_Ptr;

        public ADInterstitialAd()
        {
            InitWrapper();
        }

        ~ADInterstitialAd()
        {
            Destroy();
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void Present();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void CancelAction();

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void InitWrapper();

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void Destroy();
    }
}
