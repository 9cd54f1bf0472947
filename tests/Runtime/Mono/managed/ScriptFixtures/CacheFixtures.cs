using System.Collections;
using OrrexEngine;

// Script classes whose callbacks and messages the method cache checks.
namespace ScriptFixtures
{
    // Named like the engine's collider, to show that only Collision fits a collision message.
    public class Collider
    {
    }

    public class StartVoid : MonoBehaviour
    {
        void Start() { }
    }

    public class StartEnumerator : MonoBehaviour
    {
        IEnumerator Start() { yield return null; }
    }

    public class UpdateEnumerator : MonoBehaviour
    {
        IEnumerator Update() { yield return null; }
    }

    public class AwakeWithInt : MonoBehaviour
    {
        void Awake(int value) { }
    }

    public class ThreeParameterNetworkView : MonoBehaviour
    {
        void OnSerializeNetworkView(object stream, object info, object extra) { }
    }

    public class OneParameterNetworkView : MonoBehaviour
    {
        void OnSerializeNetworkView(object stream) { }
    }

    public class CollisionWithCollider : MonoBehaviour
    {
        void OnCollisionEnter(Collider other) { }
    }

    public class CollisionWithObject : MonoBehaviour
    {
        void OnCollisionEnter(object collision) { }
    }

    public class TwoParameterMessage : MonoBehaviour
    {
        void OnBecameVisible(int a, int b) { }
    }

    public class ParameterOnBareMessage : MonoBehaviour
    {
        void OnBecameInvisible(int a) { }
    }

    public class ValueMessages : MonoBehaviour
    {
        void OnApplicationPause(bool paused) { }
        void OnLevelWasLoaded(int level) { }
        void OnJointBreak(float force) { }
        void OnApplicationFocus(int focused) { }
    }

    public class ObjectMessages : MonoBehaviour
    {
        void OnParticleCollision(GameObject other) { }
        void OnTriggerEnter(Component other) { }
        void OnTriggerExit(Behaviour other) { }
    }

    public class FilterCallbacks : MonoBehaviour
    {
        void OnRenderImage(object source, object destination) { }
        void OnAudioFilterRead(float[] data, int channels) { }
        void OnDestroy(int wrong) { }
    }

    public class WrongAudioFilter : MonoBehaviour
    {
        void OnAudioFilterRead(int[] data, int channels) { }
    }

    public class BaseScript : MonoBehaviour
    {
        public void Update() { }
        public void Helper() { }
    }

    public class DerivedScript : BaseScript
    {
        public new void Update() { }
    }

    public class PlainClass
    {
    }

    public abstract class AbstractScript : MonoBehaviour
    {
    }

    public class ScriptableFixture : ScriptableObject
    {
    }
}
