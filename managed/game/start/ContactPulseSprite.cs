using System.Collections;
using OrrexEngine;
using OrrexSpriteKit;
using OrrexTweens;

// A trigger on the title that the crossing mover passes through: it
// measures the mover's speed over half a second and plays a pulse on its
// sprite, growing from a collapsed size to full and back while the alpha
// rises and falls, faster for a faster mover. It can also rock its object.
public class ContactPulseSprite : MonoBehaviour
{
    public KitSprite sprite;
    public CrossingMover mover;
    public TweenHandle rockHandle;
    // Set: the pulse only fades, the sprite keeps its size.
    public bool fixedSize;
    // Scales the full size; the intro's outro tunes it.
    public float gain = 1f;
    public float peakAlpha = 0.5f;
    public Color clearColour;
    public Vector3 restAngles;
    // Degrees and seconds.
    public Vector2 rockAngleRange = new Vector2(10f, 15f);
    public Vector2 rockTimeRange = new Vector2(0.5f, 1.5f);
    public float scaleY = 1f;
    public float scaleX = 1f;
    // [Units: world units] The kit shows a size as its scale of the sprite's own.
    public Vector3 fullSize;
    public Vector3 collapsedSize;
    public Vector3 zeroSize;
    public float depth = 1f;
    public float spriteHeight;
    public float spriteWidth;
    public float collapsedHeight;
    public float collapsedWidth;
    public float entryX;
    public float exitX;
    // Phase gained per tick, and the phase (0 to 1) of the running pulse.
    public float step;
    public float phase;

    const float MeasureTime = 0.5f;
    const float PulseTick = 0.1f;
    const float StepPerSpeed = 0.02f;

    void Start()
    {
        Begin();
    }

    public void Begin()
    {
        SetUp();
    }

    public void SetUp()
    {
        restAngles = transform.localEulerAngles;
        clearColour = new Color(1f, 1f, 1f, 0f);
        if (sprite != null)
        {
            spriteWidth = sprite.width;
            spriteHeight = sprite.height;
        }
        fullSize = new Vector3(spriteWidth, spriteHeight, depth);
        collapsedSize = new Vector3(collapsedWidth, collapsedHeight, depth);
        zeroSize = Vector3.zero;
        ResetSprite();
    }

    public void ResetSprite()
    {
        if (!fixedSize)
            ScaleTo(zeroSize);
        if (sprite != null)
            sprite.color = clearColour;
    }

    void OnTriggerEnter(Collider other)
    {
        OnTrigger(other);
    }

    public void OnTrigger(Collider other)
    {
        if (other == null || other.tag != GameNames.Tags.CrossingMover)
            return;
        CrossingMover entered = other.GetComponent<CrossingMover>();
        if (entered == null)
        {
            Debug.Log("ContactPulseSprite: " + other.name + " crossed " + name + " without a crossing mover");
            return;
        }
        mover = entered;
        if (!mover.soundOn)
            return;
        scaleY = mover.pulseScaleY;
        scaleX = mover.pulseScaleX;
        phase = 0f;
        entryX = other.transform.localPosition.x;
        StartCoroutine(Measure());
    }

    IEnumerator Measure()
    {
        yield return new WaitForSeconds(MeasureTime);
        exitX = mover.transform.localPosition.x;
        StartPulse(Mathf.Abs(entryX - exitX) / MeasureTime);
    }

    public void StartPulse(float speed)
    {
        step = speed * StepPerSpeed;
        StartCoroutine(Pulse());
    }

    IEnumerator Pulse()
    {
        yield return new WaitForSeconds(PulseTick);
        if (phase < 1f)
        {
            phase += step;
            ApplyPulse(phase);
            StartCoroutine(Pulse());
        }
    }

    public void ApplyPulse(float at)
    {
        float k = at < 0.5f ? Mathf.Lerp(0f, 1f, 2f * at) : Mathf.Lerp(0f, 1f, 1f - (at - 0.5f) * 2f);
        if (!fixedSize)
            ScaleTo(new Vector3(collapsedWidth + (spriteWidth * scaleX * gain - collapsedWidth) * k,
                                collapsedHeight + (spriteHeight * scaleY * gain - collapsedHeight) * k, depth));
        if (sprite != null)
            sprite.color = new Color(1f, 1f, 1f, peakAlpha * k);
    }

    public void StartRocking()
    {
        float angle = Random.Range(rockAngleRange.x, rockAngleRange.y);
        float time = Random.Range(rockTimeRange.x, rockTimeRange.y);
        rockHandle = Tween.Rotate(gameObject, TweenMode.By, new Vector3(0f, 0f, angle), Ease.Linear, -time);
        rockHandle.pingPong = true;
    }

    public void StopRocking()
    {
        if (rockHandle != null)
            rockHandle.Stop();
        rockHandle = null;
        transform.localEulerAngles = restAngles;
    }

    // A size in world units as the kit's scale of the sprite's own size.
    void ScaleTo(Vector3 size)
    {
        if (sprite == null)
            return;
        sprite.scale = new Vector3(spriteWidth > 0f ? size.x / spriteWidth : 0f,
                                   spriteHeight > 0f ? size.y / spriteHeight : 0f, size.z);
    }
}
