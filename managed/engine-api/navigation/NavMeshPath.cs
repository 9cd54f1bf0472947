using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace OrrexEngine
{
    // A planned path: the polygons a query or an agent found, and the corner
    // points through them, computed once per result.
    [StructLayout(LayoutKind.Sequential)]
    public sealed partial class NavMeshPath
    {
#pragma warning disable 169, 649
        // The native path; cleared when it is freed.
        internal IntPtr m_Ptr;
#pragma warning restore 169, 649
        internal Vector3[] m_corners;

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern NavMeshPath();

        ~NavMeshPath()
        {
            DestroyNavMeshPath();
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void DestroyNavMeshPath();

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern Vector3[] CalculateCornersInternal();

        // The same array until the path is calculated again; changing it
        // changes the cached copy.
        public Vector3[] corners
        {
            get
            {
                CalculateCorners();
                return m_corners;
            }
        }

        private void CalculateCorners()
        {
            if (m_corners == null)
                m_corners = CalculateCornersInternal();
        }

        public void ClearCorners()
        {
            m_corners = null;
        }
    }
}
