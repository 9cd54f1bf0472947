using System;
using System.Collections.Generic;

namespace OrrexEngine
{
    // The three native renderers a terrain keeps for one camera, made
    // together from the same data, position and lightmap index.
    public sealed class TerrainCameraRenderers
    {
        public Camera camera;
        public TerrainRenderer terrainRenderer;
        public TreeRenderer treeRenderer;
        public DetailRenderer detailRenderer;
        public int lastUsedFrame;
        // The renderers' data, so that its loss is seen without asking them.
        internal TerrainData terrainData;

        public TerrainCameraRenderers()
        {
        }
    }

    // Puts a TerrainData into the scene and draws it: every camera that culls
    // calls CullAllTerrains, which keeps one renderer set per camera and
    // terrain and runs the passes over all terrains in a fixed order, so
    // that neighbours stitch against the current camera's renderers. Data
    // changes arrive as "OnTerrainChanged" and are applied once, at the next pass.
    public sealed class Terrain : MonoBehaviour
    {
        // A set unused for more frames than this is released.
        private const int kMaximumUnusedFrames = 100;
        // Compared as a float: the distances are floats, and 0.001f is above
        // the double 0.001, so a double compare would draw at 0.001 itself.
        private const float kOffDistance = 0.001f;

        [SerializeField] private TerrainData m_TerrainData;
        [SerializeField] private Terrain m_LeftNeighbor;
        [SerializeField] private Terrain m_RightNeighbor;
        [SerializeField] private Terrain m_BottomNeighbor;
        [SerializeField] private Terrain m_TopNeighbor;
        private List<TerrainCameraRenderers> m_CameraRenderers = new List<TerrainCameraRenderers>();
        [SerializeField] private float m_TreeDistance = 5000f;
        [SerializeField] private float m_TreeBillboardDistance = 50f;
        [SerializeField] private float m_TreeCrossFadeLength = 5f;
        [SerializeField] private int m_TreeMaximumFullLODCount = 50;
        [SerializeField] private float m_DetailObjectDistance = 80f;
        [SerializeField] private float m_DetailObjectDensity = 1f;
        [SerializeField] private float m_HeightmapPixelError = 5f;
        [SerializeField] private float m_SplatMapDistance = 1000f;
        [SerializeField] private int m_HeightmapMaximumLOD = 0;
        [SerializeField] private bool m_CastShadows = true;
        [SerializeField] private int m_LightmapIndex = -1;
        [SerializeField] private int m_LightmapSize = 1024;
        [SerializeField] private bool m_DrawTreesAndFoliage = true;
        private Vector3 m_Position = Vector3.zero;
        // A component's game object never changes; asked once.
        private GameObject m_GameObject;
        private Transform m_Transform;
        // Read in the first pass of CullAllTerrains for every active terrain;
        // nothing in the passes changes them, so the later passes reuse them.
        private int m_PassLayer;
        private TerrainCameraRenderers m_PassRenderers;
        private int m_RenderFlags = 7;
        private int m_PendingChanges;

        private static List<Terrain> activeTerrains = new List<Terrain>();
        private static List<Terrain> cullingTerrains = new List<Terrain>();
        private static List<Camera> s_LiveCameras = new List<Camera>();
        private static Terrain s_LastEnabledTerrain;

        public Terrain()
        {
        }

        public TerrainData terrainData { get { return m_TerrainData; } set { m_TerrainData = value; } }
        public float treeDistance { get { return m_TreeDistance; } set { m_TreeDistance = value; } }
        public float treeBillboardDistance { get { return m_TreeBillboardDistance; } set { m_TreeBillboardDistance = value; } }
        public float treeCrossFadeLength { get { return m_TreeCrossFadeLength; } set { m_TreeCrossFadeLength = value; } }
        public int treeMaximumFullLODCount { get { return m_TreeMaximumFullLODCount; } set { m_TreeMaximumFullLODCount = value; } }
        public float detailObjectDistance { get { return m_DetailObjectDistance; } set { m_DetailObjectDistance = value; } }
        public float heightmapPixelError { get { return m_HeightmapPixelError; } set { m_HeightmapPixelError = value; } }
        public int heightmapMaximumLOD { get { return m_HeightmapMaximumLOD; } set { m_HeightmapMaximumLOD = value; } }
        public float basemapDistance { get { return m_SplatMapDistance; } set { m_SplatMapDistance = value; } }
        public float splatmapDistance { get { return m_SplatMapDistance; } set { m_SplatMapDistance = value; } }
        public bool castShadows { get { return m_CastShadows; } set { m_CastShadows = value; } }
        public bool drawTreesAndDetails { get { return m_DrawTreesAndFoliage; } set { m_DrawTreesAndFoliage = value; } }
        public int renderFlags { get { return m_RenderFlags; } set { m_RenderFlags = value; } }

        // The names the renderers' settings go by.
        public float treeMaxDistance { get { return m_TreeDistance; } set { m_TreeDistance = value; } }
        public float treeMeshDistance { get { return m_TreeBillboardDistance; } set { m_TreeBillboardDistance = value; } }
        public int treeMaxMeshCount { get { return m_TreeMaximumFullLODCount; } set { m_TreeMaximumFullLODCount = value; } }
        public float detailDistance { get { return m_DetailObjectDistance; } set { m_DetailObjectDistance = value; } }
        public float pixelError { get { return m_HeightmapPixelError; } set { m_HeightmapPixelError = value; } }
        public int heightmapLodLimit { get { return m_HeightmapMaximumLOD; } set { m_HeightmapMaximumLOD = value; } }
        public float basemapSwitchDistance { get { return m_SplatMapDistance; } set { m_SplatMapDistance = value; } }
        public float splatmapSwitchDistance { get { return m_SplatMapDistance; } set { m_SplatMapDistance = value; } }

        // A change reloads the details already built.
        public float detailDensity
        {
            get { return m_DetailObjectDensity; }
            set
            {
                float clamped = Mathf.Clamp(value, 0f, 1f);
                bool changed = clamped != m_DetailObjectDensity;
                m_DetailObjectDensity = clamped;
                if (changed)
                    foreach (TerrainCameraRenderers set in m_CameraRenderers)
                        set.detailRenderer.ReloadAllDetails();
            }
        }

        public int lightmapIndex
        {
            get { return m_LightmapIndex; }
            set { SetLightmapIndex(value); }
        }

        // The renderers get the value as given.
        public int lightmapSize
        {
            get { return m_LightmapSize; }
            set
            {
                m_LightmapSize = value > 0 ? value : 1;
                foreach (TerrainCameraRenderers set in m_CameraRenderers)
                    set.terrainRenderer.SetLightmapSize(value);
            }
        }

        public static Terrain activeTerrain { get { return s_LastEnabledTerrain; } }
        public static Terrain lastEnabledTerrain { get { return s_LastEnabledTerrain; } }

        public void SetLightmapIndex(int index)
        {
            m_LightmapIndex = index;
            foreach (TerrainCameraRenderers set in m_CameraRenderers)
            {
                set.terrainRenderer.lightmapIndex = index;
                set.treeRenderer.lightmapIndex = index;
                set.detailRenderer.lightmapIndex = index;
            }
        }

        // Renderers already made keep their index.
        public void ShiftLightmapIndex(int offset)
        {
            m_LightmapIndex += offset;
        }

        public static void SetLightmapIndexOnAll(int index)
        {
            foreach (Terrain terrain in activeTerrains)
                terrain.SetLightmapIndex(index);
        }

        // Stored in the order of the call; the culling pass hands them on so.
        public void SetNeighbors(Terrain left, Terrain top, Terrain right, Terrain bottom)
        {
            m_LeftNeighbor = left;
            m_TopNeighbor = top;
            m_RightNeighbor = right;
            m_BottomNeighbor = bottom;
        }

        public Vector3 GetPosition()
        {
            if ((object)m_Transform == null)
                m_Transform = transform;
            return m_Transform.position;
        }

        private GameObject ownObject
        {
            get
            {
                if ((object)m_GameObject == null)
                    m_GameObject = gameObject;
                return m_GameObject;
            }
        }

        // The height above the terrain's base; its own y is not added.
        public float SampleHeightAt(Vector3 worldPosition)
        {
            Vector3 local = worldPosition - GetPosition();
            float u = (float)((double)local.x / (double)m_TerrainData.size.x);
            float v = (float)((double)local.z / (double)m_TerrainData.size.z);
            return m_TerrainData.GetInterpolatedHeight(u, v);
        }

        // A tree renderer made over no trees has nothing to inject into: it
        // is made again.
        public void AddTree(TreeInstance instance)
        {
            bool hadTrees = m_TerrainData.HasTreeInstances();
            m_TerrainData.AddTree(ref instance);
            foreach (TerrainCameraRenderers set in m_CameraRenderers)
            {
                if (hadTrees)
                {
                    set.treeRenderer.InjectTree(ref instance);
                }
                else
                {
                    set.treeRenderer.Cleanup();
                    set.treeRenderer = new TreeRenderer(m_TerrainData, GetPosition(), m_LightmapIndex);
                }
            }
        }

        public void RemoveTrees(Vector2 position, float radius, int prototypeIndex)
        {
            int removed = m_TerrainData.RemoveTrees(position, radius, prototypeIndex);
            if (removed == 0)
                return;
            Vector3 at = new Vector3(position.x, position.y);
            foreach (TerrainCameraRenderers set in m_CameraRenderers)
                set.treeRenderer.RemoveTrees(at, radius, prototypeIndex);
        }

        public void ApplyDeferredHeightChanges()
        {
            int[] patches = m_TerrainData.ComputeDelayedLod();
            if (patches.Length == 0)
                return;
            m_TerrainData.RecalculateTreePositions();
            foreach (TerrainCameraRenderers set in m_CameraRenderers)
            {
                set.terrainRenderer.ReloadPrecomputedError();
                set.terrainRenderer.ReloadBounds();
                set.detailRenderer.ReloadAllDetails();
            }
        }

        // Dirty details reload at once, a flush disposes at once; everything
        // else waits for the next pass.
        public void OnTerrainChanged(TerrainChangedFlags flags)
        {
            if ((flags & TerrainChangedFlags.DetailsChanged) != 0)
                foreach (TerrainCameraRenderers set in m_CameraRenderers)
                    set.detailRenderer.ReloadDirtyDetails();
            if ((flags & TerrainChangedFlags.FlushNow) != 0)
                DisposeRenderers();
            else
                m_PendingChanges |= (int)flags;
        }

        private void ApplyPendingChanges()
        {
            bool reloadTrees = false;
            bool reloadDetails = false;
            if ((m_PendingChanges & (int)TerrainChangedFlags.HeightsChanged) != 0)
            {
                reloadTrees = true;
                reloadDetails = true;
            }
            if ((m_PendingChanges & (int)TerrainChangedFlags.TreesChanged) != 0)
                reloadTrees = true;
            if ((m_PendingChanges & (int)TerrainChangedFlags.HeightsChangedDeferred) != 0)
                foreach (TerrainCameraRenderers set in m_CameraRenderers)
                    set.terrainRenderer.ReloadPrecomputedError();
            if (reloadTrees)
                foreach (TerrainCameraRenderers set in m_CameraRenderers)
                    set.treeRenderer.ReloadTrees();
            if (reloadDetails)
                foreach (TerrainCameraRenderers set in m_CameraRenderers)
                    set.detailRenderer.ReloadAllDetails();
            if ((m_PendingChanges & (int)TerrainChangedFlags.HeightsChanged) != 0)
                foreach (TerrainCameraRenderers set in m_CameraRenderers)
                    set.terrainRenderer.ReloadAll();
            m_PendingChanges = 0;
        }

        private static void Release(TerrainCameraRenderers set)
        {
            set.treeRenderer.Cleanup();
            set.terrainRenderer.Dispose();
            set.detailRenderer.Dispose();
        }

        private void DisposeRenderers()
        {
            foreach (TerrainCameraRenderers set in m_CameraRenderers)
                Release(set);
            m_CameraRenderers = new List<TerrainCameraRenderers>();
        }

        // Whether the camera lives, asked natively once per pass for each
        // camera (the pass's own is known to).
        private static bool IsCameraGone(Camera camera)
        {
            for (int i = 0; i < s_LiveCameras.Count; i++)
                if ((object)s_LiveCameras[i] == (object)camera)
                    return false;
            if (camera == null)
                return true;
            s_LiveCameras.Add(camera);
            return false;
        }

        // Stale sets, sets from a frame counter that ran back and sets of
        // destroyed cameras go.
        private void ReleaseUnusedRenderers(int frame)
        {
            for (int i = m_CameraRenderers.Count - 1; i >= 0; i--)
            {
                TerrainCameraRenderers set = m_CameraRenderers[i];
                int age = frame - set.lastUsedFrame;
                if (age > kMaximumUnusedFrames || age < 0 || IsCameraGone(set.camera))
                {
                    Release(set);
                    m_CameraRenderers.RemoveAt(i);
                }
            }
        }

        // The current camera and its mask, read once per pass; a destroyed
        // camera is none. Cameras compare by reference: an object has one wrapper.
        private struct PassCamera
        {
            public Camera camera;
            public int mask;

            public static PassCamera Current()
            {
                PassCamera pass;
                Camera camera = Camera.current;
                pass.camera = camera != null ? camera : null;
                pass.mask = (object)pass.camera != null ? pass.camera.cullingMask : 0;
                return pass;
            }
        }

        private bool IsSeenBy(PassCamera pass, int layer)
        {
            return (object)pass.camera != null && (pass.mask & (1 << (layer & 31))) != 0;
        }

        // Only a terrain that has renderer sets finds one, and only an active
        // terrain has sets, whose layer the pass has read.
        private TerrainRenderer FindCameraTerrainRenderer(PassCamera pass)
        {
            if (m_CameraRenderers.Count == 0 || !IsSeenBy(pass, m_PassLayer))
                return null;
            for (int i = 0; i < m_CameraRenderers.Count; i++)
                if ((object)m_CameraRenderers[i].camera == (object)pass.camera)
                    return m_CameraRenderers[i].terrainRenderer;
            return null;
        }

        // A set whose renderer lost its data is never handed out: all sets
        // go, and a new one is made.
        private TerrainCameraRenderers GetOrCreateCameraRenderers(PassCamera pass, int frame, int layer)
        {
            Camera camera = pass.camera;
            if (!IsSeenBy(pass, layer) || !camera.IsFiltered(ownObject))
                return null;
            for (int i = 0; i < m_CameraRenderers.Count; i++)
            {
                TerrainCameraRenderers set = m_CameraRenderers[i];
                if ((object)set.camera != (object)camera)
                    continue;
                if (set.terrainData == null)
                {
                    DisposeRenderers();
                    break;
                }
                set.lastUsedFrame = frame;
                return set;
            }
            if (m_TerrainData == null)
                return null;
            Vector3 position = GetPosition();
            TerrainCameraRenderers made = new TerrainCameraRenderers();
            made.camera = camera;
            made.terrainData = m_TerrainData;
            made.terrainRenderer = new TerrainRenderer(ownObject.GetInstanceID(), m_TerrainData, position, m_LightmapIndex);
            made.terrainRenderer.SetLightmapSize(m_LightmapSize);
            made.treeRenderer = new TreeRenderer(m_TerrainData, position, m_LightmapIndex);
            made.detailRenderer = new DetailRenderer(m_TerrainData, position, m_LightmapIndex);
            made.lastUsedFrame = frame;
            m_CameraRenderers.Add(made);
            return made;
        }

        private static bool IsOn(float distance)
        {
            return distance > kOffDistance;
        }

        // Called by the engine for every camera while it culls.
        public static void CullAllTerrains(int cullingMask)
        {
            PassCamera pass = PassCamera.Current();
            int frame = Time.renderedFrameCount;
            s_LiveCameras.Clear();
            if ((object)pass.camera != null)
                s_LiveCameras.Add(pass.camera);
            cullingTerrains.Clear();
            int count = activeTerrains.Count;
            for (int i = 0; i < count; i++)
            {
                Terrain t = activeTerrains[i];
                int layer = t.ownObject.layer;
                t.m_PassLayer = layer;
                t.m_PassRenderers = null;
                if ((cullingMask & (1 << (layer & 31))) == 0)
                    continue;
                cullingTerrains.Add(t);
                Vector3 position = t.GetPosition();
                if (position != t.m_Position)
                {
                    t.m_Position = position;
                    t.DisposeRenderers();
                }
                t.ReleaseUnusedRenderers(frame);
                t.ApplyPendingChanges();
                TerrainCameraRenderers set = t.GetOrCreateCameraRenderers(pass, frame, layer);
                t.m_PassRenderers = set;
                if (set == null)
                    continue;
                t.m_TerrainData.RecalculateBasemapIfDirty();
                if ((t.m_RenderFlags & 1) != 0)
                {
                    float basemap = t.m_RenderFlags == 1 ? float.PositiveInfinity : t.m_SplatMapDistance;
                    set.terrainRenderer.RenderStep1(set.camera, t.m_HeightmapMaximumLOD, t.m_HeightmapPixelError, basemap, layer);
                }
            }

            count = cullingTerrains.Count;
            for (int i = 0; i < count; i++)
            {
                Terrain t = cullingTerrains[i];
                TerrainRenderer renderer = t.FindCameraTerrainRenderer(pass);
                if (renderer == null || (t.m_RenderFlags & 1) == 0)
                    continue;
                renderer.SetNeighbors(NeighbourRenderer(t.m_LeftNeighbor, pass), NeighbourRenderer(t.m_TopNeighbor, pass),
                                      NeighbourRenderer(t.m_RightNeighbor, pass), NeighbourRenderer(t.m_BottomNeighbor, pass));
            }

            count = cullingTerrains.Count;
            for (int i = 0; i < count; i++)
            {
                Terrain t = cullingTerrains[i];
                TerrainRenderer renderer = t.FindCameraTerrainRenderer(pass);
                if (renderer != null && (t.m_RenderFlags & 1) != 0)
                    renderer.RenderStep2();
            }

            count = cullingTerrains.Count;
            for (int i = 0; i < count; i++)
            {
                Terrain t = cullingTerrains[i];
                TerrainCameraRenderers set = t.m_PassRenderers;
                if (set == null)
                    continue;
                int layer = t.m_PassLayer;
                Light[] lights = Light.GetLights(LightType.Directional, layer);
                if ((t.m_RenderFlags & 1) != 0)
                    set.terrainRenderer.RenderStep3(set.camera, layer, t.m_CastShadows);
                if ((t.m_RenderFlags & 4) != 0 && t.m_DrawTreesAndFoliage && IsOn(t.m_DetailObjectDistance))
                    set.detailRenderer.Render(set.camera, t.m_DetailObjectDistance, layer, t.m_DetailObjectDensity);
                if ((t.m_RenderFlags & 2) != 0 && t.m_DrawTreesAndFoliage && IsOn(t.m_TreeDistance))
                    set.treeRenderer.Render(set.camera, lights, t.m_TreeBillboardDistance, t.m_TreeDistance,
                                            t.m_TreeCrossFadeLength, t.m_TreeMaximumFullLODCount, layer);
            }
        }

        private static TerrainRenderer NeighbourRenderer(Terrain neighbour, PassCamera pass)
        {
            return (object)neighbour != null ? neighbour.FindCameraTerrainRenderer(pass) : null;
        }

        // Called for every light whose shadows are drawn; trees are the only casters.
        public static void CullAllTerrainsShadowCaster(Light light)
        {
            PassCamera pass = PassCamera.Current();
            int frame = Time.renderedFrameCount;
            foreach (Terrain t in activeTerrains)
            {
                int layer = t.ownObject.layer;
                TerrainCameraRenderers set = t.GetOrCreateCameraRenderers(pass, frame, layer);
                if (set == null)
                    continue;
                if ((t.m_RenderFlags & 2) == 0 || !t.m_DrawTreesAndFoliage || !IsOn(t.m_TreeDistance))
                    continue;
                set.treeRenderer.RenderShadowCasters(light, set.camera, Mathf.Min(t.m_TreeBillboardDistance, t.m_TreeDistance),
                                                     t.m_TreeMaximumFullLODCount, layer);
            }
        }

        public static GameObject CreateTerrainObject(TerrainData assignTerrain)
        {
            GameObject go = new GameObject("Terrain", typeof(Terrain), typeof(TerrainCollider));
            go.isStatic = true;
            Terrain terrain = go.GetComponent(typeof(Terrain)) as Terrain;
            TerrainCollider collider = go.GetComponent(typeof(TerrainCollider)) as TerrainCollider;
            collider.terrainData = assignTerrain;
            terrain.m_TerrainData = assignTerrain;
            terrain.OnEnable();
            return go;
        }

        // Terrains whose data no longer lists them as users register again.
        public static void RebindAllTerrainData()
        {
            List<Terrain> terrains = new List<Terrain>(activeTerrains);
            foreach (Terrain t in terrains)
            {
                if (t.m_TerrainData == null)
                {
                    t.OnDisable();
                }
                else if (!t.m_TerrainData.HasUser(t.gameObject))
                {
                    t.OnDisable();
                    t.OnEnable();
                }
            }
        }

        private void OnEnable()
        {
            if (m_TerrainData != null)
                m_TerrainData.AddUser(gameObject);
            s_LastEnabledTerrain = this;
            if (!activeTerrains.Contains(this))
                activeTerrains.Add(this);
        }

        private void OnDisable()
        {
            activeTerrains.Remove(this);
            if (s_LastEnabledTerrain == this)
                s_LastEnabledTerrain = null;
            if (m_TerrainData != null)
                m_TerrainData.RemoveUser(gameObject);
            DisposeRenderers();
        }
    }
}
