using OrrexEngine;

// The start scene's opening. For now only the flag that lets the progress
// store save: the opening sets it once the game scene is there.
public class IntroDirector : MonoBehaviour
{
    public bool saveEnabled;
}
