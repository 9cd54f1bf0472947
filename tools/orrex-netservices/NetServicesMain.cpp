// orrex-netservices master|facilitator|proxy|tester [--bind 127.0.0.1]
//     [--port N] [--lifetime S] [switches]
// Our loopback servers for the networking tests. Only 127.0.0.1 is served:
// any other --bind exits 2, as do an unknown role or switch. The first line
// printed is "listening on 127.0.0.1:PORT"; after --lifetime seconds (default
// 60) the server exits 0.
//
// master switches: --password P (asked of every request), --ban (refuse every link with 22), --redirect MASTER_PORT
// FACILITATOR_PORT (answer each registration with 201 to those loopback
// ports), --text TEXT and --text-length N (answer each registration with 202).
// facilitator switches: --punch-failure (73 to both sides), --target-lost
// (71 to the asker). proxy switches: --no-relay-port (relay port 0).
// tester switches: --nat-type N (0-255, sent as is), --no-connect-back
// (always 254), --ban.

#include "Platform/netkit/NetKitTime.h"
#include "tools/orrex-netservices/ConnectionTester.h"
#include "tools/orrex-netservices/Facilitator.h"
#include "tools/orrex-netservices/MasterServer.h"
#include "tools/orrex-netservices/ProxyServer.h"

#include <memory>

#include <arpa/inet.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace
{
int Usage(const char* why)
{
    std::fprintf(stderr, "orrex-netservices: %s\n"
                         "usage: orrex-netservices master|facilitator|proxy|tester [--bind 127.0.0.1] [--port N] "
                         "[--lifetime S] [switches]\n",
        why);
    return 2;
}

void PrintLine(const std::string& line)
{
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

bool ParseNumber(const char* text, long low, long high, long& value)
{
    char* end = nullptr;
    value = std::strtol(text, &end, 10);
    return end != text && *end == '\0' && value >= low && value <= high;
}

NetKitAddress Loopback(uint16_t port)
{
    NetKitAddress address;
    address.ip = inet_addr("127.0.0.1");
    address.port = port;
    return address;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return Usage("no role given");
    std::string role = argv[1];
    long port = 0, lifetime = 60;
    MasterServerSettings master;
    master.report = PrintLine;
    FacilitatorSettings facilitator;
    facilitator.report = PrintLine;
    ProxyServerSettings proxy;
    proxy.report = PrintLine;
    ConnectionTesterSettings tester;
    tester.report = PrintLine;
    for (int i = 2; i < argc; ++i)
    {
        std::string option = argv[i];
        bool hasValue = i + 1 < argc;
        long value = 0;
        if (option == "--bind" && hasValue)
        {
            if (std::strcmp(argv[++i], "127.0.0.1") != 0)
                return Usage("only 127.0.0.1 can be bound");
        }
        else if (option == "--port" && hasValue && ParseNumber(argv[i + 1], 0, 65535, port))
            ++i;
        else if (option == "--lifetime" && hasValue && ParseNumber(argv[i + 1], 1, 86400, lifetime))
            ++i;
        else if (role == "master" && option == "--password" && hasValue)
            master.password = argv[++i];
        else if (role == "master" && option == "--ban")
            master.banAll = true;
        else if (role == "master" && option == "--redirect" && i + 2 < argc && ParseNumber(argv[i + 1], 1, 65535, value))
        {
            master.redirect = true;
            master.redirectMaster = Loopback(uint16_t(value));
            if (!ParseNumber(argv[i + 2], 1, 65535, value))
                return Usage("bad facilitator port");
            master.redirectFacilitator = Loopback(uint16_t(value));
            i += 2;
        }
        else if (role == "master" && option == "--text" && hasValue)
            master.text = argv[++i];
        else if (role == "master" && option == "--text-length" && hasValue
            && ParseNumber(argv[i + 1], -2147483647L - 1, 2147483647L, value))
        {
            master.declaredLength = int32_t(value);
            ++i;
        }
        else if (role == "facilitator" && option == "--punch-failure")
            facilitator.punchFailure = true;
        else if (role == "facilitator" && option == "--target-lost")
            facilitator.targetLost = true;
        else if (role == "proxy" && option == "--no-relay-port")
            proxy.noRelayPort = true;
        else if (role == "tester" && option == "--nat-type" && hasValue && ParseNumber(argv[i + 1], 0, 255, value))
        {
            tester.natType = uint8_t(value);
            ++i;
        }
        else if (role == "tester" && option == "--no-connect-back")
            tester.noConnectBack = true;
        else if (role == "tester" && option == "--ban")
            tester.banAll = true;
        else
            return Usage(("unknown or incomplete option " + option).c_str());
    }

    std::unique_ptr<NetService> service;
    if (role == "master")
        service.reset(new MasterServer(master));
    else if (role == "facilitator")
        service.reset(new Facilitator(facilitator));
    else if (role == "proxy")
        service.reset(new ProxyServer(proxy));
    else if (role == "tester")
        service.reset(new ConnectionTester(tester));
    else
        return Usage(("unknown role " + role).c_str());
    NetService& server = *service;
    if (!server.Start(uint16_t(port)))
    {
        std::fprintf(stderr, "orrex-netservices: cannot bind 127.0.0.1:%ld\n", port);
        return 1;
    }
    PrintLine("listening on 127.0.0.1:" + std::to_string(server.GetPort()));
    uint64_t end = NetKitGetTimeMS() + uint64_t(lifetime) * 1000;
    while (NetKitGetTimeMS() < end)
    {
        server.Poll();
        usleep(1000);
    }
    server.Stop();
    return 0;
}
