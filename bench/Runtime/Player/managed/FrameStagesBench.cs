using OrrexEngine;

// The script of the frame-stage benchmark's sprites: moves its transform
// along x at its speed and turns back after each unit, as the sample's mover
// does, without logging.
namespace OrrexFrameBench
{
    public class FrameStagesMover : MonoBehaviour
    {
        public float speed = 2.5f;
        float travelled;

        void Update()
        {
            float step = speed * Time.deltaTime;
            Vector3 position = transform.position;
            position.x += step;
            transform.position = position;
            travelled += step;
            if (travelled > 1.0f || travelled < 0.0f)
                speed = -speed;
        }
    }
}
