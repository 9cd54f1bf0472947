using OrrexEngine;

// A scriptable-object asset a ReferenceProbe refers to.
public class ReferenceProbeAsset : ScriptableObject
{
    public int level;
    public GameObject prefab;
}
