using System;
using System.Collections;
using OrrexEngine;

// Script classes that record their callbacks as "<game object>.<callback>".
namespace ScriptFixtures
{
    public class Recorder : MonoBehaviour
    {
        protected void Add(string what) { Native.Trace(name + "." + what); }

        void Awake() { Add("Awake"); }
        void OnEnable() { Add("OnEnable"); }
        void Start() { Add("Start"); }
        void FixedUpdate() { Add("FixedUpdate"); }
        void Update() { Add("Update"); }
        void LateUpdate() { Add("LateUpdate"); }
        void OnDisable() { Add("OnDisable"); }
        void OnDestroy() { Add("OnDestroy"); }
    }

    public class AwakeAndStart : MonoBehaviour
    {
        void Awake() { Native.Trace(name + ".Awake"); }
        void Start() { Native.Trace(name + ".Start"); }
    }

    public class AwakeDisable : MonoBehaviour
    {
        void Awake() { Native.Trace(name + ".Awake"); }
        void OnDisable() { Native.Trace(name + ".OnDisable"); }
    }

    public class UpdateOnly : MonoBehaviour
    {
        void Update() { Native.Trace(name + ".Update"); }
    }

    public class UpdateOnlyToo : MonoBehaviour
    {
        void Update() { Native.Trace(name + ".Update"); }
    }

    public class StartAndUpdate : MonoBehaviour
    {
        void Start() { Native.Trace(name + ".Start"); }
        void Update() { Native.Trace(name + ".Update"); }
        void LateUpdate() { Native.Trace(name + ".LateUpdate"); }
    }

    public class ThrowingUpdate : MonoBehaviour
    {
        void Update()
        {
            throw new InvalidOperationException("update failed"); // throw-site: ThrowingUpdate.Update
        }
    }

    public class ThrowingConstructor : MonoBehaviour
    {
        public ThrowingConstructor()
        {
            throw new InvalidOperationException("constructor failed");
        }
    }

    public class MainAndStart : MonoBehaviour
    {
        void Main() { Native.Trace(name + ".Main"); }
        void Start() { Native.Trace(name + ".Start"); }
    }

    // Destroys its own game object while it is being destroyed.
    public class DestroysOwnGameObjectOnDestroy : MonoBehaviour
    {
        void OnDestroy()
        {
            Native.Trace(name + ".OnDestroy");
            Native.DestroyImmediate(Native.GameObjectOf(this));
        }
    }

    // Destroys itself from Update.
    public class DestroysItselfInUpdate : MonoBehaviour
    {
        void Update()
        {
            Native.Trace(name + ".Update");
            Native.DestroyImmediate(this);
        }
    }

    public class ValidateRecorder : MonoBehaviour
    {
        void OnValidate() { Native.Trace(name + ".OnValidate"); }
        void Reset() { Native.Trace(name + ".Reset"); }
    }

    public class RenderObjectRecorder : MonoBehaviour
    {
        void Start() { Native.Trace(name + ".Start"); }
        void OnRenderObject() { Native.Trace(name + ".OnRenderObject"); }
    }

    public class MessageMasks : MonoBehaviour
    {
        void OnCollisionStay() { }
        void OnWillRenderObject() { }
    }

    // Targets of calls with one argument and of engine messages.
    public class MessageTargets : MonoBehaviour
    {
        void TakesInt(int value) { Native.Trace("int " + value); }
        void TakesFloat(float value) { Native.Trace("float " + value); }
        void TakesDouble(double value) { Native.Trace("double " + value); }
        void TakesLong(long value) { Native.Trace("long " + value); }
        void TakesTwo(int a, int b) { Native.Trace("two"); }
        void NoParameters() { Native.Trace("none"); }
        // Each receiver by its instance ID; the test's hook may change the game object meanwhile.
        void OnApplicationPause(bool paused) { Native.Trace("pause " + GetInstanceID() + " " + paused); Native.Hook(this); }
        void OnLevelWasLoaded(int level) { Native.Trace(name + ".OnLevelWasLoaded " + level); }
        void OnJointBreak(float force) { Native.Trace(name + ".OnJointBreak " + force); }
        void OnParticleCollision(GameObject other) { Native.Trace(name + ".OnParticleCollision " + other.name); }
        void OnPreCull() { Native.Trace(name + ".OnPreCull"); }
    }

    public class ScriptableRecorder : ScriptableObject
    {
        void Awake() { Native.Trace("scriptable.Awake"); }
        void OnEnable() { Native.Trace("scriptable.OnEnable"); }
        void OnDisable() { Native.Trace("scriptable.OnDisable"); }
        void OnDestroy() { Native.Trace("scriptable.OnDestroy"); }
    }

    public interface IDamageable
    {
        void Damage();
    }

    public class Damageable : MonoBehaviour, IDamageable
    {
        public void Damage() { }
    }
}
