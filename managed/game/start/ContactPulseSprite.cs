using OrrexEngine;

// A pulse sprite of the title that the crossing mover sets off. For now
// only the speed the intro's outro tunes.
public class ContactPulseSprite : MonoBehaviour
{
    public float speed = 1.0f;
}
