using OrrexEngine;

// Draws from script on its camera: a cyan quad queued every frame for this
// camera only, and a yellow immediate-mode quad over its viewport after it
// renders. At start it logs its frustum tests.
public class DrawCheck : MonoBehaviour
{
    Mesh quad;
    Material cyan;
    Material vertexColour;
    Camera plain;

    void Start()
    {
        plain = GetComponent<Camera>();
        quad = new Mesh();
        quad.vertices = new Vector3[] {
            new Vector3(-20f, -20f, 0f), new Vector3(20f, -20f, 0f), new Vector3(-20f, 20f, 0f), new Vector3(20f, 20f, 0f)
        };
        quad.triangles = new int[] { 0, 2, 1, 1, 2, 3 };
        cyan = new Material(Shader.Find("RenderChecks/Color"));
        cyan.SetColor("_Color", new Color(0f, 1f, 1f, 1f));
        vertexColour = new Material(Shader.Find("RenderChecks/VertexColor"));

        Plane[] planes = GeometryUtility.CalculateFrustumPlanes(plain);
        Bounds white = GameObject.Find("White").GetComponent<Renderer>().bounds;
        bool quadSeen = GeometryUtility.TestPlanesAABB(planes, white);
        bool behindSeen = GeometryUtility.TestPlanesAABB(planes, new Bounds(new Vector3(0f, 0f, -50f), Vector3.one));
        Debug.Log("DrawCheck: planes " + planes.Length + ", quad seen " + quadSeen + ", box behind seen " + behindSeen);
    }

    void Update()
    {
        Graphics.DrawMesh(quad, new Vector3(0f, 100f, 0f), Quaternion.identity, cyan, 0, plain);
    }

    void OnPostRender()
    {
        vertexColour.SetPass(0);
        GL.PushMatrix();
        GL.LoadOrtho();
        GL.Begin(GL.QUADS);
        GL.Color(new Color(1f, 1f, 0f, 1f));
        GL.Vertex3(0.8f, 0.05f, 0f);
        GL.Vertex3(0.95f, 0.05f, 0f);
        GL.Vertex3(0.95f, 0.2f, 0f);
        GL.Vertex3(0.8f, 0.2f, 0f);
        GL.End();
        GL.PopMatrix();
    }
}
