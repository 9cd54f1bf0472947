using OrrexEngine;

// The play area's touch surface: its collider takes the touches once the
// critters are in. So far only the armed flag the play manager clears and
// the critters read.
public class TouchArea : MonoBehaviour
{
    public bool armed;
}
