using System.Collections;
using OrrexEngine;

// Finds the play manager once it exists, looking again each second, and
// lets a single screen corner end a game.
public class SceneLink : MonoBehaviour
{
    public bool enabledAtStart;
    public GameObject sceneObject;
    public PlayManager controller;
    public TitleScreen linked;
    public ProgressStore store;

    const float RetryWait = 1f;

    void Start()
    {
        if (!enabledAtStart)
            return;
        Debug.Log("SceneLink: looking for the play manager");
        StartCoroutine(Link());
    }

    IEnumerator Link()
    {
        yield return new WaitForSeconds(RetryWait);
        sceneObject = GameObject.Find(GameNames.Objects.PlayManager);
        if (sceneObject == null)
        {
            StartCoroutine(Link());
            yield break;
        }
        controller = sceneObject.GetComponent<PlayManager>();
        linked = Find<TitleScreen>(GameNames.Objects.TitleScreen);
        store = Find<ProgressStore>(GameNames.Objects.ProgressStore);
        if (controller != null)
            controller.cornersNeeded = 1;
    }

    static T Find<T>(string objectName) where T : Component
    {
        GameObject found = GameObject.Find(objectName);
        return found != null ? found.GetComponent<T>() : null;
    }
}
