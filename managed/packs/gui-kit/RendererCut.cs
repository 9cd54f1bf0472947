using System.Collections.Generic;
using OrrexEngine;
using Object = OrrexEngine.Object;

namespace OrrexGuiKit
{
    // One renderer of a list item, drawn only inside its list's viewport: a
    // band of the list's local y. A renderer that draws a mesh through a
    // MeshFilter is cut: while any part of the mesh lies outside the band,
    // the filter draws a copy holding only the parts of its triangles inside,
    // made again from the filter's own mesh at every pass (a sprite that
    // rewrites its mesh, to animate or tint, still shows it), and it gets
    // its own mesh back once the mesh lies whole inside. A renderer without a
    // filter (a text mesh, whose glyphs no script reaches) is switched off
    // while any part of it lies outside and on again once it is whole inside.
    internal sealed class RendererCut
    {
        // [Units: the list's local units] What lies this little past an edge
        // counts as inside, so that an item flush with the viewport stays
        // whole.
        private const float Slack = 0.01f;

        private readonly Renderer m_Renderer;
        private readonly MeshFilter m_Filter;
        private Mesh m_Own;
        private Mesh m_Cut;
        private bool m_SwitchedOff;

        public RendererCut(Renderer renderer)
        {
            m_Renderer = renderer;
            m_Filter = renderer.GetComponent<MeshFilter>();
        }

        public Renderer renderer
        {
            get { return m_Renderer; }
        }

        // Cuts the renderer to the band low <= y <= high of the list's space
        // (toList: world to the list's local space); true while it is cut.
        public bool Apply(Matrix4x4 toList, float low, float high)
        {
            if (m_Renderer == null)
                return false;
            if (m_Filter == null)
                return SwitchTo(toList, low, high);
            Mesh shown = m_Filter.sharedMesh;
            if (shown == null)
                return false;
            if ((object)shown != (object)m_Cut)
                m_Own = shown;
            if (m_Own == null)
            {
                Restore();
                return false;
            }
            Matrix4x4 toBand = toList * m_Renderer.transform.localToWorldMatrix;
            Vector4 along = toBand.GetRow(1);
            float from, to;
            Extent(m_Own.bounds, toBand, out from, out to);
            if (from >= low - Slack && to <= high + Slack)
            {
                Restore();
                return false;
            }
            if ((object)m_Cut == null)
            {
                m_Cut = new Mesh();
                m_Cut.name = m_Own.name + " (cut)";
            }
            Cut(m_Own, m_Cut, along, low, high);
            if ((object)shown != (object)m_Cut)
                m_Filter.sharedMesh = m_Cut;
            return true;
        }

        // The renderer as it was: its own mesh, or switched on again if the
        // cut switched it off.
        public void Restore()
        {
            if (m_Filter != null && (object)m_Cut != null && m_Filter.sharedMesh == m_Cut)
                m_Filter.sharedMesh = m_Own;
            if (m_SwitchedOff && m_Renderer != null && !m_Renderer.enabled)
                m_Renderer.enabled = true;
            m_SwitchedOff = false;
        }

        // Restored, and the copy destroyed.
        public void Dispose()
        {
            Restore();
            if ((object)m_Cut != null)
                Object.Destroy(m_Cut);
            m_Cut = null;
            m_Own = null;
        }

        private bool SwitchTo(Matrix4x4 toList, float low, float high)
        {
            Bounds world = m_Renderer.bounds;
            float from, to;
            Extent(world, toList, out from, out to);
            if (from >= low - Slack && to <= high + Slack)
            {
                Restore();
                return false;
            }
            if (m_Renderer.enabled)
            {
                m_Renderer.enabled = false;
                m_SwitchedOff = true;
            }
            return true;
        }

        // The lowest and highest y of the box's corners through the matrix.
        private static void Extent(Bounds box, Matrix4x4 matrix, out float from, out float to)
        {
            Vector4 row = matrix.GetRow(1);
            Vector3 c = box.center, e = box.extents;
            float middle = row.x * c.x + row.y * c.y + row.z * c.z + row.w;
            float reach = System.Math.Abs(row.x * e.x) + System.Math.Abs(row.y * e.y) + System.Math.Abs(row.z * e.z);
            from = middle - reach;
            to = middle + reach;
        }

        // One corner of a cut triangle, with everything a vertex carries.
        private struct Corner
        {
            public Vector3 position;
            public Vector3 normal;
            public Vector2 uv;
            public Vector2 uv2;
            public Color color;
            public float y;
        }

        // The vertex channels of one mesh, read once per cut.
        private sealed class Channels
        {
            public Vector3[] positions;
            public Vector3[] normals;
            public Vector2[] uv;
            public Vector2[] uv2;
            public Color[] colors;

            public Channels(Mesh mesh)
            {
                positions = mesh.vertices;
                int count = positions.Length;
                normals = Keep(mesh.normals, count);
                uv = Keep(mesh.uv, count);
                uv2 = Keep(mesh.uv2, count);
                colors = Keep(mesh.colors, count);
            }

            // A channel is kept only when it has a value for every vertex.
            private static T[] Keep<T>(T[] values, int count)
            {
                return values != null && values.Length == count && count > 0 ? values : null;
            }
        }

        // into := the parts of source's triangles whose points lie in the
        // band low <= dot(along, (p, 1)) <= high, each part a fan of the
        // polygon left of its triangle, with every channel the source has
        // taken along its edges.
        private static void Cut(Mesh source, Mesh into, Vector4 along, float low, float high)
        {
            Channels from = new Channels(source);
            List<Corner> corners = new List<Corner>();
            int subMeshes = source.subMeshCount;
            List<int>[] triangles = new List<int>[subMeshes];
            Corner[] polygon = new Corner[8];
            Corner[] clipped = new Corner[8];
            for (int s = 0; s < subMeshes; ++s)
            {
                triangles[s] = new List<int>();
                int[] indices = source.GetTriangles(s);
                for (int t = 0; t + 2 < indices.Length; t += 3)
                {
                    for (int k = 0; k < 3; ++k)
                        polygon[k] = Read(from, indices[t + k], along);
                    int count = Clip(polygon, 3, clipped, low, 1f);
                    count = Clip(clipped, count, polygon, -high, -1f);
                    int first = corners.Count;
                    for (int k = 0; k < count; ++k)
                        corners.Add(polygon[k]);
                    for (int k = 1; k + 1 < count; ++k)
                    {
                        triangles[s].Add(first);
                        triangles[s].Add(first + k);
                        triangles[s].Add(first + k + 1);
                    }
                }
            }
            Write(into, corners, from, triangles);
        }

        private static Corner Read(Channels from, int index, Vector4 along)
        {
            Corner corner = new Corner();
            corner.position = from.positions[index];
            if (from.normals != null)
                corner.normal = from.normals[index];
            if (from.uv != null)
                corner.uv = from.uv[index];
            if (from.uv2 != null)
                corner.uv2 = from.uv2[index];
            if (from.colors != null)
                corner.color = from.colors[index];
            Vector3 p = corner.position;
            corner.y = along.x * p.x + along.y * p.y + along.z * p.z + along.w;
            return corner;
        }

        // One side of the band (sign 1: y >= bound; sign -1: y <= -bound),
        // polygon clipping edge by edge. Returns the clipped corner count.
        private static int Clip(Corner[] polygon, int count, Corner[] output, float bound, float sign)
        {
            int written = 0;
            for (int i = 0; i < count; ++i)
            {
                Corner a = polygon[i];
                Corner b = polygon[(i + 1) % count];
                float da = sign * a.y - bound, db = sign * b.y - bound;
                if (da >= 0f)
                    output[written++] = a;
                if ((da >= 0f) != (db >= 0f))
                    output[written++] = Between(a, b, da / (da - db));
            }
            return written;
        }

        private static Corner Between(Corner a, Corner b, float t)
        {
            Corner c = new Corner();
            c.position = a.position + (b.position - a.position) * t;
            c.normal = a.normal + (b.normal - a.normal) * t;
            c.uv = a.uv + (b.uv - a.uv) * t;
            c.uv2 = a.uv2 + (b.uv2 - a.uv2) * t;
            c.color = a.color + (b.color - a.color) * t;
            c.y = a.y + (b.y - a.y) * t;
            return c;
        }

        private static void Write(Mesh into, List<Corner> corners, Channels from, List<int>[] triangles)
        {
            into.Clear();
            int count = corners.Count;
            Vector3[] positions = new Vector3[count];
            for (int i = 0; i < count; ++i)
                positions[i] = corners[i].position;
            into.vertices = positions;
            if (from.normals != null)
            {
                Vector3[] normals = new Vector3[count];
                for (int i = 0; i < count; ++i)
                    normals[i] = corners[i].normal;
                into.normals = normals;
            }
            if (from.uv != null)
            {
                Vector2[] uv = new Vector2[count];
                for (int i = 0; i < count; ++i)
                    uv[i] = corners[i].uv;
                into.uv = uv;
            }
            if (from.uv2 != null)
            {
                Vector2[] uv2 = new Vector2[count];
                for (int i = 0; i < count; ++i)
                    uv2[i] = corners[i].uv2;
                into.uv2 = uv2;
            }
            if (from.colors != null)
            {
                Color[] colors = new Color[count];
                for (int i = 0; i < count; ++i)
                    colors[i] = corners[i].color;
                into.colors = colors;
            }
            into.subMeshCount = triangles.Length;
            for (int s = 0; s < triangles.Length; ++s)
                into.SetTriangles(triangles[s].ToArray(), s);
            into.RecalculateBounds();
        }
    }
}
