using OrrexEngine;

namespace OrrexEngineSceneTests
{
    // Script components the scene tests add; each records what reached it.
    public class Receiver : MonoBehaviour
    {
        public int calls;
        public object lastValue = "never called";

        public void Ping(object value)
        {
            calls++;
            lastValue = value;
        }

        // A message without a value reaches methods without parameters.
        public void Poke()
        {
            calls++;
            lastValue = null;
        }
    }

    public class OtherReceiver : Receiver
    {
    }

    public class Marker : MonoBehaviour
    {
    }
}
