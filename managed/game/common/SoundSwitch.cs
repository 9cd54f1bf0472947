using System.Collections;
using OrrexEngine;

// Mutes and unmutes the whole game through the listener and remembers the
// choice in the progress store. The game starts silent and turns the sound
// on a second later, so the first frames' loading makes no noise.
public class SoundSwitch : MonoBehaviour
{
    public GameObject switchObject;
    public ProgressStore progress;

    const float StartWait = 1.0f;

    void Start()
    {
        GameObject store = GameObject.Find(GameNames.Objects.ProgressStore);
        progress = store != null ? store.GetComponent<ProgressStore>() : null;
        if (progress == null)
            Debug.LogError("SoundSwitch: no " + GameNames.Objects.ProgressStore + " found");
        StartCoroutine(StartRoutine());
    }

    public void Mute()
    {
        AudioListener.volume = 0f;
        if (progress == null)
            return;
        progress.soundOn = false;
        progress.RequestSave();
    }

    public void Unmute()
    {
        AudioListener.volume = 1f;
        if (progress == null)
            return;
        progress.soundOn = true;
        progress.RequestSave();
    }

    public void Hide()
    {
        if (switchObject != null)
            switchObject.SetActiveRecursively(false);
        AudioListener.volume = 1f;
    }

    // The stored choice wins over the volume Hide left.
    public void Show()
    {
        AudioListener.volume = progress != null && progress.soundOn ? 1f : 0f;
        if (switchObject != null)
            switchObject.SetActiveRecursively(true);
    }

    IEnumerator StartRoutine()
    {
        AudioListener.volume = 0f;
        yield return new WaitForSeconds(StartWait);
        if (progress != null && progress.soundOn)
            Unmute();
    }
}
