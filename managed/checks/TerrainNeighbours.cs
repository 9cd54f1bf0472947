using OrrexEngine;

// Names the terrain's neighbours once, so that the renderers of adjacent
// terrains stitch their shared edge.
public class TerrainNeighbours : MonoBehaviour
{
    public Terrain left;
    public Terrain top;
    public Terrain right;
    public Terrain bottom;

    void Start()
    {
        Terrain terrain = GetComponent(typeof(Terrain)) as Terrain;
        terrain.SetNeighbors(left, top, right, bottom);
    }
}
