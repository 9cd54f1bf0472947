using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace OrrexEngine
{
    // The off-mesh link an agent is on, copied out of the engine (40 bytes);
    // all zero when it is on none.
    [StructLayout(LayoutKind.Sequential)]
    public partial struct OffMeshLinkData
    {
        private int m_Valid;
        private int m_Activated;
        private int m_InstanceID;
        private OffMeshLinkType m_LinkType;
        private Vector3 m_StartPos;
        private Vector3 m_EndPos;

        public bool valid
        {
            get { return m_Valid != 0; }
        }

        public bool activated
        {
            get { return m_Activated != 0; }
        }

        public OffMeshLinkType linkType
        {
            get { return m_LinkType; }
        }

        public Vector3 startPos
        {
            get { return m_StartPos; }
        }

        public Vector3 endPos
        {
            get { return m_EndPos; }
        }

        // The link component behind the link; null for a link built into the
        // mesh.
        public OffMeshLink offMeshLink
        {
            get { return GetOffMeshLinkInternal(m_InstanceID); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern OffMeshLink GetOffMeshLinkInternal(int instanceID);
    }
}
