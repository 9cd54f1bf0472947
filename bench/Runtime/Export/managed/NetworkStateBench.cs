using OrrexEngine;

// A network view's script state as games write it: a place, a turn and a
// count through the script's BitStream every round. NetworkBindingsBench.cpp
// times 1,000 of them against views observing their Transforms.
namespace OrrexBench
{
    public class NetworkStateScript : MonoBehaviour
    {
        // Set from the benchmark: each written round moves the place.
        public static bool moving;

        Vector3 where = new Vector3(1f, 2f, 3f);
        Quaternion turn = Quaternion.identity;
        int count;

        void OnSerializeNetworkView(BitStream stream, NetworkMessageInfo info)
        {
            if (moving && stream.isWriting)
            {
                count++;
                where.x = count * 0.01f;
            }
            stream.Serialize(ref where);
            stream.Serialize(ref turn);
            stream.Serialize(ref count);
        }
    }
}
