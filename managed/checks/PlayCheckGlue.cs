using OrrexEngine;

// Stands in for the title screen in the play check: at beginAt seconds
// (never when beginAt is negative) it starts a game, as the title's start
// routine would, and logs each time the play manager hands back to the
// title.
public class PlayCheckGlue : MonoBehaviour
{
    public PlayManager manager;
    public TitleScreen title;
    public float beginAt = 1f;
    // A normal game, as after the first run, rather than the first-run one.
    public bool afterFirstRun = true;

    bool m_Begun;
    int m_Returns;

    void Update()
    {
        if (title != null && title.returns != m_Returns)
        {
            m_Returns = title.returns;
            Debug.Log("PlayCheckGlue: the title is back (" + m_Returns + ")");
        }
        if (m_Begun || beginAt < 0f || Time.time < beginAt)
            return;
        m_Begun = true;
        Debug.Log("PlayCheckGlue: starting a game");
        if (afterFirstRun && manager.progress != null)
            manager.progress.firstRun = false;
        manager.Begin();
    }
}
