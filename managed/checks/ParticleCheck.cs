using OrrexEngine;

// The script particle check: three particle-system records in the top row
// (red, green, blue) and three legacy particles in the bottom row (yellow,
// cyan, magenta), all placed by the script at Start, and at frame 5 a count
// of what each holds.
public class ParticleCheck : MonoBehaviour
{
    ParticleSystem system;
    ParticleEmitter emitter;
    bool reported;

    void Start()
    {
        system = (ParticleSystem)GameObject.Find("System").GetComponent(typeof(ParticleSystem));
        system.Play();
        ParticleSystem.Particle[] records = new ParticleSystem.Particle[3];
        Color32[] colours = { new Color32(255, 0, 0, 255), new Color32(0, 255, 0, 255), new Color32(0, 0, 255, 255) };
        for (int i = 0; i < 3; i++)
        {
            records[i].position = new Vector3(-3f + 3f * i, 2f, 0f);
            records[i].size = 1f;
            records[i].lifetime = 100f;
            records[i].startLifetime = 100f;
            records[i].color = colours[i];
        }
        system.SetParticles(records, 3);

        emitter = (ParticleEmitter)GameObject.Find("Legacy").GetComponent(typeof(ParticleEmitter));
        emitter.Emit(new Vector3(-3f, -2f, 0f), Vector3.zero, 1f, 100f, new Color(1f, 1f, 0f, 1f));
        emitter.Emit(new Vector3(0f, -2f, 0f), Vector3.zero, 1f, 100f, new Color(0f, 1f, 1f, 1f));
        emitter.Emit(new Vector3(3f, -2f, 0f), Vector3.zero, 1f, 100f, new Color(1f, 0f, 1f, 1f), 90f, 0f);
    }

    void Update()
    {
        if (reported || Time.frameCount < 5)
            return;
        reported = true;
        ParticleSystem.Particle[] copied = new ParticleSystem.Particle[5];
        Debug.Log("ParticleCheck: system holds " + system.particleCount + ", copied " + system.GetParticles(copied));
        Particle[] legacy = emitter.particles;
        Debug.Log("ParticleCheck: legacy holds " + emitter.particleCount + ", rotation " +
            Mathf.RoundToInt(legacy[2].rotation));
    }
}
