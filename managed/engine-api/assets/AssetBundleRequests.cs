using System;
using System.Runtime.InteropServices;

namespace OrrexEngine
{
    // Making a bundle from bytes in memory; assetBundle comes from the
    // manifest (null until the bundle is made).
    [StructLayout(LayoutKind.Sequential)]
    public sealed partial class AssetBundleCreateRequest : AsyncOperation
    {
    }

    // Loading one asset of a bundle in the background; asset loads it at
    // once when it is not done yet.
    [StructLayout(LayoutKind.Sequential)]
    public sealed class AssetBundleRequest : AsyncOperation
    {
#pragma warning disable 169, 649
        internal AssetBundle m_AssetBundle;
        internal string m_Path;
        internal Type m_Type;
#pragma warning restore 169, 649

        public Object asset
        {
            get { return m_AssetBundle.Load(m_Path, m_Type); }
        }
    }
}
