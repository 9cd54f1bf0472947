using OrrexEngine;

// Scene glue: keeps its game object, and with it everything it references,
// across level loads. The content expander gives one to every root object of
// a level source with "keepRoots": true.
public class KeepAcrossLoads : MonoBehaviour
{
    void Awake()
    {
        DontDestroyOnLoad(gameObject);
    }
}
