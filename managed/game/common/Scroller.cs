using OrrexEngine;
using OrrexTweens;

// Moves a decoration along x from startX to endX, again and again, at a
// speed drawn once at start.
public class Scroller : MonoBehaviour
{
    public float startX;
    public float endX;
    public float speedMin;
    public float speedMax;

    public Vector3 startPosition;
    public Vector3 endPosition;
    // [Units: world units a second]
    public float speed;
    public bool running;
    public TweenHandle moveHandle;

    void Start()
    {
        Vector3 at = transform.localPosition;
        startPosition = new Vector3(startX, at.y, at.z);
        endPosition = new Vector3(endX, at.y, at.z);
        speed = DrawSpeed();
        running = true;
        Move();
    }

    // In hundredths between the settings, the upper one excluded. The
    // bounds are the single-precision settings times 100 cut toward zero,
    // so 0.52 gives 51.
    public float DrawSpeed()
    {
        if (speedMin == speedMax)
            return speedMax;
        return Random.Range((int)((double)speedMin * 100.0), (int)((double)speedMax * 100.0)) / 100f;
    }

    void Move()
    {
        float duration = Mathf.Abs(transform.localPosition.x - endX) / speed;
        moveHandle = Tween.Move(gameObject, TweenMode.To, endPosition, Ease.Linear, duration, 0f, null, OnArrived);
    }

    void OnArrived()
    {
        transform.localPosition = startPosition;
        Move();
    }

    public void Stop()
    {
        if (moveHandle != null)
            moveHandle.Stop();
    }
}
