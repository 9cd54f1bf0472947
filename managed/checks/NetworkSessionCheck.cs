using System;
using OrrexEngine;

// One side of a two-player session on 127.0.0.1, by ORREX_CHECK_ROLE
// ("server" or "client") and ORREX_CHECK_PORT: the server greets the player
// that connects with a remote call and a synchronised counter of 7, the
// client answers the greeting, and each side logs what reached it. The
// client leaves once it has the greeting and the counter; the server quits
// when the client is gone.
public class NetworkSessionCheck : MonoBehaviour
{
    public int counter;
    bool greeted;
    bool counted;

    void Start()
    {
        string role = Environment.GetEnvironmentVariable("ORREX_CHECK_ROLE");
        int port = int.Parse(Environment.GetEnvironmentVariable("ORREX_CHECK_PORT") ?? "0");
        if (role == "server")
            Debug.Log("NetCheck: server " + (int)Network.InitializeServer(4, port, false));
        else if (role == "client")
            Debug.Log("NetCheck: connect " + (int)Network.Connect("127.0.0.1", port));
        else
            Debug.LogError("NetCheck: ORREX_CHECK_ROLE must be server or client, not '" + role + "'");
    }

    void OnPlayerConnected(NetworkPlayer player)
    {
        Debug.Log("NetCheck: player connected " + player);
        counter = 7;
        networkView.RPC("Greet", RPCMode.Others, "hello", 42);
    }

    void OnPlayerDisconnected(NetworkPlayer player)
    {
        Debug.Log("NetCheck: player disconnected " + player);
        Application.Quit();
    }

    void OnConnectedToServer()
    {
        Debug.Log("NetCheck: connected as " + Network.player);
    }

    [RPC]
    void Greet(string text, int number, NetworkMessageInfo info)
    {
        Debug.Log("NetCheck: Greet " + text + " " + number + " from " + info.sender);
        networkView.RPC("Reply", RPCMode.Server, "thanks");
        greeted = true;
        LeaveWhenDone();
    }

    [RPC]
    void Reply(string text, NetworkMessageInfo info)
    {
        Debug.Log("NetCheck: Reply " + text + " from " + info.sender);
    }

    void OnSerializeNetworkView(BitStream stream, NetworkMessageInfo info)
    {
        stream.Serialize(ref counter);
        if (stream.isReading && counter == 7 && !counted)
        {
            Debug.Log("NetCheck: state " + counter + " from " + info.sender);
            counted = true;
            LeaveWhenDone();
        }
    }

    void LeaveWhenDone()
    {
        if (!greeted || !counted)
            return;
        Network.Disconnect();
        Application.Quit();
    }
}
