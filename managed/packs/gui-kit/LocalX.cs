using OrrexEngine;

namespace OrrexGuiKit
{
    // The local x the panel row and the slider move their objects along.
    internal static class LocalX
    {
        // Nothing for a missing or destroyed object; y and z are kept.
        internal static void Set(GameObject moved, float x)
        {
            if (moved == null)
                return;
            Transform placed = moved.transform;
            Vector3 at = placed.localPosition;
            at.x = x;
            placed.localPosition = at;
        }
    }
}
