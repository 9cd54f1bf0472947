using OrrexEngine;

// Holds one reference field of each kind a content source can fill, so that
// a check bundle shows them built and resolved at load.
public class ReferenceProbe : MonoBehaviour
{
    public GameObject target;
    public Transform targetTransform;
    public Camera viewer;
    public Renderer targetRenderer;
    public ReferenceProbe partner;
    public GameObject critterPrefab;
    public ReferenceProbeAsset settings;
    public GameObject[] targets;
    public ReferenceProbe[] partners;
}
