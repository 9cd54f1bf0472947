using OrrexEngine;
using OrrexSpriteKit;

// The scenes of the sprite kit benchmark: N clones of the SpriteChecks
// level's creature sprite on a grid, coloured every frame by one behaviour.
namespace OrrexSpriteKitBench
{
    public enum Colouring
    {
        // Mesh.colors written directly, four vertices of a changing colour.
        MeshColors = 0,
        // KitSprite.color set to the colour each sprite already has.
        OwnColour = 1,
        // KitSprite.color set to a changing colour.
        ChangingColour = 2,
    }

    public class SpriteColourer : MonoBehaviour
    {
        private KitSprite[] m_Sprites;
        private Mesh[] m_Meshes;
        private Colouring m_Colouring;
        private readonly Color[] m_Colors = new Color[4];

        public void Colour(KitSprite[] sprites, Colouring colouring)
        {
            m_Sprites = sprites;
            m_Colouring = colouring;
            m_Meshes = new Mesh[sprites.Length];
            for (int i = 0; i < sprites.Length; ++i)
                m_Meshes[i] = sprites[i].GetComponent<MeshFilter>().sharedMesh;
        }

        void Update()
        {
            // Another colour every frame: the alpha steps through 0.5 to 1.
            Color colour = new Color(1f, 1f, 1f, 0.5f + 0.5f * (Time.frameCount % 64) / 63f);
            switch (m_Colouring)
            {
            case Colouring.MeshColors:
                for (int v = 0; v < 4; ++v)
                    m_Colors[v] = colour;
                foreach (Mesh mesh in m_Meshes)
                    mesh.colors = m_Colors;
                break;
            case Colouring.OwnColour:
                foreach (KitSprite sprite in m_Sprites)
                    sprite.color = sprite.color;
                break;
            default:
                foreach (KitSprite sprite in m_Sprites)
                    sprite.color = colour;
                break;
            }
        }
    }

    public static class SpriteKitBenchScene
    {
        private static GameObject[] s_Objects = new GameObject[0];
        private static GameObject s_Colourer;

        // count clones coloured the given way; false without the template.
        public static bool Make(int count, int colouring)
        {
            Clear();
            GameObject template = GameObject.Find("creature");
            if (template == null)
                return false;
            s_Objects = new GameObject[count];
            KitSprite[] sprites = new KitSprite[count];
            for (int i = 0; i < count; ++i)
            {
                Vector3 at = new Vector3(-150f + 10f * (i % 32), -220f + 14f * (i / 32), 0f);
                s_Objects[i] = (GameObject)Object.Instantiate(template, at, Quaternion.identity);
                sprites[i] = s_Objects[i].GetComponent<KitSprite>();
                if (sprites[i] == null)
                    return false;
            }
            s_Colourer = new GameObject("SpriteColourer");
            s_Colourer.AddComponent<SpriteColourer>().Colour(sprites, (Colouring)colouring);
            return true;
        }

        // The rewrites of the sprites' meshes so far, summed.
        public static int Rebuilds()
        {
            int total = 0;
            foreach (GameObject made in s_Objects)
                total += made.GetComponent<KitSprite>().rebuildCount;
            return total;
        }

        public static void Clear()
        {
            foreach (GameObject made in s_Objects)
                Object.DestroyImmediate(made);
            if (s_Colourer != null)
                Object.DestroyImmediate(s_Colourer);
            s_Objects = new GameObject[0];
            s_Colourer = null;
        }
    }
}
