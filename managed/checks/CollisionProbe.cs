using System.Globalization;
using OrrexEngine;

// Logs what the trigger and collision messages hand their receiver; the
// body's probe also casts a ray down onto itself at start.
public class CollisionProbe : MonoBehaviour
{
    void Start()
    {
        if (GetComponent<Rigidbody>() == null)
            return;
        RaycastHit hit;
        if (Physics.Raycast(new Vector3(0f, 10f, 0f), Vector3.down, out hit))
            Report("ray " + hit.collider.gameObject.name + " " + hit.distance.ToString("F3", CultureInfo.InvariantCulture));
        else
            Report("ray none");
    }

    void OnTriggerEnter(Collider other)
    {
        Report(name + " OnTriggerEnter " + other.gameObject.name);
    }

    void OnCollisionEnter(Collision collision)
    {
        ContactPoint[] contacts = collision.contacts;
        string self = contacts.Length > 0 ? contacts[0].thisCollider.gameObject.name : "none";
        Report(name + " OnCollisionEnter other " + collision.collider.gameObject.name + " rigidbody " +
               (collision.rigidbody != null ? collision.rigidbody.name : "none") + " contacts " + contacts.Length +
               " this " + self + " speed " +
               collision.relativeVelocity.magnitude.ToString("F1", CultureInfo.InvariantCulture));
    }

    static void Report(string text)
    {
        Debug.Log("collision-check " + text);
    }
}
