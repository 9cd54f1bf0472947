using System.Collections;
using OrrexEngine;

// Keeps varying the pitch and loudness of a sound that plays elsewhere; it
// never starts or stops the sound itself. Quieter when the progress store's
// option4 (the voiced sounds) is off.
public class AmbientVoice : MonoBehaviour
{
    public AudioSource source;
    public ProgressStore progress;

    const string VoiceRoutine = "Voice";

    // Also called by the critter when it appears.
    public void Start()
    {
        GameObject store = GameObject.Find(GameNames.Objects.ProgressStore);
        progress = store != null ? store.GetComponent<ProgressStore>() : null;
        StartCoroutine(VoiceRoutine);
    }

    public void StopRoutines()
    {
        StopAllCoroutines();
    }

    IEnumerator Voice()
    {
        yield return new WaitForSeconds(Random.Range(1.0f, 3.0f));
        if (source != null)
        {
            source.pitch = Random.Range(0.5f, 1.4f);
            if (progress != null && progress.option4)
                source.volume = Random.Range(0.15f, 1.0f);
            else
                source.volume = Random.Range(0.045f, 0.3f);
        }
        StartCoroutine(VoiceRoutine);
    }
}
