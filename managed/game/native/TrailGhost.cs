using OrrexEngine;

// One afterimage of a motion trail: its own copy of the source's mesh,
// drawn with the source's material, faded through its vertex colours.
public class TrailGhost : MonoBehaviour
{
    public Renderer ghostRenderer;
    public MeshFilter ghostMeshFilter;
    // The ghost's copy of the mesh's colours; none when the mesh gave none.
    public Color[] colors;

    // Runs inside AddComponent, after the renderer and the filter were added.
    void Awake()
    {
        ghostRenderer = renderer;
        ghostMeshFilter = GetComponent<MeshFilter>();
    }

    void Start()
    {
    }

    public void SetMesh(Mesh mesh)
    {
        ghostMeshFilter.mesh = mesh;
        colors = mesh != null ? mesh.colors as Color[] : null;
    }

    public void CopyUv(Mesh mesh)
    {
        ghostMeshFilter.mesh.uv = mesh.uv;
    }

    // Reading the filter's mesh gives the ghost a mesh of its own, so the
    // alpha never reaches the source.
    public void SetAlpha(float a)
    {
        if (colors == null)
            return;
        for (int i = 0; i < colors.Length; ++i)
            colors[i].a = a;
        ghostMeshFilter.mesh.colors = colors;
    }

    public void Show()
    {
        if (!ghostRenderer.enabled)
            ghostRenderer.enabled = true;
    }

    public void Hide()
    {
        if (ghostRenderer != null && ghostRenderer.enabled)
            ghostRenderer.enabled = false;
    }
}
