using OrrexEngine;
using OrrexTweens;

// The critter's touch child: grabbing, dragging and flinging come with
// their own change. So far its flags and the two resets the critter calls.
public class CritterGrab : MonoBehaviour
{
    public bool holding;
    public bool grabbed;

    static readonly Vector3 RestPosition = new Vector3(0f, 0f, -6f);

    // Turns the child back upright over time seconds.
    public void ResetTilt(float time)
    {
        Tween.Rotate(gameObject, TweenMode.To, Vector3.zero, Ease.Linear, time);
    }

    public void Reset()
    {
        holding = false;
        grabbed = false;
        transform.localPosition = RestPosition;
    }
}
