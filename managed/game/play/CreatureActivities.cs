using System.Collections;
using OrrexEngine;
using OrrexTweens;

// The creature's timed activities, each a coroutine; React picks the next
// one, so they chain until the creature runs away or disappears. Routines
// stopped by name (wiggle, face toward, rotate) take their arguments from
// fields, as a by-name start passes none.
public partial class CreatureController
{
    Vector3 m_FaceTarget;
    float m_FaceSpeed;
    bool m_FacePausing;
    Quaternion m_RotateTarget;
    float m_RotateSpeed;
    bool m_RotatePausing;

    const float FastTurnSpeed = 1610f;

    IEnumerator DelayedWake()
    {
        Debug.Log("CreatureController: waking in a second");
        yield return new WaitForSeconds(1f);
        if (present && !runAway)
        {
            awake = true;
            React();
        }
    }

    IEnumerator ReactRoutine()
    {
        Vector3 local;
        if (!runAway && InsideTarget(out local))
        {
            Stop(moveHandle);
            moveHandle = Tween.Move(gameObject, TweenMode.To, local, Ease.QuadOut, 0.15f);
            yield return new WaitForSeconds(0.15f);
        }
        if (stateText == GameNames.Labels.CreaturePivotTurn && Random.Range(1, 101) <= 75)
            Dash();
        else if (speedMode == 1)
            ReactByDraw(Random.Range(1, 16), 2, 4);
        else if (speedMode == 2)
            ReactByDraw(Random.Range(1, 24), 1, 3);
        else
        {
            if (Random.Range(1, 41) < 4)
                Twitch();
            else
                Dash();
        }
        yield return null;
    }

    // r up to exploreTo explores, up to pauseTo pauses, then twitch to 7,
    // idle to 9 and dash above.
    void ReactByDraw(int r, int exploreTo, int pauseTo)
    {
        if (r <= exploreTo)
            StartCoroutine(ExploreStart());
        else if (r <= pauseTo)
            StartCoroutine(PauseRoutine());
        else if (r <= 7)
            Twitch();
        else if (r <= 9)
            Idle();
        else
            Dash();
    }

    IEnumerator ExploreStart()
    {
        Debug.Log("CreatureController: exploring");
        if (Random.Range(1, 101) < 86)
            StartWiggle();
        PlaySoundCue(GameNames.Labels.CueQuiet);
        StartCoroutine(ExploreRoutine());
        yield return null;
    }

    IEnumerator PauseRoutine()
    {
        PlaySoundCue(GameNames.Labels.CueQuiet);
        if (Random.Range(1, 101) < 86)
            StartWiggle();
        float pause = speedMode == 1 ? Random.Range(1f, 5f)
                    : speedMode == 2 ? Random.Range(0.5f, 2.5f) : Random.Range(0.15f, 0.75f);
        PlayClip(RestClip(), slowClipSpeed, false);
        yield return new WaitForSeconds(pause);
        React();
    }

    IEnumerator TwitchRoutine()
    {
        stateText = GameNames.Labels.CreatureTwitch;
        int count = speedMode == 1 ? Random.Range(10, 40) : speedMode == 2 ? Random.Range(8, 25) : Random.Range(2, 4);
        const float a = 0.2f;
        const float b = 0.27f;
        for (int i = 0; i < count; ++i)
        {
            float h = transform.localEulerAngles.z;
            float dx = 0f, dy = 0f;
            if ((h >= 0f && h <= 40f) || (h >= 320f && h <= 360f))
            {
                dx = Random.Range(-a, a);
                dy = Random.Range(0f, b);
            }
            else if (h > 220f && h < 320f)
            {
                dx = Random.Range(0f, b);
                dy = Random.Range(-a, a);
            }
            else if (h >= 140f && h <= 220f)
            {
                dx = Random.Range(-a, a);
                dy = Random.Range(-b, 0f);
            }
            else if (h > 40f && h < 140f)
            {
                dx = Random.Range(-b, 0f);
                dy = Random.Range(-a, a);
            }
            else
                Debug.Log("CreatureController: a twitch at heading " + h + " does not step");
            Vector3 p = transform.position;
            Vector3 target = ClampToBounds(new Vector3(p.x + dx, p.y + dy, p.z), 1.25f, 1.75f);
            PlayClip(RestClip(), slowClipSpeed, false);
            transform.position = target;
            if (Random.Range(1, 101) > 90)
            {
                PlaySoundCue(GameNames.Labels.CueAlarm);
                PlayClip(GameNames.Clips.CreatureRun, runClipSpeed, false);
            }
            float wait;
            if (speedMode == 3)
                wait = Random.Range(0.25f, 0.5f);
            else
                wait = Random.Range(1, 101) < 86 ? Random.Range(0.01f, 0.2f) : Random.Range(0.5f, 1.5f);
            yield return new WaitForSeconds(wait);
        }
        yield return null;
        React();
    }

    // The direction texts of the edge check, by the rows' order.
    static readonly string[] EdgeRows = {
        GameNames.Labels.CreatureToBottomRight, GameNames.Labels.CreatureToTopRight,
        GameNames.Labels.CreatureToBottomLeft, GameNames.Labels.CreatureToTopLeft,
        GameNames.Labels.CreatureToRightCentre, GameNames.Labels.CreatureToLeftCentre,
        GameNames.Labels.CreatureToBottomCentre, GameNames.Labels.CreatureToTopCentre };

    public string dashDirection = "";

    // The first edge row the position p matches (-1 for none) and its target.
    public int EdgeRow(Vector3 p, out Vector3 target)
    {
        bool left = p.x <= bottomLeft.x + 1.5f;
        bool right = p.x >= topRight.x - 1.5f;
        bool top = p.y >= topRight.y - 2f;
        bool bottom = p.y <= bottomLeft.y + 2f;
        Vector3[] targets = { bottomRight, topRight, bottomLeft, topLeft, rightCentre, leftCentre, bottomCentre, topCentre };
        bool[] rows = { left && top, left && bottom, right && top, right && bottom, left, right, top, bottom };
        for (int i = 0; i < rows.Length; ++i)
        {
            if (rows[i])
            {
                target = targets[i];
                return i;
            }
        }
        target = p;
        return -1;
    }

    IEnumerator DashRoutine(bool keepTurn)
    {
        Stop(pivotHandle);
        Stop(tiltHandle);
        Stop(moveHandle);
        RestoreHierarchy();
        PlayClip(GameNames.Clips.CreatureRun, slowClipSpeed, false);

        Vector3 edgeTarget;
        int row = EdgeRow(transform.position, out edgeTarget);
        if (row >= 0)
        {
            dashDirection = EdgeRows[row];
            StartFaceToward(edgeTarget, 700f, false);
            yield return new WaitForSeconds(0.35f);
        }

        float o = speedMode == 1 ? Random.Range(-0.25f, 1.25f)
                : speedMode == 2 ? Random.Range(-0.5f, 1f) : Random.Range(-0.4f, 0.5f);
        bool first;
        if (!keepTurn)
            first = Random.Range(0, 2) == 0;
        else if (turnSign == 1 || turnSign == -1)
            first = turnSign == 1;
        else
        {
            Debug.Log("CreatureController: no turn sign " + turnSign + ", the first direction taken");
            first = true;
        }
        if (pivot != null)
        {
            GameObject marker = first ? leftTurnMarker : rightTurnMarker;
            Vector3 m = marker != null ? marker.transform.localPosition : Vector3.zero;
            pivot.transform.localPosition = new Vector3(first ? m.x + o : m.x - o, m.y, m.z);
        }
        turnSign = first ? -1 : 1;
        float radius = o + 1f;
        float circumference = radius * 6.28f;

        if (pivot != null && homeParent != null)
        {
            pivot.transform.parent = homeParent.transform;
            Vector3 w = pivot.transform.position;
            pivot.transform.position = new Vector3(w.x, w.y, cameraDepth);
            transform.parent = pivot.transform;
        }

        int k = Random.Range(1, 6);
        float angle, arc;
        if (k == 1) { angle = 90f; arc = circumference * 0.25f; }
        else if (k == 2) { angle = 180f; arc = circumference * 0.5f; }
        else if (k == 3) { angle = 270f; arc = circumference * 0.75f; }
        else { angle = 360f; arc = circumference; }
        angle *= turnSign;
        pivotTarget = new Vector3(0f, 0f, angle);
        float d = dashSpeed > 0f ? arc / dashSpeed : 0f;

        if (pivot != null)
        {
            if (playManager != null)
            {
                Vector3 p = pivot.transform.position;
                float top = AreaTop - 2f, bottom = playManager.bottom.y + 2f;
                float left = playManager.left.x + 2f, right = playManager.right.x - 2f;
                float overTop = (p.y + radius) - top;
                float overBottom = bottom - (p.y - radius);
                float overLeft = left - (p.x - radius);
                float overRight = (p.x + radius) - right;
                float y = overTop <= overBottom && overBottom > 0f ? p.y + overBottom : overTop > overBottom && overTop > 0f ? p.y - overTop : p.y;
                float x = overLeft <= overRight && overRight > 0f ? p.x - overRight : overLeft > overRight && overLeft > 0f ? p.x + overLeft : p.x;
                Vector3 u = transform.InverseTransformDirection(new Vector3(x, y, 0f));
                moveHandle = Tween.Move(pivot, TweenMode.To, new Vector3(u.x, u.y, pivot.transform.localPosition.z),
                                        Ease.Linear, d * 0.8f);
            }
            stateText = GameNames.Labels.CreatureDash;
            pivotHandle = Tween.Rotate(pivot, TweenMode.By, new Vector3(0f, 0f, angle), Ease.Linear, d);
        }
        else
            stateText = GameNames.Labels.CreatureDash;
        // A short arc leaves no time for the lean: a negative duration would run forever.
        if (bodyVisual != null)
            tiltHandle = Tween.Rotate(bodyVisual, TweenMode.By, new Vector3(0f, 60f * turnSign, 0f), Ease.SineOut,
                                      Mathf.Max(0f, d * 0.5f - 0.15f));
        yield return new WaitForSeconds(d * 0.5f);

        Stop(tiltHandle);
        if (bodyVisual != null)
            tiltHandle = Tween.Rotate(bodyVisual, TweenMode.To, baseHeading, Ease.SineOut, d * 0.5f);
        yield return new WaitForSeconds(d * 0.5f);

        Stop(moveHandle);
        RestoreHierarchy();
        if (Random.Range(1, 101) < 31)
            StartCoroutine(DashRoutine(false));
        else
            React();
    }

    IEnumerator PivotTurnRoutine()
    {
        if (!present || runAway)
            yield break;
        if (pivot != null && homeParent != null && transform.parent != pivot.transform)
        {
            pivot.transform.parent = homeParent.transform;
            Vector3 w = pivot.transform.position;
            pivot.transform.position = new Vector3(w.x, w.y, cameraDepth);
            transform.parent = pivot.transform;
        }
        float a = Random.Range(30f, 40f);
        float t = a > 35f ? Random.Range(0.3f, 0.65f) : Random.Range(0.2f, 0.3f);
        float factor = speedMode == 1 ? 0.95f : speedMode == 2 ? 0.55f : 0.25f;
        if (pivot != null)
        {
            if (turnSign == 1 || turnSign == -1)
                pivotHandle = Tween.Rotate(pivot, TweenMode.By, new Vector3(0f, 0f, -a * turnSign), Ease.SineOut, t * factor);
            else
            {
                Debug.Log("CreatureController: no turn sign " + turnSign + " for a pivot turn");
                pivotHandle = Tween.Rotate(pivot, TweenMode.By, new Vector3(0f, 0f, -a), Ease.SineOut, t);
            }
            float step = Random.Range(0.5f, 0.75f);
            float distance = Vector3.Distance(pivot.transform.position, centre);
            float f = step < distance ? step / distance : 1f;
            Vector3 goal = centreMarker != null ? centreMarker.transform.localPosition : centre;
            moveHandle = Tween.Move(pivot, TweenMode.To, Toward(pivot.transform.localPosition, goal, f), Ease.SineInOut, t);
        }
        if (bodyVisual != null)
            tiltHandle = Tween.Rotate(bodyVisual, TweenMode.To, new Vector3(10f, 0f, 180f), Ease.SineOut, t * 0.5f);
        yield return new WaitForSeconds(t * 0.5f);
        Stop(tiltHandle);
        if (bodyVisual != null)
            tiltHandle = Tween.Rotate(bodyVisual, TweenMode.To, new Vector3(0f, 0f, 180f), Ease.SineIn, t * 0.5f);
        yield return new WaitForSeconds(t * 0.5f);
        RestoreHierarchy();
        React();
    }

    // Started and stopped by name (GameNames.Labels.CreatureWiggleRoutine).
    IEnumerator Wiggle()
    {
        wiggleSide = !wiggleSide;
        float angle = !wiggleSide ? Random.Range(0f, 20f) : Random.Range(-20f, 0f);
        float wait = Random.Range(0.01f, 0.2f) + Random.Range(0f, 1f);
        Stop(tiltHandle);
        if (bodyVisual != null)
            bodyVisual.transform.localEulerAngles = baseHeading + new Vector3(0f, 0f, angle);
        yield return new WaitForSeconds(wait);
        if (moving)
            StartCoroutine(GameNames.Labels.CreatureWiggleRoutine);
    }

    // The explore's segment count for a distance and its two draws.
    public static int SegmentCount(int draw, int factor, float distance)
    {
        if (draw == 1)
            return 1;
        if (draw == 2)
            return 2;
        return factor * (int)(distance / 3f);
    }

    IEnumerator ExploreRoutine()
    {
        stateText = GameNames.Labels.CreatureExplore;
        Vector3 from = transform.position;
        Vector3 destination = from;
        if (playManager != null)
            destination = Random.Range(0, 2) == 0 ? playManager.PickInnerPoint(from)
                                                  : ClampToMargin(playManager.PickEdgePoint(from));
        destination.z = planeDepth;

        string clip;
        float clipSpeed, pace, turnSpeed;
        bool walk = false;
        if (speedMode == 3)
        {
            clipSpeed = runClipSpeed;
            pace = travelPaces[2];
            turnSpeed = moveSpeeds[2];
        }
        else
        {
            int i = speedMode == 2 ? 1 : 0;
            walk = Random.Range(1, 101) < 30;
            clipSpeed = walk ? (speedMode == 2 ? briskClipSpeed : slowClipSpeed) : runClipSpeed;
            pace = walk ? travelPaces[i] : travelPaces[2];
            turnSpeed = moveSpeeds[i];
        }
        if (walk)
            clip = Random.Range(0, 2) == 0 ? GameNames.Clips.CreatureWalkA : GameNames.Clips.CreatureWalkB;
        else
            clip = Random.Range(0, 2) == 0 ? GameNames.Clips.CreatureRunA : GameNames.Clips.CreatureRunB;

        float distance = Vector3.Distance(from, destination);
        int draw = Random.Range(1, 6);
        int n = SegmentCount(draw, draw > 2 ? Random.Range(1, 4) : 1, distance);
        float segmentTime = n > 0 ? distance / n / pace : 0f;
        bool lateralX = Mathf.Abs(destination.x - from.x) <= Mathf.Abs(destination.y - from.y);

        for (int i = 0; i < n; ++i)
        {
            StopCoroutine(GameNames.Labels.CreatureFaceRoutine);
            StopCoroutine(GameNames.Labels.CreatureRotateRoutine);
            if (stateText != GameNames.Labels.CreatureExplore || !Running)
                continue;
            Vector3 waypoint = Vector3.Lerp(from, destination, (i + 1f) / n);
            if (i < n - 1)
            {
                if (lateralX)
                    waypoint.x += Random.Range(-1f, 1f);
                else
                    waypoint.y += Random.Range(-1f, 1f);
            }
            waypoint = ClampToBounds(waypoint, 1.75f, 1.75f);
            waypoint.z = planeDepth;
            yield return StartFaceToward(waypoint, turnSpeed, false);
            PlayClip(clip, clipSpeed, false);
            Stop(moveHandle);
            if (mover != null)
                moveHandle = Tween.Move(mover, TweenMode.To, waypoint, Ease.Linear, segmentTime);
            yield return new WaitForSeconds(segmentTime);
            PlayClip(RestClip(), clipSpeed, false);
            float rest = speedMode == 1 ? Random.Range(0.75f, 2f)
                       : speedMode == 2 ? Random.Range(0.25f, 0.55f) : Random.Range(0f, 0.15f);
            yield return new WaitForSeconds(rest);
        }
        React();
    }

    IEnumerator EmptyRoutine()
    {
        yield return null;
    }

    public Coroutine StartFaceToward(Vector3 target, float turnSpeed, bool pausing)
    {
        StopCoroutine(GameNames.Labels.CreatureFaceRoutine);
        m_FaceTarget = target;
        m_FaceSpeed = turnSpeed;
        m_FacePausing = pausing;
        return StartCoroutine(GameNames.Labels.CreatureFaceRoutine);
    }

    // Started by name (GameNames.Labels.CreatureFaceRoutine) with its
    // arguments in fields.
    IEnumerator FaceToward()
    {
        Vector3 target = m_FaceTarget;
        float speed = m_FaceSpeed;
        bool pausing = m_FacePausing;
        yield return new WaitForSeconds(0.2f);
        speed = CheckTurnSpeed(speed);
        Quaternion q = Quaternion.LookRotation(transform.localPosition - target, Vector3.forward);
        q.x = 0f;
        q.y = 0f;
        yield return StartRotate(q, speed, pausing);
    }

    public float CheckTurnSpeed(float speed)
    {
        if (speed <= 0f)
        {
            Debug.Log("CreatureController: a turn speed of " + speed + ", " + FastTurnSpeed + " used");
            return FastTurnSpeed;
        }
        return speed;
    }

    IEnumerator FaceAway(Vector3 target, float speed, bool pausing)
    {
        yield return new WaitForSeconds(0.2f);
        speed = CheckTurnSpeed(speed);
        Quaternion q = Quaternion.LookRotation(transform.position - target, Vector3.back);
        q.x = 0f;
        q.y = 0f;
        yield return StartRotate(q, speed, pausing);
    }

    Coroutine StartRotate(Quaternion q, float speed, bool pausing)
    {
        m_RotateTarget = q;
        m_RotateSpeed = speed;
        m_RotatePausing = pausing;
        return StartCoroutine(GameNames.Labels.CreatureRotateRoutine);
    }

    // Started by name (GameNames.Labels.CreatureRotateRoutine).
    IEnumerator RotateTo()
    {
        Quaternion q = m_RotateTarget;
        float speed = m_RotateSpeed;
        bool pausing = m_RotatePausing;
        Quaternion now = transform.rotation;
        float dx = q.x - now.x, dy = q.y - now.y, dz = q.z - now.z, dw = q.w - now.w;
        float d = Mathf.Sqrt(dx * dx + dy * dy + dz * dz + dw * dw);
        float steps = d / speed * 100f;
        float rate = steps > 0f ? 1f / steps : float.MaxValue;
        float t = 0f;
        Quaternion start = transform.localRotation;
        while (t < 1f)
        {
            t += Time.deltaTime * rate;
            transform.localRotation = Quaternion.Slerp(start, q, t);
            if (pausing)
            {
                PlayClip(RestClip(), slowClipSpeed, false);
                float p = Random.Range(0f, 1f);
                t += p * 0.25f;
                yield return new WaitForSeconds(p);
            }
            else
                yield return null;
        }
        transform.localRotation = q;
    }

    IEnumerator CueRepeat(float delay, string cue)
    {
        yield return new WaitForSeconds(delay);
        PlaySoundCue(cue);
    }

    IEnumerator RunAwayRoutine()
    {
        Debug.Log("CreatureController: leaving the screen");
        present = false;
        if (hitCompanion != null)
            hitCompanion.busy = false;
        if (voice != null)
        {
            voice.volume = 0.4f;
            voice.clip = clip3;
            voice.Play();
        }
        PlayClip(GameNames.Clips.CreatureRun, runClipSpeed, false);
        if (collider != null)
            collider.enabled = false;
        if (rigidbody != null)
            rigidbody.isKinematic = true;
        RestoreHierarchy();

        Vector3 target = EscapePoint();
        StartFaceToward(target, moveSpeeds[1], true);
        yield return new WaitForSeconds(0.2f);

        float t = Vector3.Distance(transform.position, target) / 33f;
        Debug.Log("CreatureController: running to " + target);
        Stop(moveHandle);
        if (mover != null)
            moveHandle = Tween.Move(mover, TweenMode.To, target, Ease.Linear, t);
        yield return new WaitForSeconds(t + 3f);
        Debug.Log("CreatureController: gone at " + transform.localPosition);
        Disappear();
    }
}
