using OrrexEngine;

// Stands in for the intro in the carousel check: saving is enabled from
// the start, so a switch flipped in the check reaches the progress file.
public class CarouselCheckGlue : MonoBehaviour
{
    public IntroDirector director;

    void Start()
    {
        director.saveEnabled = true;
    }
}
