using OrrexEngine;

// Logs each new activity label of a critter with where it is on the
// screen, so a run of the player can be checked against its log.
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
        Vector3 p = view != null ? view.WorldToScreenPoint(critter.transform.position) : Vector3.zero;
        // Points from the top left, as the input files give touches.
        Debug.Log("CritterLabelLog: " + m_Last + " at " + Mathf.RoundToInt(p.x) + " " + Mathf.RoundToInt(Screen.height - p.y) +
                  " frame " + Time.frameCount);
    }
}
