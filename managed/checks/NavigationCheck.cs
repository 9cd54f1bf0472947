using System.Globalization;
using OrrexEngine;

// Drives its agent from script across the scripted-agents level: logs the
// layer, sample and ray queries at start, walks to the far side, completes
// the off-mesh link over the hole by hand, and logs how close it got.
public class NavigationCheck : MonoBehaviour
{
    static readonly Vector3 Destination = new Vector3(11f, 0f, 6.5f);
    NavMeshAgent agent;
    bool linkSeen;

    void Start()
    {
        agent = (NavMeshAgent)GetComponent(typeof(NavMeshAgent));
        int jump = NavMesh.GetNavMeshLayerFromName("Jump");
        Report("layer Jump " + jump + " cost " + Format(NavMesh.GetLayerCost(jump), "F1"));
        NavMeshHit hit;
        Report("sample hole " + NavMesh.SamplePosition(new Vector3(6f, 0f, 6f), out hit, 1f, -1));
        bool blocked = NavMesh.Raycast(new Vector3(1f, 0f, 5f), new Vector3(11f, 0f, 5f), out hit, -1);
        Report("ray blocked " + blocked + " x " + Format(hit.position.x, "F1"));
        agent.SetDestination(Destination);
    }

    void Update()
    {
        if (linkSeen || !agent.isOnOffMeshLink)
            return;
        linkSeen = true;
        OffMeshLinkData link = agent.currentOffMeshLinkData;
        Report("link valid " + link.valid + " activated " + link.activated +
               " start " + Format(link.startPos.x, "F1") + " " + Format(link.startPos.z, "F1") +
               " end " + Format(link.endPos.x, "F1") + " " + Format(link.endPos.z, "F1") +
               " component " + (link.offMeshLink != null ? link.offMeshLink.name : "none"));
        agent.CompleteOffMeshLink();
    }

    void OnApplicationQuit()
    {
        Report("arrived distance " + Format(Vector3.Distance(transform.position, Destination), "F3"));
    }

    static string Format(float value, string format)
    {
        return value.ToString(format, CultureInfo.InvariantCulture);
    }

    static void Report(string text)
    {
        Debug.Log("nav-check " + text);
    }
}
