using System.Collections;
using OrrexEngine;
using OrrexSpriteKit;

// Fades a sprite as its object moves away in depth from where it settled:
// fadeDistance deeper it shows fadeRange less alpha, and no less beyond.
public class DepthFade : MonoBehaviour
{
    public KitSprite sprite;
    public SpriteTweens tweens;
    public Vector3 startPosition;
    public Vector3 startAngles;
    public float startAlpha;
    public float fadeRange;
    public float depthOffset;
    public Color baseColor;
    public Color color;
    // [Limit: > 0] [Units: world units]
    public float fadeDistance = 1.0f;
    public float minAlpha;

    // The object settles into place before its depth is taken.
    const float SettleWait = 1.5f;

    void Start()
    {
        sprite = GetComponent<KitSprite>();
        GameObject manager = GameObject.Find(GameNames.Objects.PlayManager);
        tweens = manager != null ? manager.GetComponent<SpriteTweens>() : null;
        startPosition = transform.position;
        startAngles = transform.eulerAngles;
        startAlpha = sprite != null ? sprite.color.a : 1f;
        fadeRange = Mathf.Max(startAlpha - minAlpha, 0f);
        baseColor = sprite != null ? sprite.color : Color.white;
        StartCoroutine(Settle());
    }

    IEnumerator Settle()
    {
        yield return new WaitForSeconds(SettleWait);
        startPosition = transform.position;
    }

    void Update()
    {
        FadeStep();
    }

    public void FadeStep()
    {
        depthOffset = ScriptMath.Difference(transform.position.z, startPosition.z);
        float f = Mathf.Min(depthOffset / fadeDistance, 1f);
        float alpha = Mathf.Max(startAlpha - f * fadeRange, 0f);
        color = new Color(baseColor.r, baseColor.g, baseColor.b, alpha);
        if (sprite != null)
            sprite.color = color;
    }
}
