namespace OrrexEngine
{
    // The mouse messages to the game objects under the pointer, once a frame
    // after the GUI events: entry 0 of each array is the hit on GUI elements,
    // entry 1 the hit on colliders.
    internal class MouseEventDispatcher
    {
        // Layer 2 is never hit by the pointer.
        const int kIgnoreRaycastMask = 1 << 2;

        static readonly MouseHit[] m_LastHit = { new MouseHit(), new MouseHit() };
        static readonly MouseHit[] m_MouseDownHit = { new MouseHit(), new MouseHit() };

        static void DispatchMouseEvents()
        {
            MouseHit[] currentHit = { new MouseHit(), new MouseHit() };
            Vector3 mousePosition = Input.mousePosition;
            // A GUI that used the mouse this frame keeps it from the objects.
            if (!GUIUtility.mouseUsed)
            {
                foreach (Camera camera in Camera.allCameras)
                {
                    if (!camera.pixelRect.Contains(mousePosition))
                        continue;
                    GUILayer layer = (GUILayer)camera.GetComponent(typeof(GUILayer));
                    if (layer != null)
                    {
                        GUIElement element = layer.HitTest(mousePosition);
                        if (element != null)
                        {
                            currentHit[0].target = element.gameObject;
                            currentHit[0].camera = camera;
                        }
                    }
                    RaycastHit hit;
                    if (camera.farClipPlane > 0f &&
                        Physics.Raycast(camera.ScreenPointToRay(mousePosition), out hit, camera.farClipPlane, camera.cullingMask & ~kIgnoreRaycastMask))
                    {
                        currentHit[1].target = hit.rigidbody != null ? hit.rigidbody.gameObject : hit.collider.gameObject;
                        currentHit[1].camera = camera;
                    }
                    else if (camera.clearFlags == CameraClearFlags.Skybox || camera.clearFlags == CameraClearFlags.SolidColor)
                    {
                        // A camera that clears hides what earlier cameras hit.
                        currentHit[1].target = null;
                        currentHit[1].camera = null;
                    }
                }
            }

            bool down = Input.GetMouseButtonDown(0);
            bool held = Input.GetMouseButton(0);
            for (int i = 0; i < 2; i++)
            {
                if (down)
                {
                    if (currentHit[i].isSet)
                    {
                        m_MouseDownHit[i] = currentHit[i];
                        m_MouseDownHit[i].SendMessage("OnMouseDown");
                    }
                }
                else if (held)
                {
                    if (m_MouseDownHit[i].isSet)
                        m_MouseDownHit[i].SendMessage("OnMouseDrag");
                }
                else
                {
                    if (m_MouseDownHit[i].isSet)
                    {
                        if (MouseHit.Compare(currentHit[i], m_MouseDownHit[i]))
                            m_MouseDownHit[i].SendMessage("OnMouseUpAsButton");
                        m_MouseDownHit[i].SendMessage("OnMouseUp");
                    }
                    m_MouseDownHit[i] = new MouseHit();
                }

                if (MouseHit.Compare(currentHit[i], m_LastHit[i]))
                {
                    if (currentHit[i].isSet)
                        currentHit[i].SendMessage("OnMouseOver");
                }
                else
                {
                    if (m_LastHit[i].isSet)
                        m_LastHit[i].SendMessage("OnMouseExit");
                    if (currentHit[i].isSet)
                    {
                        currentHit[i].SendMessage("OnMouseEnter");
                        currentHit[i].SendMessage("OnMouseOver");
                    }
                }
                m_LastHit[i] = currentHit[i];
            }
        }
    }
}
