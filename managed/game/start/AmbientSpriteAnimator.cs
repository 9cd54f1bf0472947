using System.Collections;
using OrrexEngine;
using OrrexSpriteKit;
using OrrexTweens;

// Keeps the title's five decorative sprites alive while the title shows:
// eleven endless loops that fade, scale and spin them with random
// durations. The title screen starts and stops it.
public class AmbientSpriteAnimator : MonoBehaviour
{
    public GameObject[] spriteObjects = new GameObject[5];
    public SpriteTweens spriteTweener;
    // Taken from the sprite objects at set-up.
    public KitSprite[] sprites = new KitSprite[5];
    public bool autoStart;
    public bool running;
    // Sprite 0's kit scale at set-up; every scale loop pulses about it.
    public Vector3 baseScale;

    // The spins are tweens, not coroutines of this behaviour: kept so that a
    // restart or a stop ends them too and only one set ever turns a sprite.
    TweenHandle[] spins = new TweenHandle[5];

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
        if (spriteObjects == null || spriteObjects.Length != 5)
        {
            Debug.LogError("AmbientSpriteAnimator: five sprite objects are needed, the loops skip the missing ones");
            GameObject[] given = spriteObjects ?? new GameObject[0];
            spriteObjects = new GameObject[5];
            System.Array.Copy(given, spriteObjects, Mathf.Min(given.Length, 5));
        }
        sprites = new KitSprite[5];
        for (int i = 0; i < 5; ++i)
            sprites[i] = spriteObjects[i] != null ? spriteObjects[i].GetComponent<KitSprite>() : null;
        baseScale = sprites[0] != null ? sprites[0].scale : Vector3.one;
        if (autoStart)
            StartAnimation();
    }

    public void StartAnimation()
    {
        running = true;
        StopAllCoroutines();
        StopSpins();
        StartCoroutine(FadeLoop(0, 1f, 5f, 0.55f, 0.1f));
        StartCoroutine(FadeLoop(2, 0.25f, 0.5f, 0.75f, 0.45f));
        StartCoroutine(SpinLoop(2, 90f));
        StartCoroutine(ScaleLoop(3, 0.25f, 0.5f, 0.2f, 0f));
        StartCoroutine(FadeLoop(3, 0.15f, 0.35f, 0.4f, 0f));
        StartCoroutine(SpinLoop(3, 50f));
        StartCoroutine(ScaleLoop(3, 0.15f, 0.5f, -0.5f, 0f));
        StartCoroutine(FadeLoop(1, 2f, 6f, 0.3f, 0f));
        StartCoroutine(SpinLoop(1, 30f));
        StartCoroutine(ScaleLoop(1, 5f, 15f, -0.15f, -0.05f));
        StartCoroutine(FadeLoop(4, 0.25f, 3f, 0.4f, 0.1f));
    }

    public void StopAnimation()
    {
        running = false;
        StopAllCoroutines();
        StopSpins();
    }

    void StopSpins()
    {
        for (int i = 0; i < spins.Length; ++i)
        {
            if (spins[i] != null)
                spins[i].Stop();
            spins[i] = null;
        }
    }

    IEnumerator FadeLoop(int index, float shortest, float longest, float a, float b)
    {
        if (!running)
            yield break;
        float t = Random.Range(shortest, longest);
        Fade(index, t, false, a, b);
        yield return new WaitForSeconds(t);
        if (!running)
            yield break;
        t = Random.Range(shortest, longest);
        Fade(index, t, true, a, b);
        yield return new WaitForSeconds(t);
        if (running)
            StartCoroutine(FadeLoop(index, shortest, longest, a, b));
    }

    IEnumerator ScaleLoop(int index, float shortest, float longest, float p, float q)
    {
        Vector3 target = baseScale + new Vector3(p + q, p + q, q);
        if (!running)
            yield break;
        float t = Random.Range(shortest, longest);
        Scale(index, target, t);
        yield return new WaitForSeconds(t);
        if (!running)
            yield break;
        t = Random.Range(shortest, longest);
        Scale(index, baseScale, t);
        yield return new WaitForSeconds(t);
        if (running)
            StartCoroutine(ScaleLoop(index, shortest, longest, p, q));
    }

    IEnumerator SpinLoop(int index, float period)
    {
        if (!running)
            yield break;
        GameObject target = spriteObjects[index];
        if (target != null)
            spins[index] = Tween.Rotate(target, TweenMode.By, new Vector3(0f, 0f, -360f), Ease.Linear, period);
        yield return new WaitForSeconds(period);
        if (running)
            StartCoroutine(SpinLoop(index, period));
    }

    void Fade(int index, float t, bool reverse, float a, float b)
    {
        if (spriteTweener != null && sprites[index] != null)
            spriteTweener.FadeSprite(sprites[index], t, reverse, 0f, a, b);
    }

    void Scale(int index, Vector3 target, float t)
    {
        if (spriteTweener != null && sprites[index] != null)
            spriteTweener.ScaleSprite(sprites[index], target, t, true, 0f, 0, 1f);
    }
}
