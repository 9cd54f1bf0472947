using System.Globalization;
using OrrexEngine;

// Logs every trigger and collision message its game object receives, with
// the frame, and the final pose when the player quits.
public class PhysicsDropProbe : MonoBehaviour
{
    void OnCollisionEnter() { Report("OnCollisionEnter"); }
    void OnCollisionStay() { Report("OnCollisionStay"); }
    void OnCollisionExit() { Report("OnCollisionExit"); }
    void OnTriggerEnter() { Report("OnTriggerEnter"); }
    void OnTriggerStay() { Report("OnTriggerStay"); }
    void OnTriggerExit() { Report("OnTriggerExit"); }

    void OnApplicationQuit()
    {
        Vector3 p = transform.position;
        Quaternion r = transform.rotation;
        Debug.Log("PhysicsDrop: final " + name + " position (" + F(p.x) + ", " + F(p.y) + ", " + F(p.z) +
                  ") rotation (" + F(r.x) + ", " + F(r.y) + ", " + F(r.z) + ", " + F(r.w) + ")");
    }

    void Report(string message)
    {
        Debug.Log("PhysicsDrop: " + message + " " + name + " frame " + Time.frameCount);
    }

    static string F(float value)
    {
        return value.ToString("R", CultureInfo.InvariantCulture);
    }
}
