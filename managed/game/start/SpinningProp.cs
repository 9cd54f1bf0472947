using System.Collections;
using OrrexEngine;
using OrrexGuiKit;
using OrrexTweens;

// The title's second companion: turns slowly about its vertical axis, spins
// on a sideways drag by as much as the drag was long, then turns slowly
// again; now and then it plays an idle clip.
public class SpinningProp : MonoBehaviour
{
    public bool autoStart;
    public GameObject spinObject;
    public Animation clipAnimation;
    public float dragThreshold = 0.01f;
    public float dragStepAngle = 20f;
    public float dragStepTime = 0.015f;
    public float fastSpeedMin = 1.75f;
    public float fastSpeedMax = 4f;
    public float slowSpeedMin = 0.1f;
    public float slowSpeedMax = 0.3f;
    public float releaseWaitMax = 0.65f;
    public float releaseWaitMin = 0.28f;
    public float releaseDragMin = 20f;
    public float releaseDragMax = 150f;
    public float releaseAngleMin = 60f;
    public float releaseAngleMax = 720f;
    public float releaseTimeMin = 5f;
    public float releaseTimeMax = 6f;
    public float idleSpinTime = 20f;

    public TitleScreen titleScreen;
    public GuiControl inputElement;
    public TweenHandle spinHandle;
    public bool moving;
    public bool blocked;
    public bool dragging;
    public bool reversed;
    public Vector3 lastTouch;
    public Vector3 dragStart;
    public Vector3 touchPoint;
    public float dragAmount;
    public Vector3 idleTurn = new Vector3(0f, 360f, 0f);
    public int lastClip = -1;

    static readonly string[] s_IdleClips =
    {
        GameNames.Clips.PropIdle0, GameNames.Clips.PropIdle1, GameNames.Clips.PropIdle2, GameNames.Clips.PropIdle3
    };

    void Start()
    {
        inputElement = GetComponent<GuiControl>();
        GameObject title = GameObject.Find(GameNames.Objects.TitleScreen);
        titleScreen = title != null ? title.GetComponent<TitleScreen>() : null;
        idleTurn = new Vector3(0f, 360f, 0f);
        if (inputElement != null)
            inputElement.AddInputDelegate(OnInput);
        if (autoStart)
            StartIdleSpin();
        StartCoroutine(MoveToLayer());
    }

    IEnumerator MoveToLayer()
    {
        yield return new WaitForSeconds(1f);
        gameObject.layer = 8;
    }

    public void StartIdleSpin()
    {
        if (moving || blocked)
        {
            Debug.Log("SpinningProp: busy, no slow turn");
            return;
        }
        moving = true;
        Vector3 turn = reversed ? new Vector3(0f, -360f, 0f) : idleTurn;
        StopSpin();
        StartCoroutine(IdleSpin(turn));
    }

    IEnumerator IdleSpin(Vector3 turn)
    {
        yield return new WaitForSeconds(0.01f);
        Spin(turn, Ease.Linear, idleSpinTime);
    }

    public void Resume()
    {
        blocked = false;
        moving = false;
        StartIdleSpin();
    }

    public void Halt()
    {
        blocked = true;
        StopSpin();
        dragging = false;
        moving = false;
    }

    public void Stop()
    {
        moving = false;
        blocked = true;
        StopSpin();
    }

    public void OnInput(GuiInput input)
    {
        lastTouch = input.position;
        bool accepts = titleScreen != null && titleScreen.acceptInput;
        if (!accepts || blocked)
            return;
        switch (input.code)
        {
            case GuiInputCode.Press:
                if (!dragging)
                    BeginDrag();
                break;
            case GuiInputCode.Release:
                if (!dragging)
                    BeginDrag();
                else
                    EndDrag();
                break;
            case GuiInputCode.ReleaseOff:
            case GuiInputCode.Cancelled:
                if (dragging)
                    EndDrag();
                break;
        }
    }

    void BeginDrag()
    {
        dragging = true;
        dragAmount = 0f;
        moving = false;
        StopSpin();
        dragStart = lastTouch;
        touchPoint = lastTouch;
        StartCoroutine(DragStep());
    }

    void EndDrag()
    {
        dragging = false;
        StartCoroutine(Release());
    }

    IEnumerator DragStep()
    {
        if (!dragging || blocked)
            yield break;
        moving = false;
        StopSpin();
        Vector3 current = lastTouch;
        if (touchPoint.x == dragStart.x)
        {
            reversed = dragStart.x <= current.x;
        }
        else if (reversed && touchPoint.x > current.x)
        {
            dragStart = current;
            reversed = false;
        }
        else if (!reversed && touchPoint.x < current.x)
        {
            dragStart = current;
            reversed = true;
        }
        dragAmount = Mathf.Abs(dragStart.x - current.x);
        if (Mathf.Abs(touchPoint.x - current.x) > dragThreshold && spinObject != null)
            spinObject.transform.Rotate(reversed ? Vector3.right : Vector3.left, dragStepAngle);
        yield return new WaitForSeconds(dragStepTime);
        StartCoroutine(DragStep());
    }

    IEnumerator Release()
    {
        moving = false;
        StopSpin();
        moving = true;
        float r = Mathf.Max(0f, dragAmount - releaseDragMin) / (releaseDragMax - releaseDragMin);
        float angle = Mathf.Lerp(releaseAngleMin, releaseAngleMax, r);
        float time = Mathf.Lerp(releaseTimeMin, releaseTimeMax, r);
        Spin(new Vector3(0f, reversed ? -angle : angle, 0f), Ease.QuartOut, time);
        yield return new WaitForSeconds(time - time * Mathf.Lerp(releaseWaitMin, releaseWaitMax, 1f - r));
        moving = false;
        StartIdleSpin();
    }

    void Spin(Vector3 turn, Ease ease, float time)
    {
        if (spinObject == null)
            return;
        spinHandle = Tween.Rotate(spinObject, TweenMode.By, turn, ease, time);
        // Kept after its end, so a later Stop reaches this run only.
        spinHandle.releaseOnEnd = false;
    }

    void StopSpin()
    {
        if (spinHandle != null)
            spinHandle.Stop();
    }

    public void PlayRandomClip()
    {
        int i = Random.Range(0, 4);
        if (i == lastClip)
            i = i == 3 ? 0 : i + 1;
        lastClip = i;
        PlayClip(s_IdleClips[i], Random.Range(slowSpeedMin, slowSpeedMax), false);
    }

    public void PlayClip(string name, float speed, bool reverse)
    {
        if (clipAnimation == null)
            return;
        AnimationState state = clipAnimation[name];
        if (state == null)
        {
            Debug.LogError("SpinningProp: no clip " + name);
            return;
        }
        state.speed = reverse ? -speed : speed;
        clipAnimation.CrossFade(name, 0.3f);
    }

    public float RandomSpeed(bool slow)
    {
        return slow ? Random.Range(slowSpeedMin, slowSpeedMax) : Random.Range(fastSpeedMin, fastSpeedMax);
    }

    void OnBecameVisible()
    {
    }
}
