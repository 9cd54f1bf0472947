namespace OrrexNativeKit
{
    // The application object: its key window holds the root view controller,
    // whose view the game's own views are added to.
    public sealed class NativeApplication
    {
        private static readonly NativeApplication s_Shared = new NativeApplication();
        private readonly NativeWindow m_KeyWindow = new NativeWindow();

        private NativeApplication()
        {
        }

        public static NativeApplication shared
        {
            get { return s_Shared; }
        }

        public NativeWindow keyWindow
        {
            get { return m_KeyWindow; }
        }
    }

    public sealed class NativeWindow
    {
        private ViewController m_Root;

        // Its view is the GL view the game draws into (in a host without a
        // window, a view of the screen's size).
        public ViewController rootViewController
        {
            get
            {
                if (m_Root == null)
                    m_Root = new ViewController(NativeView.Root());
                return m_Root;
            }
        }
    }
}
