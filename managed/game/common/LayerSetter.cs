using System.Collections;
using OrrexEngine;

// Puts its object, and with recursive all its descendants, on the named
// layer a second after start.
public class LayerSetter : MonoBehaviour
{
    public string layerName = "";
    public bool recursive;

    IEnumerator Start()
    {
        yield return new WaitForSeconds(1f);
        Apply(gameObject);
    }

    public void Apply(GameObject go)
    {
        go.layer = LayerMask.NameToLayer(layerName);
        if (!recursive)
            return;
        foreach (Transform child in go.transform)
            Apply(child.gameObject);
    }
}
