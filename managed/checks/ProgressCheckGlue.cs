using OrrexEngine;

// Stands in for the intro in the progress check: at enableAt seconds it
// enables saving and, when sound is on, turns it off and asks for a save,
// as the options would. A second run, with sound already off, asks nothing.
public class ProgressCheckGlue : MonoBehaviour
{
    public IntroDirector director;
    public ProgressStore store;
    public float enableAt = 1f;

    bool m_Done;

    void Update()
    {
        if (m_Done || Time.time < enableAt)
            return;
        m_Done = true;
        director.saveEnabled = true;
        Debug.Log("ProgressCheckGlue: saving enabled");
        if (store.soundOn)
        {
            store.soundOn = false;
            store.RequestSave();
        }
    }
}
