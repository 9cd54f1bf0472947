using System.Collections;
using OrrexEngine;
using OrrexTweens;

// Moves its object back and forth along x across the title at random
// speeds, with pauses between crossings, and plays a sound whose pitch
// rises with the speed. The title screen stops and resets it; the contact
// pulse sprites read its pulse scales.
public class CrossingMover : MonoBehaviour
{
    public AudioSource audioSource;
    public BoxCollider boxCollider;
    public TweenHandle moveHandle;
    public bool soundOn = true;
    // Hides the component's object flag: the cycle runs while this is set.
    public new bool active = true;
    // Fraction of a crossing at which the sound starts.
    public float soundPoint = 0.35f;
    public float lowPitch = 0.6f;
    public float highPitch = 1.3f;
    public float pulseWidth;
    public float pulseScaleY = 1f;
    public float pulseScaleX = 1f;
    public float widthMargin = 0.25f;
    public float crossingDistance = 4f;
    // Seconds.
    public float shortestCrossing = 2f;
    public float longestCrossing = 5f;
    public float crossingTime = 6f;
    public float shortestPause = 5f;
    public float longestPause = 16f;
    public Vector3 startPosition;
    public Vector3 endPosition;
    public Vector3 homePosition;

    const float FirstCrossingWait = 3f;

    void Start()
    {
        Begin();
    }

    public void Begin()
    {
        // Any other collider kind is a configuration fault: an invalid cast.
        boxCollider = (BoxCollider)collider;
        startPosition = transform.localPosition;
        endPosition = startPosition + new Vector3(crossingDistance, 0f, 0f);
        pulseWidth = boxCollider.size.x - widthMargin;
        homePosition = transform.localPosition;
        StartCoroutine(FirstCrossing());
    }

    IEnumerator FirstCrossing()
    {
        yield return new WaitForSeconds(FirstCrossingWait);
        CrossBy(new Vector3(crossingDistance, 0f, 0f));
    }

    public void CrossBy(Vector3 offset)
    {
        if (!active)
            return;
        moveHandle = Tween.Move(gameObject, TweenMode.By, offset, Ease.Linear, crossingTime);
        StartCoroutine(Crossing(crossingTime));
    }

    // The pitch falls linearly from high at the shortest crossing to low at
    // shortest + longest seconds and beyond.
    public float PitchFor(float time)
    {
        float f = Mathf.Clamp01((time - shortestCrossing) / longestCrossing);
        return lowPitch + (highPitch - lowPitch) * (1f - f);
    }

    IEnumerator Crossing(float time)
    {
        yield return new WaitForSeconds(time * soundPoint);
        if (!active || !soundOn)
            yield break;
        float pitch = PitchFor(time);
        if (time != 0f && active && audioSource != null)
        {
            audioSource.pitch = pitch;
            audioSource.Play();
        }
        yield return new WaitForSeconds(time * (1f - soundPoint));
        if (!active)
            yield break;
        crossingTime = Random.Range(shortestCrossing, longestCrossing);
        float pause = Random.Range(shortestPause, longestPause);
        yield return new WaitForSeconds(pause);
        if (Random.Range(0, 2) == 0)
        {
            transform.localPosition = endPosition;
            CrossBy(new Vector3(-crossingDistance, 0f, 0f));
        }
        else
        {
            transform.localPosition = startPosition;
            CrossBy(new Vector3(crossingDistance, 0f, 0f));
        }
    }

    public void ResetCrossing()
    {
        if (active)
            return;
        StopAllCoroutines();
        StopMove();
        active = true;
        transform.localPosition = homePosition;
        StartCoroutine(Crossing(0f));
    }

    public void StopCrossing()
    {
        active = false;
        StopMove();
        StopAllCoroutines();
    }

    void StopMove()
    {
        if (moveHandle != null)
            moveHandle.Stop();
        moveHandle = null;
    }
}
