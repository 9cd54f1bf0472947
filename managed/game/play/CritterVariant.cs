using System.Collections;
using OrrexEngine;

// A crowd critter: at start it takes its size, margins, fling values and
// speeds from the main critter with one of five random variants, keeps the
// middle look that suits the device, and offers one of five looks. The
// critter prefab carries one on every critter; only those the play manager
// lists as crowd variants use it.
public class CritterVariant : MonoBehaviour
{
    // The main critter; the play manager's critter when unset.
    public GameObject templateObject;
    public CritterController templateController;
    // Entry 2 of each is taken from the middle set kept at start.
    public GameObject[] looks = new GameObject[5];
    public Animation[] lookAnimations = new Animation[5];
    public GameObject[] parts0;
    public GameObject[] parts1;
    public GameObject[] parts3;
    public GameObject[] parts4;
    // The two middle alternatives: look, animation, parts.
    public GameObject middleSmallLook;
    public Animation middleSmallAnimation;
    public GameObject[] middleSmallParts;
    public GameObject middleLargeLook;
    public Animation middleLargeAnimation;
    public GameObject[] middleLargeParts;

    public CritterController controller;
    public DeviceProfile deviceProfile;
    public int variant = -1;
    public float scaleFactor;
    public float stepFactor;
    public float marginFactor;
    public float liftFactor;
    public float flingValue;
    public float colliderDrop;
    public float speedFactor;
    public GameObject[][] lookParts;
    // Set by SelectLook, cleared by ResetCreature: the play manager puts
    // back only the critters it dressed.
    public bool lookApplied;
    public bool crowd;

    // scale, step, margin, lift, fling, collider drop, speed
    public static readonly float[,] Variants =
    {
        { 0.95f, 0.95f, 0.25f, 0.95f, 1.05f, 0.5f, 0.95f },
        { 0.9f, 0.9f, 0.5f, 0.9f, 1.1f, 1.0f, 0.9f },
        { 0.85f, 0.85f, 0.75f, 0.85f, 1.3f, 1.5f, 0.85f },
        { 0.8f, 0.8f, 1.0f, 0.8f, 1.5f, 2.0f, 0.8f },
        { 0.75f, 0.75f, 1.25f, 0.75f, 1.75f, 1.0f, 0.75f },
    };
    public static readonly float[] CrawlFloors = { 1.5f, 1.0f, 0.5f };

    void Start()
    {
        PlayManager scene = Find<PlayManager>(GameNames.Objects.PlayManager);
        crowd = scene != null && IsListed(scene.crowdVariants);
        if (!crowd)
            return;
        if (templateController == null)
            templateController = scene.critter;
        if (templateObject == null && templateController != null)
            templateObject = templateController.gameObject;
        Vary(Random.Range(0, 5));
    }

    bool IsListed(CritterVariant[] variants)
    {
        for (int i = 0; variants != null && i < variants.Length; ++i)
        {
            if (variants[i] == this)
                return true;
        }
        return false;
    }

    static T Find<T>(string objectName) where T : Component
    {
        GameObject found = GameObject.Find(objectName);
        return found != null ? found.GetComponent<T>() : null;
    }

    // The start's work with variant v drawn.
    public void Vary(int v)
    {
        controller = GetComponent<CritterController>();
        if (controller == null)
        {
            Debug.LogError("CritterVariant: no critter on " + gameObject.name);
            return;
        }
        controller.useAltStart = true;
        deviceProfile = Find<DeviceProfile>(GameNames.Objects.DeviceProfile);
        variant = v;
        scaleFactor = Variants[v, 0];
        stepFactor = Variants[v, 1];
        marginFactor = Variants[v, 2];
        liftFactor = Variants[v, 3];
        flingValue = Variants[v, 4];
        colliderDrop = Variants[v, 5];
        speedFactor = Variants[v, 6];

        bool small = deviceProfile == null || deviceProfile.qualityTier < 2;
        DestroyObject(small ? middleLargeLook : middleSmallLook);

        if (templateController == null || templateObject == null)
            Debug.LogError("CritterVariant: no main critter to follow on " + gameObject.name);
        else
            Follow();

        BuildLooks(small);
    }

    void Follow()
    {
        transform.localScale = templateObject.transform.localScale * scaleFactor;
        controller.edgeStep = templateController.edgeStep * stepFactor;
        controller.edgeMargin = templateController.edgeMargin * marginFactor;
        if (controller.reactor != null && templateController.reactor != null)
            controller.reactor.liftDepth = templateController.reactor.liftDepth * liftFactor;
        if (controller.reactor != null)
            controller.reactor.flingScale = flingValue;
        BoxCollider box = GetComponent<BoxCollider>();
        if (box != null)
        {
            Vector3 centre = box.center;
            centre.z -= colliderDrop;
            box.center = centre;
        }
        float[] from = templateController.speeds;
        if (controller.speeds == null || controller.speeds.Length < CrawlFloors.Length)
            controller.speeds = new float[6];
        for (int i = 0; i < CrawlFloors.Length; ++i)
        {
            float speed = from != null && i < from.Length ? from[i] * speedFactor : 0f;
            controller.speeds[i] = speed < CrawlFloors[i] ? CrawlFloors[i] : speed;
        }
    }

    void BuildLooks(bool small)
    {
        GameObject[] shown = new GameObject[5];
        Animation[] animations = new Animation[5];
        for (int i = 0; i < 5; ++i)
        {
            shown[i] = looks != null && i < looks.Length ? looks[i] : null;
            animations[i] = lookAnimations != null && i < lookAnimations.Length ? lookAnimations[i] : null;
        }
        shown[2] = small ? middleSmallLook : middleLargeLook;
        animations[2] = small ? middleSmallAnimation : middleLargeAnimation;
        looks = shown;
        lookAnimations = animations;
        lookParts = new GameObject[][] { parts0, parts1, small ? middleSmallParts : middleLargeParts, parts3, parts4 };
    }

    static void DestroyObject(GameObject target)
    {
        if (target != null)
            Object.Destroy(target);
    }

    public GameObject SelectLook(int index)
    {
        if (controller == null || lookParts == null || index < 0 || index >= 5)
        {
            Debug.LogError("CritterVariant: no look " + index + " on " + gameObject.name);
            return gameObject;
        }
        controller.animation = lookAnimations[index];
        controller.parts = lookParts[index];
        for (int i = 0; i < looks.Length; ++i)
        {
            if (looks[i] != null)
                looks[i].SetActiveRecursively(i == index);
        }
        lookApplied = true;
        return gameObject;
    }

    public void ResetCreature()
    {
        lookApplied = false;
        if (controller == null)
            return;
        controller.transitioning = true;
        controller.StopAllCoroutines();
        controller.Reset();
    }

    IEnumerator DestroyLater()
    {
        yield return new WaitForSeconds(2.0f);
        Object.Destroy(gameObject);
    }
}
