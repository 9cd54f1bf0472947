// Remote calls between this process's network manager, running the NetProbe
// script, and raw kit peers on 127.0.0.1 that forge and read call frames.
#include "ScriptedNetworkTest.h"

namespace
{
// Runs the network manager with a scripted game object against raw kit peers over loopback. In
// most tests the manager is the server: StartServer gives the port, Join registers each raw peer
// as a player, the peers send forged call frames, and Drain runs the manager's frames while
// collecting what comes back. Results are read from the script trace, the captured log, the
// buffered calls and the frames the peers received. Drain has to come before those checks, because
// it is what lets the manager handle the frames. The last test turns the roles round, with a raw
// peer acting as the server.
class RemoteCallTest : public ScriptedNetworkTest
{
protected:
    void SetUp() override
    {
        // The base set-up comes first because it creates the manager and puts it in its table
        // slot; AddView then re-enables the view so that it joins that manager's lists.
        ScriptedNetworkTest::SetUp();
        m_Probe = &NewGameObject("Probe");
        m_View = &AddView(*m_Probe);
        // The same ID that Ping() writes into its headers; a forged call finds this view through
        // it.
        m_View->SetViewID(NetworkViewID::Scene(1));
        AddScript(*m_Probe, "NetProbe");
        // Drops whatever adding the script may have traced, since the tests compare the whole
        // trace.
        Entries().clear();
    }

    Orrex::GameObject* m_Probe = nullptr;
    NetworkView* m_View = nullptr;
};

// A header alone is a complete call of Ping: its one declared parameter is the message info, which
// the receiving side fills in and the frame does not carry.
NetKitBitStream Ping(int mode, bool relay = false, int target = 0)
{
    return CallHeader(NetworkViewID::Scene(1), mode, relay, target);
}
} // namespace

TEST_F(RemoteCallTest, TheManagedMessageInfoIsTheNativeMirror)
{
    ASSERT_NE(Common().networkMessageInfo, nullptr);
    // mono_class_value_size gives the unboxed size, without the object header, so it can be
    // compared with sizeof of the native struct. A field added on one side alone makes the sizes
    // differ unless padding absorbs it.
    EXPECT_EQ(mono_class_value_size(Common().networkMessageInfo, nullptr), int(sizeof(NetworkMessageInfoMirror)));
    EXPECT_EQ(mono_class_value_size(Common().networkViewID, nullptr), int(sizeof(NetworkViewID)));
    EXPECT_EQ(mono_class_value_size(Common().networkPlayer, nullptr), 4);
    // The [RPC] names of both scripts are the peer's calls; others are not.
    EXPECT_TRUE(m_Manager->GetKitPeer().IsRemoteCallRegistered("Ping"));
    EXPECT_TRUE(m_Manager->GetKitPeer().IsRemoteCallRegistered("Shared"));
    EXPECT_FALSE(m_Manager->GetKitPeer().IsRemoteCallRegistered("NotRemote"));
}

TEST_F(RemoteCallTest, AClientsModeDecidesWhoRunsItsCall)
{
    uint16_t port = StartServer();
    RawPeer a, b;
    // The order of joining fixes the player numbers: A becomes 1 and B becomes 2. The "from 1" in
    // the traces and the target 2 in the targeted call depend on it.
    Join(a, port);
    Join(b, port);
    struct Case
    {
        int mode;
        // How many call frames each raw peer should receive for this mode; the caller gets none of
        // its own back.
        size_t toA, toB;
    };
    // The caller runs mode 2 itself; the server runs every mode and relays 1 and 2.
    for (const Case& c : { Case { kCallServer, 0, 0 }, Case { kCallOthers, 0, 1 }, Case { kCallAll, 0, 1 } })
    {
        SCOPED_TRACE(c.mode);
        // The trace is compared as a whole, so an entry left from the previous mode would fail
        // this one.
        Entries().clear();
        ASSERT_TRUE(a.Call("Ping", Ping(c.mode)));
        std::vector<std::vector<ReceivedCall>> calls = Drain({ &a, &b });
        EXPECT_EQ(Entries(), Trace { "NetProbe.Ping from 1" });
        EXPECT_EQ(calls[0].size(), c.toA);
        // An assertion rather than an expectation, because calls[1][0] is read below.
        ASSERT_EQ(calls[1].size(), c.toB);
        if (c.toB == 0)
            continue;
        // Relayed unchanged: B reads A's header.
        EXPECT_EQ(calls[1][0].name, "Ping");
        RemoteCallHeader header;
        ASSERT_TRUE(ReadCallHeader(calls[1][0].parameters, header));
        EXPECT_EQ(header.mode, c.mode);
        EXPECT_EQ(header.viewID, NetworkViewID::Scene(1));
    }
    // None of the three modes carried kCallBuffered, so relaying alone must not store anything.
    EXPECT_TRUE(m_Manager->GetBufferedCalls().empty());
}

TEST_F(RemoteCallTest, BufferedCallsReachLaterPlayersUntilTheirOwnerRemovesThem)
{
    uint16_t port = StartServer();
    // C joins while the call is buffered and C2 after it was removed, so each needs a fresh peer.
    RawPeer a, c, c2;
    Join(a, port);
    // kCallBuffered is a flag added to a mode: the call is delivered as usual and also kept for
    // players who join later.
    ASSERT_TRUE(a.Call("Ping", Ping(kCallAll | kCallBuffered)));
    Drain({ &a });
    ASSERT_EQ(m_Manager->GetBufferedCalls().size(), 1u);
    EXPECT_EQ(m_Manager->GetBufferedCalls()[0].player, 1);
    EXPECT_EQ(m_Manager->GetBufferedCalls()[0].name, "Ping");

    // Join drains after the initialisation reply, so what it returns is the replayed buffer.
    std::vector<ReceivedCall> late = Join(c, port);
    ASSERT_EQ(late.size(), 1u);
    EXPECT_EQ(late[0].name, "Ping");

    // Another player's number, and -1, are refused from a client.
    LogCapture log;
    for (uint32_t player : { 2u, 0xFFFFFFFFu })
        ASSERT_TRUE(a.Send(RemoveCallsMessage(player)));
    Drain({ &a });
    // One refusal for each forged number, and the buffered call survives both.
    EXPECT_EQ(log.CountContaining("Refused message 130 from"), 2u);
    ASSERT_EQ(m_Manager->GetBufferedCalls().size(), 1u);

    // A is player 1 and owns the call, so this request is honoured.
    ASSERT_TRUE(a.Send(RemoveCallsMessage(1)));
    Drain({ &a });
    EXPECT_TRUE(m_Manager->GetBufferedCalls().empty());
    EXPECT_EQ(log.CountContaining("1 RPC function were removed with RemoveRPC"), 1u);
    EXPECT_EQ(log.CountContaining("RPC Ping with SceneID: 1 Level Prefix: 0, player ID 1 and group 0, removed from RPC buffer."), 1u);
    EXPECT_TRUE(Join(c2, port).empty());
}

TEST_F(RemoteCallTest, ATargetedCallPassesThroughTheServerUnrun)
{
    uint16_t port = StartServer();
    RawPeer a, b;
    Join(a, port);
    Join(b, port);
    // Asks the server to relay to player 2, which is B.
    NetKitBitStream call = Ping(kCallTarget, true, 2);
    ASSERT_TRUE(a.Call("Ping", call));
    std::vector<std::vector<ReceivedCall>> calls = Drain({ &a, &b });
    // The server has both the view and the script, so an empty trace shows that it only forwarded
    // the call.
    EXPECT_TRUE(Entries().empty());
    EXPECT_TRUE(calls[0].empty());
    ASSERT_EQ(calls[1].size(), 1u);
    RemoteCallHeader header;
    ASSERT_TRUE(ReadCallHeader(calls[1][0].parameters, header));
    EXPECT_EQ(header.mode, kCallTarget);
    // The server clears the relay flag before forwarding, so B gets a call to run and not one to
    // pass on.
    EXPECT_FALSE(header.relay);

    // To a player that is not there: logged, nothing sent.
    LogCapture log;
    ASSERT_TRUE(a.Call("Ping", Ping(kCallTarget, true, 9)));
    calls = Drain({ &a, &b });
    EXPECT_EQ(log.CountContaining("Couldn't relay RPC call 'Ping' because the player 9 is not connected"), 1u);
    EXPECT_TRUE(calls[1].empty());
}

TEST_F(RemoteCallTest, TheServerRefusesCallsFromUnregisteredLinksAndCapsEachPlayersBuffer)
{
    uint16_t port = StartServer();
    RawPeer early, a;
    // Connected but not joined: the link exists, yet no initialisation request was sent, so it has
    // no player number.
    ASSERT_TRUE(early.ConnectTo(port));
    {
        LogCapture log;
        // The send itself succeeds; the refusal happens when the server handles the frame, before
        // the call is run or buffered.
        ASSERT_TRUE(early.Call("Ping", Ping(kCallAll | kCallBuffered)));
        Drain({ &early });
        EXPECT_EQ(log.CountContaining("Refused call 'Ping' from"), 1u);
        EXPECT_TRUE(Entries().empty());
        EXPECT_TRUE(m_Manager->GetBufferedCalls().empty());
    }
    Join(a, port);
    // The first limit is the one reached here: five calls against room for three.
    m_Manager->SetBufferedCallLimits(3, 1u << 20);
    LogCapture log;
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(a.Call("Ping", Ping(kCallServer | kCallBuffered)));
    Drain({ &a }, 250);
    // A full buffer does not stop a call from running: five run, three are stored and the other
    // two are logged.
    EXPECT_EQ(TraceCount("NetProbe.Ping from 1"), 5u);
    EXPECT_EQ(m_Manager->GetBufferedCalls().size(), 3u);
    EXPECT_EQ(log.CountContaining("The RPC buffer of player 1 is full"), 2u);
}

TEST_F(RemoteCallTest, ArrivingArgumentsAreDecodedWithinTheBytesThatCame)
{
    uint16_t port = StartServer();
    RawPeer a;
    Join(a, port);

    // Arguments follow the header with no names or kinds the receiver could reorder by, so they
    // are written in the order in which Values declares them.
    NetKitBitStream values = Ping(kCallServer);
    WriteValue(values, kCallArgumentInt, 7);
    // WriteValue takes an int, so 2.5 needs a value filled in by hand.
    RemoteCallValue amount;
    amount.kind = kCallArgumentFloat;
    amount.f[0] = 2.5f;
    WriteCallValue(values, amount);
    // The accented letter takes two bytes in UTF-8, so a decoder that mapped bytes to characters
    // one by one would change the traced text.
    WriteValue(values, kCallArgumentString, 0, "h\xC3\xA9llo");
    RemoteCallValue where;
    where.kind = kCallArgumentVector3;
    where.f[0] = 1, where.f[1] = 2, where.f[2] = 3;
    WriteCallValue(values, where);
    RemoteCallValue bytes;
    bytes.kind = kCallArgumentBytes;
    bytes.bytes = { 1, 2, 255 };
    WriteCallValue(values, bytes);
    ASSERT_TRUE(a.Call("Values", values));

    NetKitBitStream kinds = Ping(kCallServer);
    RemoteCallValue flag;
    flag.kind = kCallArgumentBool;
    flag.b = true;
    WriteCallValue(kinds, flag);
    WriteValue(kinds, kCallArgumentPlayer, 3);
    RemoteCallValue view;
    view.kind = kCallArgumentViewID;
    // Traced as "AllocatedID: 60", apart from the scene ID of the view that receives the call.
    view.viewID = NetworkViewID::Allocated(60);
    WriteCallValue(kinds, view);
    RemoteCallValue turn;
    turn.kind = kCallArgumentQuaternion;
    turn.f[3] = 1;
    WriteCallValue(kinds, turn);
    ASSERT_TRUE(a.Call("Kinds", kinds));
    Drain({ &a });
    // Both calls are reliable and ordered on one channel, so Values is traced before Kinds.
    EXPECT_EQ(Entries(), (Trace { "NetProbe.Values 7 2.5 h\xC3\xA9llo (1, 2, 3) 01-02-FF from 1",
                             "NetProbe.Kinds True 3 AllocatedID: 60 (0, 0, 0, 1) view SceneID: 1 Level Prefix: 0 from 1" }));

    // A huge byte-array length, a frame cut short, a string length past the
    // limit (null), and a method whose parameter kind has no encoding.
    NetKitBitStream huge = Ping(kCallServer);
    WriteValue(huge, kCallArgumentInt, 7);
    WriteValue(huge, kCallArgumentFloat, 2);
    WriteValue(huge, kCallArgumentString, 0, "x");
    WriteCallValue(huge, where);
    // Written raw, because WriteCallValue would produce a length that matches its bytes. It
    // announces 2147483647 bytes and a single one follows.
    huge.WriteUInt32(0x7FFFFFFF);
    huge.WriteUInt8(1);
    // Stops after the int, so the read runs out at the float.
    NetKitBitStream cut = Ping(kCallServer);
    WriteValue(cut, kCallArgumentInt, 7);
    NetKitBitStream badText = Ping(kCallServer);
    // The length field is 13 bits wide and can hold up to 8191, so 8000 can be written although it
    // is past the 4096 limit.
    badText.WriteBits(8000, 13);
    NetKitBitStream wide = Ping(kCallServer);
    // Two words are 64 bits, as many as the double parameter would take, so the call fails because
    // of the kind and not for lack of data.
    wide.WriteUInt32(1);
    wide.WriteUInt32(2);
    Entries().clear();
    LogCapture log;
    ASSERT_TRUE(a.Call("Values", huge));
    ASSERT_TRUE(a.Call("Values", cut));
    ASSERT_TRUE(a.Call("Text", badText));
    ASSERT_TRUE(a.Call("Wide", wide));
    Drain({ &a });
    // One line each for the huge and the cut frame.
    EXPECT_EQ(log.CountContaining("Failed to invoke arriving RPC method because the parameters didn't match the function "
                                  "declaration. 'Values' of 'NetProbe'."),
        2u);
    EXPECT_EQ(log.CountContaining("'Wide' of 'NetProbe'."), 1u);
    // Only the bad string still leads to a call, with null as its argument; the other three never
    // reach the script.
    EXPECT_EQ(Entries(), Trace { "NetProbe.Text null" });
}

TEST_F(RemoteCallTest, TheFirstScriptThatTakesTheArgumentsRunsTheCall)
{
    AddScript(*m_Probe, "NetProbeTwin");
    uint16_t port = StartServer();
    RawPeer a;
    Join(a, port);
    // NetProbe's byte array of length 5 needs 5 more bytes: its twin's int fits.
    NetKitBitStream shared = Ping(kCallServer);
    WriteValue(shared, kCallArgumentInt, 5);
    ASSERT_TRUE(a.Call("Shared", shared));
    ASSERT_TRUE(a.Call("Ping", Ping(kCallServer)));
    // Created after the sends but before Drain, which is early enough because the failure is
    // logged while the manager's frames run.
    LogCapture log;
    Drain({ &a });
    EXPECT_EQ(Entries(), (Trace { "NetProbeTwin.Shared 5", "NetProbe.Ping from 1" }));
    // NetProbe's failed attempt is logged even though its twin then took the call.
    EXPECT_EQ(log.CountContaining("'Shared' of 'NetProbe'."), 1u);
}

TEST_F(RemoteCallTest, SendingChecksTheArgumentsAgainstEveryScriptWithTheMethod)
{
    uint16_t port = StartServer();
    RawPeer b;
    Join(b, port);

    struct Case
    {
        const char* name;
        const char* method;
        MonoArray* arguments;
        // Matched as a substring of the log, so wording and letter case count: too few arguments
        // logs "RPC declaration", too many "rpc declaration".
        const char* error;
    };
    double wide = 1.0;
    const Case refused[] = {
        { "an int too few", "TwoInts", Arguments({ BoxInt(1) }),
            "Sending RPC 'TwoInts' failed because the number of supplied parameters doesn't match the RPC declaration. "
            "Expected 2 but got 1 parameters." },
        { "two too many", "Ping", Arguments({ BoxInt(1), BoxInt(2) }),
            "Sending RPC 'Ping' failed because the number of supplied parameters doesn't match the rpc declaration. "
            "Expected 1 but got 2 parameters." },
        { "no attribute", "NotRemote", nullptr,
            "RPC call failed because the function 'NotRemote' in 'NetProbe' does not have the RPC attribute." },
        { "missing", "Nowhere", nullptr,
            "RPC call failed because the function 'Nowhere' does not exist in the any script attached to'Probe'" },
        { "null", "TwoInts", Arguments({ BoxInt(1), nullptr }), "Sending RPC failed because 'TwoInts' parameter 1 was null" },
        { "mistyped", "TwoInts", Arguments({ BoxInt(1), Text("2") }),
            "Sending RPC failed because 'TwoInts' parameter 1 didn't match the RPC declaration. Expected 'System.Int32' "
            "but got 'System.String'" },
        { "unsupported", "Wide", Arguments({ Box(mono_get_double_class(), &wide) }),
            "Sending RPC failed because 'Wide' parameter 0 (System.Double) is not supported." },
    };
    for (const Case& c : refused)
    {
        SCOPED_TRACE(c.name);
        LogCapture log;
        // With kCallAll an accepted call would run here and also reach B. The checks below find
        // neither, so a refusal comes before both.
        ViewCall(*m_View, c.method, kCallAll, c.arguments);
        EXPECT_EQ(log.CountContaining(c.error), 1u);
        EXPECT_TRUE(Drain({ &b }, 50)[0].empty());
        EXPECT_TRUE(Entries().empty());
    }

    // A missing last NetworkMessageInfo is filled in; mode 2 runs here and
    // goes out; a long string is cut and still sent.
    ViewCall(*m_View, "Ping", kCallAll, nullptr);
    LogCapture log;
    ViewCall(*m_View, "Text", kCallAll, Arguments({ Text(std::string(5000, 'x')) }));
    EXPECT_EQ(log.CountContaining("Strings sent via RPC calls may not be larger than 4096 UTF8 characters"), 1u);
    ViewCall(*m_View, "Later", kCallAll, nullptr);
    // The server's own calls are traced as coming from player 0. The 5000-character text arrives
    // cut to 4096.
    EXPECT_EQ(Entries(), (Trace { "NetProbe.Ping from 0", "NetProbe.Text 4096", "NetProbe.Later begins" }));
    std::vector<ReceivedCall> sent = Drain({ &b })[0];
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].name, "Ping");
    EXPECT_EQ(sent[1].name, "Text");
    RemoteCallHeader header;
    // Reading the header moves the stream on to the arguments, so it has to come before
    // ReadCallValues.
    ASSERT_TRUE(ReadCallHeader(sent[1].parameters, header));
    std::vector<RemoteCallValue> values;
    ASSERT_TRUE(ReadCallValues(sent[1].parameters, { kCallArgumentString }, values));
    EXPECT_EQ(values[0].text.size(), 4096u);

    // Two scripts with the method: both declarations are checked.
    AddScript(*m_Probe, "NetProbeTwin");
    LogCapture twin;
    // A byte array suits NetProbe's Shared but not its twin's, which takes an int, so the second
    // declaration is what refuses the call.
    MonoArray* three = mono_array_new(mono_domain_get(), mono_get_byte_class(), 3);
    ViewCall(*m_View, "Shared", kCallAll, Arguments({ reinterpret_cast<MonoObject*>(three) }));
    EXPECT_EQ(twin.CountContaining("Sending RPC failed because 'Shared' parameter 0 didn't match"), 1u);
}

TEST_F(RemoteCallTest, AClientRunsModeTwoFirstAndSendsEveryModeToItsServer)
{
    NetKitPeer rawServer(LoopbackKitSettings());
    ASSERT_TRUE(rawServer.Startup(4, 0));
    ASSERT_EQ(m_Manager->Connect("127.0.0.1", rawServer.GetInternalAddress().port, 0, ""), kConnectionSucceeded);
    NetKitPacket request;
    // Update has to run while waiting, since the manager's side of the exchange advances in its
    // frames.
    ASSERT_TRUE(WaitForPacket(rawServer, kInitializationRequest, &request, 3000, [this] { Update(); }));
    rawServer.Send(MessageWords(kClientInitialization, { 1, 0, 1, 50, 2, 1, 2 }), kNetKitHighPriority,
        kNetKitReliableOrdered, 0, request.sender, false);
    // The manager counts as a client only after a frame has handled the forged reply; calls made
    // earlier would not be sent as a client's.
    ASSERT_TRUE(PumpUntil([this] { Update(); }, [this] { return m_Manager->GetPeerType() == kClient; }));

    ViewCall(*m_View, "Ping", kCallAll, nullptr);
    // No frame has run since the call, so the local run happens inside ViewCall itself.
    EXPECT_EQ(Entries(), Trace { "NetProbe.Ping from 1" });
    ViewCall(*m_View, "Ping", kCallServer, nullptr);
    ViewCallToPlayer(*m_View, "Ping", 5, nullptr);
    m_Manager->RemoveBufferedCalls(1, NetworkViewID::Unassigned(), ~0u);
    // Still the one entry from kCallAll: the server-mode call and the targeted call do not run on
    // the client.
    EXPECT_EQ(Entries().size(), 1u);

    std::vector<RemoteCallHeader> headers;
    bool removeSent = false;
    PumpUntil([this] { Update(); }, [&] {
        NetKitPacket packet;
        while (rawServer.Receive(packet))
        {
            ReceivedCall call;
            RemoteCallHeader header;
            // Packets that are not call frames fail ParseCall and are passed over.
            if (ParseCall(packet, call) && ReadCallHeader(call.parameters, header))
                headers.push_back(header);
            removeSent |= PacketIdentifier(packet.data) == kRemoveBufferedCalls;
        }
        // Ends the wait early on success; after a timeout the assertions below show what is
        // missing.
        return headers.size() == 3 && removeSent;
    });
    ASSERT_EQ(headers.size(), 3u);
    EXPECT_EQ(headers[0].mode, kCallAll);
    EXPECT_EQ(headers[1].mode, kCallServer);
    EXPECT_EQ(headers[2].mode, kCallTarget);
    // A client has no link to player 5, so it marks the call for relaying and names the target for
    // the server.
    EXPECT_TRUE(headers[2].relay);
    EXPECT_EQ(headers[2].target, 5);
    EXPECT_TRUE(removeSent);
}
