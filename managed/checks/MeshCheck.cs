using OrrexEngine;

// The script mesh check: a square built from arrays, two squares combined
// into one mesh, a square skinned to a moved bone, a cube primitive and the
// two quads under "BatchRoot" batched into one mesh, each in its own colour
// where the check reads the frame.
public class MeshCheck : MonoBehaviour
{
    Material vertexColour;

    void Start()
    {
        vertexColour = new Material(Shader.Find("RenderChecks/VertexColor"));

        Mesh built = Square(new Vector2(-220f, 40f), new Vector2(-120f, 140f), new Color32(255, 0, 255, 255));
        Show("Built", built, vertexColour);
        Debug.Log("MeshCheck: built " + built.vertexCount + " vertices, " + built.triangles.Length + " indices, bounds " +
            built.bounds.center);

        Mesh yellow = Square(new Vector2(-20f, -20f), new Vector2(20f, 20f), new Color32(255, 255, 0, 255));
        CombineInstance[] parts = new CombineInstance[2];
        parts[0].mesh = yellow;
        parts[0].transform = Matrix4x4.TRS(new Vector3(-30f, 90f, 0f), Quaternion.identity, Vector3.one);
        parts[1].mesh = yellow;
        parts[1].transform = Matrix4x4.TRS(new Vector3(30f, 90f, 0f), Quaternion.identity, Vector3.one);
        Mesh combined = new Mesh();
        combined.CombineMeshes(parts);
        Show("Combined", combined, vertexColour);

        Skin();

        GameObject cube = GameObject.CreatePrimitive(PrimitiveType.Cube);
        cube.transform.position = new Vector3(0f, -80f, 0f);
        cube.transform.localScale = Vector3.one * 80f;
        cube.renderer.material = Colour(new Color(0f, 0f, 1f, 1f));
        Mesh cubeMesh = cube.GetComponent<MeshFilter>().sharedMesh;
        Debug.Log("MeshCheck: cube mesh " + (cubeMesh != null && cubeMesh.triangles.Length > 0));

        StaticBatchingUtility.Combine(GameObject.Find("BatchRoot"));
        Mesh left = GameObject.Find("BatchLeft").GetComponent<MeshFilter>().sharedMesh;
        Mesh right = GameObject.Find("BatchRight").GetComponent<MeshFilter>().sharedMesh;
        Debug.Log("MeshCheck: static batch shares one mesh of 8 vertices: " +
            (left != null && left == right && left.vertexCount == 8));
    }

    // A cyan square round the origin whose every vertex follows bone 1,
    // which then moves to (150, 90).
    void Skin()
    {
        Mesh square = Square(new Vector2(-30f, -30f), new Vector2(30f, 30f), new Color32(0, 255, 255, 255));
        BoneWeight[] weights = new BoneWeight[square.vertexCount];
        for (int i = 0; i < weights.Length; i++)
        {
            weights[i].boneIndex0 = 1;
            weights[i].weight0 = 1f;
        }
        square.boneWeights = weights;
        square.bindposes = new Matrix4x4[] { Matrix4x4.identity, Matrix4x4.identity };

        Transform still = new GameObject("Bone0").transform;
        Transform moved = new GameObject("Bone1").transform;
        GameObject holder = new GameObject("Skinned", typeof(SkinnedMeshRenderer));
        SkinnedMeshRenderer skin = holder.GetComponent<SkinnedMeshRenderer>();
        skin.sharedMesh = square;
        skin.bones = new Transform[] { still, moved };
        skin.sharedMaterial = Colour(new Color(0f, 1f, 1f, 1f));
        moved.position = new Vector3(150f, 90f, 0f);
    }

    Material Colour(Color colour)
    {
        Material material = new Material(Shader.Find("RenderChecks/Color"));
        material.color = colour;
        return material;
    }

    static Mesh Square(Vector2 low, Vector2 high, Color32 colour)
    {
        Mesh mesh = new Mesh();
        mesh.vertices = new Vector3[] {
            new Vector3(low.x, low.y, 0f), new Vector3(high.x, low.y, 0f),
            new Vector3(low.x, high.y, 0f), new Vector3(high.x, high.y, 0f),
        };
        mesh.triangles = new int[] { 0, 2, 1, 1, 2, 3 };
        mesh.colors32 = new Color32[] { colour, colour, colour, colour };
        return mesh;
    }

    static void Show(string name, Mesh mesh, Material material)
    {
        GameObject holder = new GameObject(name, typeof(MeshFilter));
        holder.AddComponent("MeshRenderer");
        holder.GetComponent<MeshFilter>().sharedMesh = mesh;
        holder.renderer.sharedMaterial = material;
    }
}
