using System.Collections;
using OrrexEngine;
using OrrexTweens;

// The critter's timed activities, each a coroutine; most end by choosing
// the next one (Act). A turn is its own coroutine, started by name so that
// a new turn can stop the last one; the fall and its push likewise.
public partial class CritterController
{
    const string RotateRoutine = "Rotate";
    const float EntryTurnSpeed = 500f;
    const float AppearLead = 0.75f;

    // The turn the rotate routine runs next.
    Quaternion m_TurnTarget = Quaternion.identity;
    float m_TurnSpeed = 1f;
    // The waypoint the roam is at (an index of the play manager's edge points).
    public int roamIndex;

    IEnumerator RetryStart(bool act)
    {
        Debug.Log("CritterController: trying to start again");
        yield return new WaitForSeconds(1.0f);
        Initialize(act);
    }

    IEnumerator RetryReset()
    {
        yield return new WaitForSeconds(0.25f);
        Reset();
    }

    Vector3 Position
    {
        get { return transform.position; }
    }

    AudioClip CrawlFastClip
    {
        get { return Voiced ? crawlFast : crawlFastPlain; }
    }

    AudioClip CrawlSlowClip
    {
        get { return Voiced ? crawlSlow : crawlSlowPlain; }
    }

    // A linear move of the body to target; the seconds it takes.
    float Move(Vector3 target, float speed, float delay, System.Action onEnd, bool keep)
    {
        float duration = speed > 0f ? Vector3.Distance(Position, target) / speed : 0f;
        if (bodyObject == null)
            return duration;
        TweenHandle handle = Tween.Move(bodyObject, TweenMode.To, target, Ease.Linear, duration, delay, null, onEnd);
        if (keep)
        {
            StopMove();
            moveAnim = handle;
        }
        return duration;
    }

    Coroutine TurnToward(Vector3 point, float speed)
    {
        return Turn(point, speed, Vector3.forward);
    }

    Coroutine TurnAway(Vector3 point, float speed)
    {
        Debug.Log("CritterController: turning away from " + point);
        return Turn(point, speed, Vector3.back);
    }

    Coroutine Turn(Vector3 point, float speed, Vector3 up)
    {
        if (speed <= 0f)
            speed = speeds[3];
        Quaternion q = Quaternion.LookRotation(Position - point, up);
        q.x = 0f;
        q.y = 0f;
        StopCoroutine(RotateRoutine);
        m_TurnTarget = q;
        m_TurnSpeed = speed;
        return StartCoroutine(RotateRoutine);
    }

    IEnumerator Rotate()
    {
        Quaternion start = transform.rotation;
        Quaternion q = m_TurnTarget;
        float speed = m_TurnSpeed;
        float d = Mathf.Sqrt((q.x - start.x) * (q.x - start.x) + (q.y - start.y) * (q.y - start.y) +
                             (q.z - start.z) * (q.z - start.z) + (q.w - start.w) * (q.w - start.w));
        float steps = d / speed * 100f;
        if (!(steps > 0f))
        {
            transform.rotation = q;
            yield break;
        }
        float t = 0f;
        while (t < 1f)
        {
            t += Time.deltaTime / steps;
            transform.rotation = Quaternion.Slerp(start, q, Mathf.Min(t, 1f));
            yield return null;
        }
    }

    IEnumerator Appear()
    {
        if (!appeared && !appearing)
        {
            appearing = true;
            stateLabel = GameNames.Labels.CritterAppearing;
            if (ambientVoice != null)
                ambientVoice.Start();
            float wait = appearDelay - AppearLead;
            if (wait < 0f)
                wait = 0.2f;
            stateLabel = GameNames.Labels.CritterAppearWait;
            float until = Time.time + wait;
            while (Time.time < until)
                yield return null;
        }
        else if (appearing && !roaming)
        {
            stateLabel = GameNames.Labels.CritterAppearWait;
            yield return new WaitForSeconds(Random.Range(1f, 2f));
        }
        if (!scene.playing || scene.stopping)
            yield break;
        Vector3 target = PastEdge(scene.PickEdgePoint(Position));
        transform.localPosition = target;
        stateLabel = GameNames.Labels.CritterPlaced;
        if (!useAltStart)
        {
            if (scene.entryTaken)
                yield break;
            scene.entryTaken = true;
            entering = true;
            Debug.Log("CritterController: " + name + " takes the entry");
            if (scene.touchArea != null && scene.touchArea.collider != null)
                scene.touchArea.collider.enabled = true;
            if (scene.touchTarget != null && scene.touchTarget.collider != null)
                scene.touchTarget.collider.enabled = false;
            PlayAnim(GameNames.Clips.CritterStep, RandomAnimSpeed(false), false);
            TurnToward(scene.centre, EntryTurnSpeed);
            float duration;
            if (shakeDetector != null)
                shakeDetector.Arm();
            // The entry move is kept as well, so that a reset stops it.
            if (!appeared)
                duration = Move(scene.centre, speeds[0], 0f, null, true);
            else
                duration = Move(scene.centre, speeds[0], 0f, Release, true);
            if (scene.creature != null)
                scene.creature.RunAway();
            yield return new WaitForSeconds(0.5f);
            PlayLoop(voice, CrawlFastClip);
            float rest = duration + 0.01f - 0.5f;
            if (rest <= 0f)
                rest = 0.02f;
            if (appeared)
                yield break;
            yield return new WaitForSeconds(rest);
            Arrive();
        }
        else
        {
            target = InsideEdge(target);
            stateLabel = GameNames.Labels.CritterTarget + target;
            int v = Random.Range(4, 11);
            float speed;
            float turn;
            if (v <= 6)
            {
                PlayLoop(voice, CrawlSlowClip);
                speed = speeds[1] + 2.0f;
                turn = speeds[5];
            }
            else
            {
                PlayLoop(voice, CrawlFastClip);
                speed = speeds[0];
                turn = speeds[3];
            }
            yield return TurnToward(target, turn);
            float duration = Move(target, speed, 0f, null, true);
            Debug.Log("CritterController: to " + target + " in " + duration + " s");
            StartCoroutine(WaitThenAct(duration));
        }
    }

    IEnumerator WaitThenAct(float time)
    {
        stateLabel = GameNames.Labels.CritterWaiting + time;
        yield return new WaitForSeconds(time);
        stateLabel = GameNames.Labels.CritterReady;
        appeared = true;
        roaming = true;
        if (!hurt && !falling)
            Act();
    }

    // The speed band of a wander or back-up: crawl speed, animation speed,
    // turn speed and the crawl sound, from one draw.
    void SpeedBand(bool backUp, out float crawl, out float anim, out float turn)
    {
        int b = Random.Range(1, 11);
        if (b <= 2)
        {
            PlayLoop(voice, CrawlFastClip);
            crawl = speeds[0];
            anim = RandomAnimSpeed(false);
            turn = speeds[3];
        }
        else if (b >= 7)
        {
            PlayLoop(voice, CrawlSlowClip);
            crawl = speeds[2];
            anim = RandomAnimSpeed(true);
            turn = backUp ? speeds[4] : speeds[5];
        }
        else
        {
            PlayLoop(voice, CrawlSlowClip);
            crawl = speeds[1];
            anim = RandomAnimSpeed(true);
            turn = backUp ? speeds[5] : speeds[4];
        }
    }

    IEnumerator Wander(bool backUp)
    {
        stateLabel = backUp ? GameNames.Labels.CritterBackUp : GameNames.Labels.CritterWander;
        if (reactor != null)
            reactor.ResetTilt(1.0f);
        Vector3 target = ScriptMath.CoinFlip() ? InsideEdge(scene.PickEdgePoint(Position))
                                               : scene.PickInnerPoint(Position);
        float crawl, anim, turn;
        SpeedBand(backUp, out crawl, out anim, out turn);
        PlayAnim(GameNames.Clips.CritterStep, anim, backUp);
        if (backUp)
            yield return TurnAway(target, turn);
        else
            yield return TurnToward(target, turn);
        float duration = Move(target, crawl, 0f, null, true);
        yield return new WaitForSeconds(duration);
        PlayAnim(GameNames.Clips.CritterRest, RandomAnimSpeed(true), false);
        StopSource(voice);
        yield return new WaitForSeconds(Random.Range(0.1f, 2.0f));
        Act();
    }

    IEnumerator LookAround()
    {
        stateLabel = GameNames.Labels.CritterLookAround;
        if (reactor != null)
            reactor.ResetTilt(1.0f);
        Vector3 target = PastEdge(scene.PickEdgePoint(Position));
        PlayAnim(GameNames.Clips.CritterStep, RandomAnimSpeed(true), false);
        PlayLoop(voice, CrawlSlowClip);
        yield return TurnToward(target, ScriptMath.CoinFlip() ? speeds[5] : speeds[4]);
        StopSource(voice);
        PlayAnim(GameNames.Clips.CritterRest, RandomAnimSpeed(true), false);
        Act();
    }

    // The index after a roam leg's draw k: a new random one (3 to 8), the
    // previous (9, 10) or the next (11, 12), wrapping; 0 to 2 stay.
    public static int NextRoamIndex(int k, int index, int count)
    {
        if (k >= 3 && k <= 8)
            return Random.Range(0, count);
        if (k == 9 || k == 10)
            return index == 0 ? count - 1 : index - 1;
        if (k == 11 || k == 12)
            return index == count - 1 ? 0 : index + 1;
        return index;
    }

    IEnumerator RoamLegs()
    {
        stateLabel = GameNames.Labels.CritterRoam;
        if (reactor != null)
            reactor.ResetTilt(1.0f);
        PlayAnim(GameNames.Clips.CritterStep, RandomAnimSpeed(false), false);
        PlayLoop(voice, CrawlFastClip);
        int legs = Random.Range(4, 12);
        Vector3[] waypoints = scene.edgePoints;
        roamIndex = Random.Range(0, waypoints.Length);
        for (int leg = 0; leg < legs; ++leg)
        {
            StopCoroutine(RotateRoutine);
            int k = Random.Range(0, 13);
            if (k >= 3)
            {
                roamIndex = NextRoamIndex(k, roamIndex, waypoints.Length);
                Vector3 waypoint = waypoints[roamIndex];
                yield return TurnToward(PastEdge(waypoint), speeds[3]);
                float duration = Move(InsideEdge(waypoint), speeds[0], 0f, null, true);
                yield return new WaitForSeconds(duration);
            }
            else
            {
                Vector3 waypoint = PastEdge(waypoints[roamIndex]);
                yield return TurnAway(waypoint, speeds[3]);
                yield return new WaitForSeconds(0.5f);
                PlayAnim(GameNames.Clips.CritterNibble, RandomAnimSpeed(false), false);
                StopLooping(voice);
                yield return new WaitForSeconds(0.25f);
                if (Voiced)
                    PlayGrunt();
                yield return new WaitForSeconds(1.4f);
                PlayAnim(GameNames.Clips.CritterStep, RandomAnimSpeed(false), false);
                PlayLoop(voice, CrawlFastClip);
                StopCoroutine(RotateRoutine);
                yield return TurnToward(waypoint, speeds[3]);
                yield return new WaitForSeconds(2.75f);
            }
        }
        Act();
    }

    void PlayGrunt()
    {
        if (call == null || grunts == null || grunts.Length == 0)
            return;
        call.clip = grunts[Random.Range(0, grunts.Length)];
        call.loop = false;
        call.Play();
    }

    IEnumerator GoToEntry()
    {
        if (reactor != null)
            reactor.ResetTilt(0.5f);
        PlayLoop(voice, CrawlFastClip);
        float speed = speeds[0] * 2f;
        PlayAnim(GameNames.Clips.CritterStep, RandomAnimSpeed(false), false);
        yield return TurnToward(scene.centre, speeds[3] * 2f);
        float duration = Move(scene.centre, speed, 0f, null, true);
        StartCoroutine(WaitThenSettle(duration));
    }

    IEnumerator WaitThenSettle(float time)
    {
        yield return new WaitForSeconds(time);
        Settle();
    }

    IEnumerator RestAtEntry()
    {
        stateLabel = GameNames.Labels.CritterResting;
        if (!Voiced)
        {
            if (voice != null && settle != null)
            {
                voice.loop = false;
                voice.clip = settle;
                voice.Play();
            }
        }
        else
        {
            PlayLoop(voice, crawlFast);
            if (call != null && calls != null && calls.Length >= 3)
            {
                call.loop = false;
                call.volume = callVolumeVoiced;
                call.clip = calls[Random.Range(1, 4) - 1];
                call.Play();
            }
        }
        PlayAnim(GameNames.Clips.CritterEntryRest, 0.9f, false);
        yield return null;
    }

    IEnumerator Nibble()
    {
        stateLabel = GameNames.Labels.CritterNibble;
        if (reactor != null)
            reactor.ResetTilt(1.0f);
        PlayAnim(GameNames.Clips.CritterNibble, RandomAnimSpeed(true), false);
        if (voice != null)
            voice.loop = false;
        yield return new WaitForSeconds(0.25f);
        if (Voiced)
            PlayGrunt();
    }

    IEnumerator PokeAndKnock()
    {
        stateLabel = GameNames.Labels.CritterPokeKnock;
        hurt = true;
        dodging = false;
        KnockOff();
        yield return null;
    }

    IEnumerator CrawlOut()
    {
        stateLabel = GameNames.Labels.CritterCrawlOut;
        Vector3 target = PastEdge(scene.PickEdgePoint(Position));
        PlayAnim(GameNames.Clips.CritterStep, RandomAnimSpeed(true), true);
        PlayLoop(voice, CrawlSlowClip);
        yield return TurnAway(target, speeds[4]);
        roaming = false;
        Move(target, speeds[2], 1.0f, Release, true);
    }

    IEnumerator Flee(Vector3 point, bool firstVariant)
    {
        stateLabel = GameNames.Labels.CritterFlee;
        float crawl, anim, turn;
        FleeSpeed(out crawl, out anim, out turn);
        PlayAnim(GameNames.Clips.CritterStep, anim, false);
        if (firstVariant)
            yield return TurnToward(point, turn);
        else
            yield return TurnAway(point, turn);
        dodging = false;
        float d = Random.Range(0.5f, 3f);
        FleeSpeed(out crawl, out anim, out turn);
        Vector3 target = Position + transform.up * (firstVariant ? -d : d);
        target.z = scene.pointDepth;
        StopMove();
        float duration = Move(target, crawl, 0f, null, true);
        yield return new WaitForSeconds(duration);
        Act();
    }

    void FleeSpeed(out float crawl, out float anim, out float turn)
    {
        if (!ScriptMath.CoinFlip())
        {
            crawl = speeds[1];
            anim = RandomAnimSpeed(true);
            PlayLoop(voice, CrawlSlowClip);
            turn = speeds[5];
        }
        else
        {
            crawl = speeds[0];
            anim = RandomAnimSpeed(false);
            PlayLoop(voice, CrawlFastClip);
            turn = speeds[3];
        }
    }

    IEnumerator HopAway(Vector3 point)
    {
        stateLabel = GameNames.Labels.CritterHop;
        PlayAnim(GameNames.Clips.CritterStep, RandomAnimSpeed(false), false);
        PlayLoop(voice, CrawlFastClip);
        yield return TurnToward(point, speeds[3]);
        dodging = false;
        StopSource(voice);
        StartCoroutine(Nibble());
    }

    // The side run ends on idle pose 4, the back-off on pose 3.
    IEnumerator SideRun(Vector3 point, int pose)
    {
        stateLabel = pose == 4 ? GameNames.Labels.CritterSideRun : GameNames.Labels.CritterBackOff;
        PlayAnim(GameNames.Clips.CritterStep, RandomAnimSpeed(false), false);
        PlayLoop(voice, CrawlFastClip);
        yield return TurnToward(point, speeds[3]);
        dodging = false;
        StopSource(voice);
        PlayLoop(voice, Voiced ? restLoop : restLoopPlain);
        PlayAnim(IdleClip(pose), RandomAnimSpeed(true), false);
    }

    IEnumerator Fall()
    {
        falling = true;
        knockedOff = true;
        if (stateLabel != GameNames.Labels.CritterKnocked)
            stateLabel = GameNames.Labels.CritterFalling;
        if (progress == null || progress.counter1 < 2)
            yield return new WaitForSeconds(0f);
        else
            yield return new WaitForSeconds(Random.Range(0f, scene.fallDelayMax));
        StopLooping(voice);
        PlayAnim(GameNames.Clips.CritterRest, RandomAnimSpeed(true), false);
        StopMove();
        string label = stateLabel;
        StopEverything();
        stateLabel = label;
        StartCoroutine(Drop());
    }

    IEnumerator Drop()
    {
        SetBodyFree(true, true);
        StartCoroutine(PushRoutine);
        float t = Random.Range(scene.fallTimeMin, scene.fallTimeMax);
        if (partsHidden)
            FadeParts(0.5f, true);
        if (stateLabel != GameNames.Labels.CritterKnocked)
        {
            PlayAnim(GameNames.Clips.CritterStruggle, RandomAnimSpeed(false), false);
            PlayCry(0.4f);
            yield return new WaitForSeconds(0.2f);
        }
        PlayLoop(voice, CrawlFastClip);
        stateLabel = GameNames.Labels.CritterGrabbed;
        PlayAnim(GameNames.Clips.CritterGrab, RandomAnimSpeed(false), false);
        yield return new WaitForSeconds(t);
        knockedOff = false;
        falling = false;
        StopCoroutine(FallRoutine);
        SetBodyFree(false, false);
        externalMark = false;
        gameObject.layer = GameNames.Layers.Critters;
        yield return StartCoroutine(Land());
        if (hurt)
            hurt = false;
        else
            Act();
    }

    IEnumerator Land()
    {
        stateLabel = GameNames.Labels.CritterLanding;
        PlayAnim(GameNames.Clips.CritterLanding, RandomAnimSpeed(true), false);
        PlayLoop(voice, CrawlSlowClip);
        yield return new WaitForSeconds(0.66f);
        knockedOff = false;
        falling = false;
    }

    IEnumerator Push()
    {
        if (!falling)
            yield break;
        if (rigidbody != null && scene.shakeDetector != null)
            rigidbody.AddForce(scene.shakeDetector.tilt * scene.shakeDetector.tiltForce);
        yield return new WaitForSeconds(0.05f);
        StartCoroutine(PushRoutine);
    }

    IEnumerator GrabHold()
    {
        stateLabel = GameNames.Labels.CritterGrabbed;
        entering = false;
        falling = true;
        knockedOff = true;
        SetBodyFree(true, false);
        StartCoroutine(PushRoutine);
        float t = Random.Range(scene.fallTimeMin, scene.fallTimeMax);
        PlayLoop(voice, CrawlFastClip);
        PlayAnim(GameNames.Clips.CritterGrab, RandomAnimSpeed(false), false);
        yield return new WaitForSeconds(t);
        StopCoroutine(FallRoutine);
        SetBodyFree(false, false);
        falling = false;
        knockedOff = false;
        yield return StartCoroutine(Land());
        Act();
        Roam();
    }
}
