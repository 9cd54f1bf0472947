using System.Collections;
using OrrexEngine;
using OrrexSpriteKit;

// Fades and scales the 2D sprite kit's sprites and text meshes over time,
// each after an optional delay, as coroutines of this behaviour. Curve
// kinds of Interp: 0 linear, 1 power in, 2 power out, 3 power in-out, 4
// elastic out; strength picks the power (below 2 quadratic, below 5 cubic,
// below 8 quartic, else quintic) or the elastic amplitude.
public class SpriteTweens : MonoBehaviour
{
    const float MaxStrength = 10f;

    // From white at alphaFrom to white at alphaTo (the other way round when
    // reverse), in duration seconds.
    public void FadeSprite(KitSprite sprite, float duration, bool reverse, float delay, float alphaFrom, float alphaTo)
    {
        Color a = new Color(1f, 1f, 1f, alphaFrom);
        Color b = new Color(1f, 1f, 1f, alphaTo);
        StartCoroutine(SpriteFade(sprite, duration, delay, reverse ? b : a, reverse ? a : b));
    }

    // From the text's colour now to that colour at alpha 0 (or back).
    public void FadeText(KitTextMesh text, float duration, bool reverse, float delay)
    {
        Color a = text.color;
        Color b = new Color(a.r, a.g, a.b, 0f);
        StartCoroutine(TextFade(text, duration, delay, reverse ? b : a, reverse ? a : b));
    }

    // To scale (absolute) or by it, along curve kind with strength.
    public void ScaleSprite(KitSprite sprite, Vector3 scale, float duration, bool absolute, float delay, int kind,
                            float strength)
    {
        strength = CheckStrength(strength);
        Vector3 start = sprite.scale;
        StartCoroutine(SpriteScale(sprite, start, absolute ? scale : start + scale, duration, delay, kind, strength));
    }

    public void ScaleText(KitTextMesh text, Vector3 scale, float duration, bool absolute, float delay, int kind,
                          float strength)
    {
        strength = CheckStrength(strength);
        Vector3 start = text.scale;
        StartCoroutine(TextScale(text, start, absolute ? scale : start + scale, duration, delay, kind, strength));
    }

    static float CheckStrength(float strength)
    {
        if (strength < 0f)
            Debug.Log("SpriteTweens: a strength below 0 (" + strength + ")");
        if (strength > MaxStrength)
        {
            Debug.Log("SpriteTweens: a strength above 10 (" + strength + "), 10 used");
            strength = MaxStrength;
        }
        return strength;
    }

    // The value from from to to at elapsed of duration along curve kind.
    public float Interp(float from, float to, float elapsed, float duration, int kind, float strength)
    {
        if (strength < 1f)
            Debug.Log("SpriteTweens: a strength below 1 (" + strength + ")");
        if (kind < 0 || kind > 4)
        {
            Debug.Log("SpriteTweens: no curve kind " + kind + ", linear used");
            kind = 0;
        }
        if (kind == 0)
            return Mathf.Lerp(from, to, elapsed / duration);
        float c = to - from;
        float p = elapsed / duration;
        if (kind == 1)
            return c * Mathf.Pow(p, Power(strength)) + from;
        if (kind == 4)
            return Easing.ElasticOut(elapsed, from, c, duration, ScriptMath.RemapClamped(strength, 0f, 10f, 1f, 50f), 0.3f);
        switch (Power(strength))
        {
            case 2:
                return kind == 2 ? Easing.QuadOut(elapsed, from, c, duration) : Easing.QuadInOut(elapsed, from, c, duration);
            case 3:
                return kind == 2 ? Easing.CubicOut(elapsed, from, c, duration) : Easing.CubicInOut(elapsed, from, c, duration);
            case 4:
                return kind == 2 ? Easing.QuartOut(elapsed, from, c, duration) : Easing.QuartInOut(elapsed, from, c, duration);
            default:
                return kind == 2 ? Easing.QuintOut(elapsed, from, c, duration) : Easing.QuintInOut(elapsed, from, c, duration);
        }
    }

    static int Power(float strength)
    {
        if (strength < 2f)
            return 2;
        if (strength < 5f)
            return 3;
        if (strength < 8f)
            return 4;
        return 5;
    }

    IEnumerator SpriteFade(KitSprite sprite, float duration, float delay, Color from, Color to)
    {
        if (delay > 0f)
            yield return new WaitForSeconds(delay);
        // A fade of no length shows its end colour at once.
        if (duration <= 0f)
        {
            sprite.color = to;
            yield break;
        }
        float remaining = duration;
        while (remaining >= 0f)
        {
            float k = remaining / duration;
            remaining -= Time.deltaTime;
            sprite.color = Color.Lerp(from, to, 1f - k);
            yield return null;
        }
        sprite.color = to;
    }

    IEnumerator TextFade(KitTextMesh text, float duration, float delay, Color from, Color to)
    {
        if (delay > 0f)
            yield return new WaitForSeconds(delay);
        if (duration <= 0f)
        {
            text.color = to;
            text.Commit();
            yield break;
        }
        float remaining = duration;
        while (remaining >= 0f)
        {
            float k = remaining / duration;
            remaining -= Time.deltaTime;
            text.color = Color.Lerp(from, to, 1f - k);
            text.Commit();
            yield return null;
        }
        text.color = to;
        text.Commit();
    }

    IEnumerator SpriteScale(KitSprite sprite, Vector3 start, Vector3 target, float duration, float delay, int kind,
                            float strength)
    {
        if (delay > 0f)
            yield return new WaitForSeconds(delay);
        float elapsed = 0f;
        while (elapsed < duration)
        {
            elapsed += Time.deltaTime;
            sprite.scale = new Vector3(Interp(start.x, target.x, elapsed, duration, kind, strength),
                                       Interp(start.y, target.y, elapsed, duration, kind, strength),
                                       Interp(start.z, target.z, elapsed, duration, kind, strength));
            yield return null;
        }
        sprite.scale = target;
    }

    // Unlike the sprite's, ends on its last step, which may pass the target.
    IEnumerator TextScale(KitTextMesh text, Vector3 start, Vector3 target, float duration, float delay, int kind,
                          float strength)
    {
        if (delay > 0f)
            yield return new WaitForSeconds(delay);
        float elapsed = 0f;
        while (elapsed <= duration)
        {
            elapsed += Time.deltaTime;
            text.scale = new Vector3(Interp(start.x, target.x, elapsed, duration, kind, strength),
                                     Interp(start.y, target.y, elapsed, duration, kind, strength),
                                     Interp(start.z, target.z, elapsed, duration, kind, strength));
            text.Commit();
            yield return null;
        }
    }
}
