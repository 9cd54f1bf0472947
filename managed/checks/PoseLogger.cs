using System.Globalization;
using OrrexEngine;

// Logs its game object's world pose every `every` frames, and the force of
// a joint that breaks on it, as lines a check can read back exactly.
public class PoseLogger : MonoBehaviour
{
    public int every = 1;

    void Update()
    {
        if (every <= 0 || Time.frameCount % every != 0)
            return;
        Vector3 p = transform.position;
        Quaternion r = transform.rotation;
        Debug.Log("pose " + name + " " + Time.frameCount + " " + F(p.x) + " " + F(p.y) + " " + F(p.z) + " " +
                  F(r.x) + " " + F(r.y) + " " + F(r.z) + " " + F(r.w));
    }

    void OnJointBreak(float force)
    {
        Debug.Log("joint-break " + name + " " + Time.frameCount + " " + F(force));
    }

    static string F(float value)
    {
        return value.ToString("R", CultureInfo.InvariantCulture);
    }
}
