using OrrexEngine;

// The mouse messages' scene and the direct calls they are timed against
// (MouseEventsBench.cpp): 4 cameras with a GUI layer each over 100 GUI
// elements, and 100 box colliders, the pointer over one of each.
namespace OrrexBench
{
    public static class MouseEventsScene
    {
        public static void Build()
        {
            for (int i = 0; i < 4; i++)
            {
                GameObject eye = new GameObject("Eye", typeof(Camera), typeof(GUILayer));
                eye.transform.position = new Vector3(0f, 0f, -10f);
                Camera camera = eye.GetComponent<Camera>();
                camera.depth = i;
                // Later cameras keep the earlier cameras' physics hits.
                camera.clearFlags = CameraClearFlags.Depth;
            }
            for (int i = 0; i < 100; i++)
            {
                GameObject picture = new GameObject("Picture", typeof(GUITexture));
                picture.transform.position = new Vector3((i % 10) / 10f, (i / 10) / 10f, i);
                picture.transform.localScale = Vector3.zero;
                picture.GetComponent<GUITexture>().pixelInset = new Rect(-10f, -10f, 20f, 20f);
                GameObject box = new GameObject("Box", typeof(BoxCollider));
                box.transform.position = new Vector3((i % 10) - 5f, (i / 10) - 5f, 5f + i);
                box.transform.localScale = new Vector3(0.5f, 0.5f, 0.5f);
            }
        }

        // What the dispatcher asks of every camera, called directly.
        public static int DirectCalls()
        {
            int hits = 0;
            Vector3 mousePosition = Input.mousePosition;
            foreach (Camera camera in Camera.allCameras)
            {
                if (!camera.pixelRect.Contains(mousePosition))
                    continue;
                GUILayer layer = (GUILayer)camera.GetComponent(typeof(GUILayer));
                if (layer != null && layer.HitTest(mousePosition) != null)
                    hits++;
                RaycastHit hit;
                if (camera.farClipPlane > 0f &&
                    Physics.Raycast(camera.ScreenPointToRay(mousePosition), out hit, camera.farClipPlane, camera.cullingMask & ~4))
                    hits++;
            }
            return hits;
        }
    }
}
