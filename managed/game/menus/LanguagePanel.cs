using OrrexEngine;

// The title's language panel. So far the open flag of its second place and
// the two entries the choice menu calls; the slide and the language choice
// come with the panel's own change.
public class LanguagePanel : MonoBehaviour
{
    public bool openB;

    public void OpenB()
    {
        openB = true;
    }

    public void CloseB()
    {
        openB = false;
    }
}
