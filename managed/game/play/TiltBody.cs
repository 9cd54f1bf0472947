using System.Collections;
using OrrexEngine;

// A physical toy that rolls about the screen as the device tilts and
// rattles when it hits something. At start it sizes its visual and places
// the sixteen pieces around it (the six walls of a box about the screen and
// ten obstacles) for the screen kind; option 1 of the progress switches it
// on and off. A tap on it sets it rolling.
public class TiltBody : MonoBehaviour
{
    public GameObject visual;
    public AudioClip clipA;
    public AudioClip clipB;
    public AudioSource voice;
    public GameObject piece1;
    public GameObject piece2;
    public GameObject piece3;
    public GameObject piece4;
    public GameObject piece5;
    public GameObject piece6;
    public GameObject piece7;
    public GameObject piece8;
    public GameObject piece9;
    public GameObject piece10;
    public GameObject piece11;
    public GameObject piece12;
    public GameObject piece13;
    public GameObject piece14;
    public GameObject piece15;
    public GameObject piece16;

    public bool canPlay = true;
    // A tilt component must pass this (strictly) to push.
    public float tiltThreshold = 0.4f;
    // Times the detector's tiltForce.
    public float forceScale = 1.3f;

    public ShakeDetector shakeDetector;
    public DeviceProfile deviceProfile;
    public ProgressStore progress;
    public OptionsPage optionsPage;

    // Rolling (the engine's own active is the object's).
    public new bool active;
    public bool disabled;
    public Vector3 homePosition;
    public Quaternion homeRotation;
    public Vector3 scaleKind1 = new Vector3(12f, 12f, 12f);
    public Vector3 scaleKind0 = new Vector3(6f, 6f, 6f);
    public Vector3 scaleKind2 = new Vector3(13.6f, 13.6f, 13.6f);
    public Vector3 scaleSpare = new Vector3(13.6f, 13.6f, 13.6f);
    public Vector3[] placements;

    static readonly Vector3[] Kind1 =
    {
        new Vector3(0.4384312f, 11.56f, -0.1242237f), new Vector3(0.4384312f, 1.73f, -0.1242237f),
        new Vector3(3.53f, 6.549999f, -0.1242237f), new Vector3(-2.6f, 6.550655f, -0.1242237f),
        new Vector3(0.4384312f, 6.550655f, -1.962202f), new Vector3(0.4384312f, 6.550655f, 1.25f),
        new Vector3(0.2975873f, 10.95f, -0.234726f), new Vector3(1.463163f, 9.369331f, -0.234726f),
        new Vector3(-0.58226f, 8.662746f, -0.234726f), new Vector3(1.107115f, 7.941727f, -0.234726f),
        new Vector3(-1.996343f, 6.550655f, -0.234726f), new Vector3(0.4027039f, 5.446678f, -0.234726f),
        new Vector3(-0.5822596f, 4.051334f, -0.234726f), new Vector3(1.351536f, 4.051334f, -0.234726f),
        new Vector3(0.438431f, 2.361223f, -0.234726f), new Vector3(2.934424f, 6.238522f, -0.234726f),
    };

    static readonly Vector3[] Kind2 =
    {
        new Vector3(0.4384312f, 11.69137f, -0.1242237f), new Vector3(0.4384312f, 1.560916f, -0.1242237f),
        new Vector3(4.50593f, 6.549999f, -0.1242237f), new Vector3(-3.596307f, 6.550655f, -0.1242237f),
        new Vector3(0.4384312f, 6.550655f, -1.962202f), new Vector3(0.4384312f, 6.550655f, 1.25f),
        new Vector3(0.2975873f, 11.10593f, -0.234726f), new Vector3(2.709833f, 9.369331f, -0.234726f),
        new Vector3(-1.174429f, 8.662746f, -0.234726f), new Vector3(1.107115f, 7.941727f, -0.234726f),
        new Vector3(-2.951087f, 6.550655f, -0.234726f), new Vector3(0.4027039f, 5.446678f, -0.234726f),
        new Vector3(-1.486096f, 4.051334f, -0.234726f), new Vector3(2.380039f, 4.051334f, -0.234726f),
        new Vector3(0.438431f, 2.179366f, -0.234726f), new Vector3(3.907375f, 6.238522f, -0.234726f),
    };

    // Any kind but 1 and 2.
    static readonly Vector3[] KindOther =
    {
        new Vector3(0.4384312f, 11.23769f, -0.1242237f), new Vector3(0.4384312f, 1.913776f, -0.1242237f),
        new Vector3(3.144901f, 6.549999f, -0.1242237f), new Vector3(-2.285687f, 6.550655f, -0.1242237f),
        new Vector3(0.4384312f, 6.550655f, -1.962202f), new Vector3(0.4384312f, 6.550655f, 1.25f),
        new Vector3(0.2975873f, 10.6079f, -0.234726f), new Vector3(1.463163f, 9.369331f, -0.234726f),
        new Vector3(-0.58226f, 8.662746f, -0.234726f), new Vector3(1.107115f, 7.941727f, -0.234726f),
        new Vector3(-1.629535f, 6.550655f, -0.234726f), new Vector3(0.4027039f, 5.446678f, -0.234726f),
        new Vector3(-0.5822596f, 4.051334f, -0.234726f), new Vector3(1.351536f, 4.051334f, -0.234726f),
        new Vector3(0.438431f, 2.625351f, -0.234726f), new Vector3(2.475914f, 6.238522f, -0.234726f),
    };

    const float LoudImpact = 2f;
    const float SoftImpact = 1f;

    public GameObject[] Pieces
    {
        get
        {
            return new[] { piece1, piece2, piece3, piece4, piece5, piece6, piece7, piece8, piece9, piece10,
                           piece11, piece12, piece13, piece14, piece15, piece16 };
        }
    }

    // Waits for the device profile's classification before fitting.
    IEnumerator Start()
    {
        shakeDetector = Find<ShakeDetector>(GameNames.Objects.ShakeDetector);
        deviceProfile = Find<DeviceProfile>(GameNames.Objects.DeviceProfile);
        progress = Find<ProgressStore>(GameNames.Objects.ProgressStore);
        optionsPage = Find<OptionsPage>(GameNames.Objects.OptionsPage);
        homePosition = transform.localPosition;
        homeRotation = transform.localRotation;
        while (deviceProfile != null && !deviceProfile.ready)
            yield return null;
        int kind = deviceProfile != null ? deviceProfile.screenKind : 1;
        Fit(kind);

        bool on = progress == null || progress.option1;
        if (on)
            Enable();
        else
            Disable();
        if (optionsPage != null)
            optionsPage.ShowSwitch1(on);
    }

    T Find<T>(string objectName) where T : Component
    {
        GameObject found = GameObject.Find(objectName);
        T component = found != null ? found.GetComponent<T>() : null;
        if (component == null)
            Debug.LogError("TiltBody: no " + objectName + " found", this);
        return component;
    }

    void Fit(int kind)
    {
        Vector3 scale;
        switch (kind)
        {
            case 1: scale = scaleKind1; break;
            case 2: scale = scaleKind2; break;
            case 0: scale = scaleKind0; break;
            default:
                Debug.Log("TiltBody: screen kind " + kind + " unknown, sized as kind 1");
                scale = scaleKind1;
                break;
        }
        if (visual != null)
            visual.transform.localScale = scale;
        Debug.Log("TiltBody: visual scale " + scale);

        placements = kind == 1 ? Kind1 : kind == 2 ? Kind2 : KindOther;
        GameObject[] pieces = Pieces;
        for (int k = 0; k < pieces.Length; ++k)
        {
            if (pieces[k] != null)
                pieces[k].transform.localPosition = placements[k];
        }
    }

    public void Enable()
    {
        disabled = false;
        if (visual != null)
            visual.SetActiveRecursively(true);
        SetCollider(true);
    }

    public void Disable()
    {
        disabled = true;
        Rest();
        if (visual != null)
            visual.SetActiveRecursively(false);
        SetCollider(false);
    }

    public void Rest()
    {
        active = false;
        if (rigidbody != null)
            rigidbody.isKinematic = true;
        SetCollider(false);
        transform.localPosition = homePosition;
        transform.localRotation = homeRotation;
        StopAllCoroutines();
    }

    void SetCollider(bool on)
    {
        if (collider != null)
            collider.enabled = on;
    }

    // The activate entry: a tap on the body.
    void OnMouseDown()
    {
        if (disabled)
            return;
        active = true;
        transform.localPosition = homePosition;
        transform.localRotation = homeRotation;
        if (rigidbody != null)
            rigidbody.isKinematic = false;
        SetCollider(true);
        StartCoroutine(Rearm());
    }

    // Each physics step, where the force belongs.
    void FixedUpdate()
    {
        if (!active || shakeDetector == null || rigidbody == null)
            return;
        Vector3 tilt = shakeDetector.tilt;
        if (tilt.x > tiltThreshold || tilt.x < -tiltThreshold || tilt.y > tiltThreshold || tilt.y < -tiltThreshold)
        {
            rigidbody.isKinematic = false;
            rigidbody.AddForce(tilt * (shakeDetector.tiltForce * forceScale));
        }
        else
        {
            rigidbody.isKinematic = true;
        }
    }

    void OnCollisionEnter(Collision collision)
    {
        if (!canPlay || voice == null)
            return;
        float m = collision.relativeVelocity.magnitude;
        if (m > LoudImpact)
            voice.volume = Random.Range(0f, 0.01f);
        else if (m > SoftImpact)
            voice.volume = Random.Range(0f, 0.005f);
        else
            return;
        canPlay = false;
        Rattle();
        StartCoroutine(Rearm());
    }

    void Rattle()
    {
        if (!active)
            return;
        voice.clip = Random.Range(0, 2) == 0 ? clipA : clipB;
        voice.pitch = Random.Range(0.8f, 1.7f);
        voice.Play();
    }

    IEnumerator Rearm()
    {
        yield return new WaitForSeconds(Random.Range(0.5f, 1f));
        canPlay = true;
    }
}
