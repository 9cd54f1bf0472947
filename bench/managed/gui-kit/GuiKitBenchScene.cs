using System.Collections.Generic;
using OrrexEngine;
using OrrexGuiKit;

// The scenes of the GUI kit benchmark over the GuiKitChecks bundle, its own
// controls removed: 100 box colliders in a 10 x 10 grid filling the screen,
// either each with a kit control whose delegate counts its records, or
// with one behaviour that casts a ray through every touch itself.
namespace OrrexGuiKitBench
{
    public class BareRaycaster : MonoBehaviour
    {
        public static int hits;
        private Camera m_View;

        void Start()
        {
            m_View = Camera.main;
        }

        // The ray of each touch of the frame, as a script without the kit
        // would cast it.
        void Update()
        {
            int count = Input.touchCount;
            for (int i = 0; i < count; ++i)
            {
                Vector2 point = Input.GetTouch(i).position;
                RaycastHit hit;
                if (Physics.Raycast(m_View.ScreenPointToRay(new Vector3(point.x, point.y, 0f)), out hit,
                                    m_View.farClipPlane, m_View.cullingMask))
                    ++hits;
            }
        }
    }

    public static class GuiKitBenchScene
    {
        private static readonly string[] CheckObjects = { "InputLog", "ButtonA", "ButtonB", "ButtonC", "FullScreen" };
        private static readonly List<GameObject> s_Made = new List<GameObject>();
        private static int s_Records;

        // A grid of columns x rows cells, each collider 2 units smaller than
        // its cell so that a move to the next cell leaves the control.
        public static void Make(int columns, int rows, bool kit)
        {
            foreach (string name in CheckObjects)
            {
                GameObject found = GameObject.Find(name);
                if (found != null)
                    Object.DestroyImmediate(found);
            }
            foreach (GameObject made in s_Made)
                Object.DestroyImmediate(made);
            s_Made.Clear();
            float width = 320f / columns;
            float height = 480f / rows;
            GuiInputHandler count = input => ++s_Records;
            for (int row = 0; row < rows; ++row)
            {
                for (int column = 0; column < columns; ++column)
                {
                    GameObject cell = new GameObject("Cell");
                    cell.transform.localPosition = new Vector3(-160f + width * (column + 0.5f),
                                                               -240f + height * (row + 0.5f), -9f);
                    cell.AddComponent<BoxCollider>().size = new Vector3(width - 2f, height - 2f, 1f);
                    if (kit)
                        cell.AddComponent<GuiControl>().AddInputDelegate(count);
                    s_Made.Add(cell);
                }
            }
            if (!kit)
            {
                GameObject raycaster = new GameObject("BareRaycaster");
                raycaster.AddComponent<BareRaycaster>();
                s_Made.Add(raycaster);
            }
        }

        public static int Records()
        {
            return s_Records;
        }

        public static int Hits()
        {
            return BareRaycaster.hits;
        }
    }
}
