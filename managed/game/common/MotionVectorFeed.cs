using OrrexEngine;

// Hands the renderer's material a smoothed motion vector (at most 1 long)
// for a shader to bend or wobble the object by: the negated rigid-body
// velocity, the world gravity and Perlin noise, each when switched on.
public class MotionVectorFeed : MonoBehaviour
{
    // Per second: how fast the fed vector follows its target.
    public float response = 10f;
    public bool useVelocity;
    public float velocityScale = 1f;
    public bool useGravity;
    public float gravityScale = 0.1f;
    public bool useNoise;
    public Vector3 noiseScale = new Vector3(1f, 1f, 1f);
    // Times Time.time when sampling the noise.
    public float noiseFrequency = 1f;

    public Vector3 motion;
    // One row of the noise per axis.
    public Vector3 noiseSeed;

    void Start()
    {
        noiseSeed.x = Random.Range(0f, 65535f);
        noiseSeed.y = Random.Range(0f, 65535f);
        noiseSeed.z = Random.Range(0f, 65535f);
    }

    void Update()
    {
        Vector3 target = Vector3.zero;
        if (useVelocity && rigidbody != null)
            target = -rigidbody.velocity * velocityScale;
        if (useGravity)
            target += Physics.gravity * gravityScale;
        if (useNoise)
            target += Vector3.Scale(Noise(noiseFrequency), noiseScale);
        target = Vector3.ClampMagnitude(target, 1f);
        motion = Vector3.Lerp(motion, target, Time.deltaTime * response);
        renderer.material.SetVector(GameNames.Properties.MotionVector, new Vector4(motion.x, motion.y, motion.z, 0f));
    }

    // Each axis in -1..1.
    public virtual Vector3 Noise(float frequency)
    {
        float at = Time.time * frequency;
        return new Vector3(Mathf.Lerp(-1f, 1f, Mathf.PerlinNoise(noiseSeed.x, at)),
                           Mathf.Lerp(-1f, 1f, Mathf.PerlinNoise(noiseSeed.y, at)),
                           Mathf.Lerp(-1f, 1f, Mathf.PerlinNoise(noiseSeed.z, at)));
    }

    public void Main()
    {
    }
}
