using System.Collections.Generic;
using OrrexEngine;
using OrrexGuiKit;

// The scenes of the GUI kit benchmark over the GuiKitChecks bundle, its own
// objects removed: 100 box colliders in a 10 x 10 grid filling the screen,
// either each with a kit control whose delegate counts its records, or
// with one behaviour that casts a ray through every touch itself; and 200
// list entries (box collider and mesh renderer), either items of a kit scroll list
// that a drag scrolls, or moved by one behaviour the same way.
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

    // Moves the entries as the drag scrolls the list: by the offset of the
    // frame's finger from where it began, up and down in steps of 10.
    public class BareMover : MonoBehaviour
    {
        public Transform[] moved;
        public int firstFrame;

        void Update()
        {
            float offset = GuiKitBenchScene.DragOffset(Time.frameCount - firstFrame);
            for (int i = 0; i < moved.Length; ++i)
            {
                Transform entry = moved[i];
                Vector3 at = entry.localPosition;
                at.y = -(GuiKitBenchScene.EntryLength * (i + 0.5f) - offset);
                entry.localPosition = at;
            }
        }
    }

    public static class GuiKitBenchScene
    {
        public const float EntryLength = 24f;
        private static readonly string[] CheckObjects = { "InputLog", "ButtonA", "ButtonB", "ButtonC", "FullScreen",
                                                          "ItemList", "PanelRow", "Slider" };
        private static readonly List<GameObject> s_Made = new List<GameObject>();
        private static int s_Records;

        // A grid of columns x rows cells, each collider 2 units smaller than
        // its cell so that a move to the next cell leaves the control.
        public static void Make(int columns, int rows, bool kit)
        {
            Clear();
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

        // The list's finger path, in screen pixels from the top: began at
        // 468, then up 10 a frame to 8 and back down, over and over. This
        // is the list's offset after that many moves.
        public static float DragOffset(int moves)
        {
            int phase = moves % 92;
            return 10f * (phase <= 46 ? phase : 92 - phase);
        }

        // A list at the top of the screen, its viewport the screen's height,
        // holding count entries, or the same entries under a plain object
        // with the mover. The kit list counts its records.
        public static void MakeList(int count, bool kit, int firstFrame)
        {
            Clear();
            GameObject root = new GameObject(kit ? "BenchList" : "BenchEntries");
            root.transform.localPosition = new Vector3(0f, 240f, -5f);
            s_Made.Add(root);
            GuiScrollList list = null;
            if (kit)
            {
                BoxCollider gate = root.AddComponent<BoxCollider>();
                gate.size = new Vector3(320f, 480f, 1f);
                gate.center = new Vector3(0f, -240f, 0f);
                list = root.AddComponent<GuiScrollList>();
                list.viewLength = 480f;
                list.AddInputDelegate(input => ++s_ListRecords);
            }
            Transform[] moved = new Transform[count];
            for (int i = 0; i < count; ++i)
            {
                // A cube: a box collider and a mesh renderer.
                GameObject entry = GameObject.CreatePrimitive(PrimitiveType.Cube);
                entry.name = "Entry";
                entry.transform.parent = root.transform;
                entry.transform.localPosition = new Vector3(0f, -EntryLength * (i + 0.5f), -1f);
                entry.GetComponent<BoxCollider>().size = new Vector3(300f, EntryLength - 2f, 1f);
                moved[i] = entry.transform;
                // The same objects either way: the baseline's items are in no list.
                entry.AddComponent<GuiControl>();
                GuiListItem item = entry.AddComponent<GuiListItem>();
                item.length = EntryLength;
                if (kit)
                    list.InsertItem(item, -1);
            }
            if (!kit)
            {
                BareMover mover = root.AddComponent<BareMover>();
                mover.moved = moved;
                mover.firstFrame = firstFrame;
            }
        }

        public static bool ListMade()
        {
            return GameObject.Find("BenchList") != null;
        }

        public static int ListRecords()
        {
            return s_ListRecords;
        }

        public static float ListPosition()
        {
            GameObject found = GameObject.Find("BenchList");
            return found != null ? found.GetComponent<GuiScrollList>().scrollPosition : -1f;
        }

        private static int s_ListRecords;

        private static void Clear()
        {
            foreach (string name in CheckObjects)
            {
                GameObject found = GameObject.Find(name);
                if (found != null)
                    Object.DestroyImmediate(found);
            }
            foreach (GameObject made in s_Made)
            {
                if (made != null)
                    Object.DestroyImmediate(made);
            }
            s_Made.Clear();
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
