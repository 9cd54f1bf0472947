using OrrexEngine;

// Lays the placed photos (or their stands) out in the garden, two to a
// row, so that each shows whole: every item is placed at the same spot,
// and a second photo would hide the first.
public class GardenRow : MonoBehaviour
{
    // [Units: world units] Between the centres of two places across and
    // of two rows down.
    public float across = 150f;
    public float down = 125f;
    // [Units: world units] The first row's height in the parent.
    public float rowStart;
    int m_Laid = -1;

    void LateUpdate()
    {
        int count = transform.childCount;
        if (count == m_Laid)
            return;
        m_Laid = count;
        for (int i = 0; i < count; ++i)
        {
            Transform place = transform.GetChild(i);
            Vector3 at = place.localPosition;
            at.x = count == 1 ? 0f : (i % 2 - 0.5f) * across;
            at.y = rowStart - (i / 2) * down;
            place.localPosition = at;
        }
    }
}
