using OrrexEngine;

// Swaps the terrain's first two splat layers through its alphamaps, so
// that the check sees a script's writes reach the drawn splats.
public class TerrainAlphamapSwap : MonoBehaviour
{
    void Start()
    {
        TerrainData data = (GetComponent(typeof(Terrain)) as Terrain).terrainData;
        float[,,] maps = data.GetAlphamaps(0, 0, 64, 64);
        for (int y = 0; y < maps.GetLength(0); y++)
        {
            for (int x = 0; x < maps.GetLength(1); x++)
            {
                float first = maps[y, x, 0];
                maps[y, x, 0] = maps[y, x, 1];
                maps[y, x, 1] = first;
            }
        }
        data.SetAlphamaps(0, 0, maps);
        Debug.Log("terrain-check alphamaps " + maps.GetLength(1) + " x " + maps.GetLength(0) + " x " + maps.GetLength(2) +
                  " swapped");
    }
}
