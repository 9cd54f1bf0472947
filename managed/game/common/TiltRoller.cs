using OrrexEngine;

// Pushes its rigid body with the device's tilt (cut to one g) or, with
// useAxes, with the two input axes.
public class TiltRoller : MonoBehaviour
{
    public float force = 40f;
    public bool useAxes;
    public Vector3 dir;

    void FixedUpdate()
    {
        PushStep();
    }

    public void PushStep()
    {
        dir = Vector3.zero;
        if (!useAxes)
        {
            Vector3 a = iPhoneInput.acceleration;
            dir = new Vector3(a.x, a.y, 0f);
            if (dir.sqrMagnitude > 1f)
                dir.Normalize();
        }
        else
        {
            dir = new Vector3(Input.GetAxis(GameNames.Axes.Horizontal), Input.GetAxis(GameNames.Axes.Vertical), 0f);
        }
        if (rigidbody != null)
            rigidbody.AddForce(dir * force);
    }
}
