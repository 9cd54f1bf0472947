using System.Collections.Generic;
using System.Globalization;
using OrrexEngine;

// Walks its character controller with SimpleMove every frame, logs each
// collider the first time a move touches it, and where it stands at the end.
public class WalkerProbe : MonoBehaviour
{
    readonly List<Collider> met = new List<Collider>();
    CharacterController controller;

    void Start()
    {
        controller = GetComponent<CharacterController>();
    }

    void Update()
    {
        controller.SimpleMove(new Vector3(1.5f, 0f, 0.5f));
    }

    void OnControllerColliderHit(ControllerColliderHit hit)
    {
        if (met.Contains(hit.collider))
            return;
        met.Add(hit.collider);
        Debug.Log("controller-check hit " + hit.gameObject.name);
    }

    void OnApplicationQuit()
    {
        Vector3 p = transform.position;
        Debug.Log("controller-check final x " + F(p.x) + " z " + F(p.z) + " grounded " + controller.isGrounded);
    }

    static string F(float value)
    {
        return value.ToString("F2", CultureInfo.InvariantCulture);
    }
}
