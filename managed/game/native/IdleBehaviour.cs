using OrrexEngine;

// A behaviour that does nothing, for objects that only need one.
public class IdleBehaviour : MonoBehaviour
{
    void Start()
    {
    }

    void Update()
    {
    }
}
