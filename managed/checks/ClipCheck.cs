using System;
using System.Globalization;
using OrrexEngine;

// Builds a clip from code at Start that slides its quad from x = -4 to 4
// over two seconds, with an event at 1 s whose handler stops the slide in
// the middle and keeps its event, which reaches nothing a frame later.
public class ClipCheck : MonoBehaviour
{
    AnimationEvent kept;
    int keptFrame;

    void Start()
    {
        AnimationClip clip = new AnimationClip();
        Debug.Log("ClipCheck: empty clip length " + F(clip.length));
        clip.SetCurve("", typeof(Transform), "localPosition.x", AnimationCurve.LinearCurve(0, -4, 2, 4));
        Debug.Log("ClipCheck: clip length " + F(clip.length));
        AnimationEvent mid = new AnimationEvent();
        mid.time = 1;
        mid.functionName = "OnSlideMid";
        mid.stringParameter = "mid";
        mid.floatParameter = 1.5f;
        mid.intParameter = 3;
        clip.AddEvent(mid);
        Animation animation = gameObject.AddComponent<Animation>();
        animation.AddClip(clip, "Slide");
        animation.Play("Slide");
    }

    void OnSlideMid(AnimationEvent e)
    {
        Debug.Log("ClipCheck: event " + e.stringParameter + " " + F(e.floatParameter) + " " + e.intParameter + " state " +
                  e.animationState.name);
        try
        {
            e.time = 0;
        }
        catch (OrrexException refused)
        {
            Debug.Log("ClipCheck: refused " + refused.Message);
        }
        e.animationState.speed = 0;
        kept = e;
        keptFrame = Time.frameCount;
    }

    void Update()
    {
        if (kept == null || Time.frameCount != keptFrame + 1)
            return;
        try
        {
            Debug.Log("ClipCheck: kept event still reads " + F(kept.time));
        }
        catch (NullReferenceException gone)
        {
            Debug.Log("ClipCheck: kept event " + gone.Message);
        }
        kept = null;
    }

    static string F(float value)
    {
        return value.ToString(CultureInfo.InvariantCulture);
    }
}
