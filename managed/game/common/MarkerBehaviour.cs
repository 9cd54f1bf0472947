using OrrexEngine;

// Marks an object for the scene; it does nothing itself.
public class MarkerBehaviour : MonoBehaviour
{
}
