using System.Collections;
using System.Globalization;
using OrrexEngine;

// Moves its transform along x at the stored speed and turns back after one
// second of game time.
public class SampleMover : MonoBehaviour
{
    // The scene stores its own value; this one is for a fresh component.
    public float speed = 1;

    IEnumerator Start()
    {
        Debug.Log("SampleMover start: speed " + Format(speed));
        yield return new WaitForSeconds(1);
        speed = -speed;
        Debug.Log("SampleMover reversed: speed " + Format(speed) + " x=" + Format(transform.position.x));
    }

    void Update()
    {
        Vector3 position = transform.position;
        position.x += speed * Time.deltaTime;
        transform.position = position;
    }

    void OnApplicationQuit()
    {
        Debug.Log("SampleMover quit: x=" + Format(transform.position.x));
    }

    static string Format(float value)
    {
        return value.ToString("F2", CultureInfo.InvariantCulture);
    }
}
