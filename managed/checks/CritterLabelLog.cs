using OrrexEngine;

// Logs each new activity label of a critter with where it and the middle
// of its touch box are on the screen, so a run of the player can be
// checked against its log and touches aimed at it.
public class CritterLabelLog : MonoBehaviour
{
    public CritterController critter;
    public Camera view;

    string m_Last = "";

    void LateUpdate()
    {
        if (critter == null || critter.stateLabel == m_Last)
            return;
        m_Last = critter.stateLabel;
        Collider touch = critter.reactor != null ? critter.reactor.collider : null;
        Vector3 box = touch != null ? touch.bounds.center : critter.transform.position;
        // Points from the top left, as the input files give touches.
        Debug.Log("CritterLabelLog: " + m_Last + " at " + Point(critter.transform.position) + " touch " + Point(box) +
                  " frame " + Time.frameCount);
    }

    string Point(Vector3 world)
    {
        Vector3 p = view != null ? view.WorldToScreenPoint(world) : Vector3.zero;
        return Mathf.RoundToInt(p.x) + " " + Mathf.RoundToInt(Screen.height - p.y);
    }
}
