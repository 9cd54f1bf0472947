/*
 * Checks address classification, interface listing, host look-up and ICMP echo pings, mostly
 * without depending on the machine's own network. The listing tests swap in a fake interface
 * source that builds its list from shared static vectors, which the fixture installs before each
 * test and clears after it. Ping records are reference counted: tests run them directly or through
 * a thread, then poll until they are done. The last test needs real echo replies, so it forks a
 * child into its own network namespace and gets the results back through a pipe.
 */
#include "Runtime/Network/NetworkUtility.h"
#include "Runtime/Network/PingThread.h"
#include "Runtime/Network/PingTime.h"

#include "Platform/netkit/NetKitTime.h"
#include "Support/LogCapture.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{
// A fake interface list for ListLocalIPv4Addresses.
struct FakeInterface
{
    const char* name;
    const char* ip; // null: an entry without an address
    bool up;
    int family;
};

// s_Fake is what a test fills in; s_Entries and s_Addresses are the storage the returned list
// points into, so they must outlive the call that builds it.
std::vector<FakeInterface> s_Fake;
std::vector<ifaddrs> s_Entries;
std::vector<sockaddr_in> s_Addresses;
bool s_FailList = false;

int GetFakeInterfaces(ifaddrs** list)
{
    if (s_FailList)
    {
        errno = EACCES;
        return -1;
    }
    // Both vectors get their full size before the loop, because entries hold pointers to each
    // other and to the addresses; growing them inside it would leave those pointers dangling.
    s_Entries.assign(s_Fake.size(), ifaddrs());
    s_Addresses.assign(s_Fake.size(), sockaddr_in());
    for (size_t i = 0; i < s_Fake.size(); ++i)
    {
        sockaddr_in& address = s_Addresses[i];
        address.sin_family = sa_family_t(s_Fake[i].family);
        if (s_Fake[i].ip)
            address.sin_addr.s_addr = inet_addr(s_Fake[i].ip);
        ifaddrs& entry = s_Entries[i];
        entry.ifa_name = const_cast<char*>(s_Fake[i].name);
        entry.ifa_flags = s_Fake[i].up ? IFF_UP : 0;
        entry.ifa_addr = s_Fake[i].ip ? reinterpret_cast<sockaddr*>(&address) : nullptr;
        entry.ifa_next = i + 1 < s_Fake.size() ? &s_Entries[i + 1] : nullptr;
    }
    *list = s_Entries.empty() ? nullptr : &s_Entries[0];
    return 0;
}

// Nothing to free: the static vectors own the list, and the next call overwrites it.
void FreeFakeInterfaces(ifaddrs*)
{
}

class FakeInterfacesTest : public ::testing::Test
{
protected:
    void SetUp() override { SetInterfaceListSource(GetFakeInterfaces, FreeFakeInterfaces); }
    void TearDown() override
    {
        SetInterfaceListSource(nullptr, nullptr);
        s_Fake.clear();
        s_FailList = false;
    }
};
}

TEST(NetworkUtilityTest, PrivateRangesLoopbackAndTheirEdges)
{
    struct Case
    {
        const char* ip;
        bool isPublic;
    };
    const Case cases[] = {
        { "10.0.0.0", true }, { "10.0.0.1", false }, { "10.255.255.254", false }, { "10.255.255.255", true },
        { "169.254.0.0", true }, { "169.254.0.1", false }, { "169.254.255.254", false },
        { "172.16.0.1", false }, { "172.31.255.254", false }, { "172.32.0.1", true },
        { "192.168.0.1", false }, { "192.168.255.254", false }, { "192.168.255.255", true },
        { "127.0.0.1", false }, { "127.0.0.2", true }, { "8.8.8.8", true },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.ip);
        EXPECT_EQ(IsPublicAddress(inet_addr(c.ip)), c.isPublic);
    }
}

TEST_F(FakeInterfacesTest, LoopbackDownNonIPv4AndAddresslessEntriesAreSkipped)
{
    // Each entry but eth0 has its own reason to be skipped. eth1 and eth2 carry public addresses,
    // so letting either through would also turn HavePublicAddress true.
    s_Fake = {
        { "lo", "127.0.0.1", true, AF_INET },
        { "eth0", "192.168.1.5", true, AF_INET },
        { "eth1", "8.8.4.4", false, AF_INET },
        { "eth2", "1.2.3.4", true, AF_INET6 },
        { "tun0", nullptr, true, AF_INET },
    };
    LocalAddressList addresses;
    ASSERT_EQ(ListLocalIPv4Addresses(addresses), 1);
    EXPECT_STREQ(addresses[0], "192.168.1.5");
    EXPECT_EQ(addresses[1][0], '\0');
    EXPECT_FALSE(HavePublicAddress());
    EXPECT_EQ(GetLocalIP(), "192.168.1.5");

    // The list is changed after the first queries and the answer follows, so the interfaces must
    // be read again on each call.
    s_Fake.push_back({ "wan", "203.0.113.7", true, AF_INET });
    EXPECT_TRUE(HavePublicAddress());
}

TEST_F(FakeInterfacesTest, AtMostTenAddressesAreListed)
{
    static const char* ips[] = { "10.0.0.1", "10.0.0.2", "10.0.0.3", "10.0.0.4", "10.0.0.5", "10.0.0.6",
        "10.0.0.7", "10.0.0.8", "10.0.0.9", "10.0.0.10", "10.0.0.11" };
    for (const char* ip : ips)
        s_Fake.push_back({ "eth", ip, true, AF_INET });
    LocalAddressList addresses;
    ASSERT_EQ(ListLocalIPv4Addresses(addresses), 10);
    EXPECT_STREQ(addresses[9], "10.0.0.10");
}

TEST_F(FakeInterfacesTest, NoAddressesGiveTheUnspecifiedLocalIP)
{
    s_Fake = { { "lo", "127.0.0.1", true, AF_INET } };
    EXPECT_EQ(GetLocalIP(), "0.0.0.0");
    // A failing source gives the same results as a list without usable addresses: a count of 0,
    // not an error value.
    s_FailList = true;
    LocalAddressList addresses;
    EXPECT_EQ(ListLocalIPv4Addresses(addresses), 0);
    EXPECT_EQ(GetLocalIP(), "0.0.0.0");
    EXPECT_FALSE(HavePublicAddress());
}

TEST(NetworkUtilityTest, ResolveLeavesASetAddressAndLogsAFailedLookup)
{
    LogCapture log;
    NetKitAddress address;
    address.port = 50005;
    ResolveHostAddress(address, "127.0.0.1", "Cannot resolve facilitator address");
    EXPECT_EQ(address.ip, inet_addr("127.0.0.1"));
    EXPECT_EQ(address.port, 50005);

    NetKitAddress set;
    set.ip = inet_addr("127.0.0.9");
    ResolveHostAddress(set, "127.0.0.1", "unused");
    EXPECT_EQ(set.ip, inet_addr("127.0.0.9"));

    NetKitAddress bad;
    ResolveHostAddress(bad, "", "Cannot resolve facilitator address");
    EXPECT_EQ(bad.ip, 0u);
    EXPECT_EQ(log.CountContaining("Cannot resolve facilitator address"), 1u);
}

TEST(PingTimeTest, EchoRequestLayoutAndChecksum)
{
    unsigned char packet[64];
    BuildEchoRequest(packet);
    // Type 8 with code 0 is an ICMP echo request; bytes 2 and 3 hold the checksum, which the sum
    // below verifies.
    EXPECT_EQ(packet[0], 8);
    EXPECT_EQ(packet[1], 0);
    for (int i = 4; i < 8; ++i)
        EXPECT_EQ(packet[i], 0);
    for (int i = 8; i < 63; ++i)
        EXPECT_EQ(packet[i], 'X');
    // A correct checksum makes the one's-complement sum over the packet all ones.
    uint32_t sum = 0;
    for (int i = 0; i < 64; i += 2)
        sum += uint32_t(packet[i] << 8 | packet[i + 1]);
    // Folds the carries back into the low 16 bits, for example 0x2FFFD becomes 0xFFFD + 2 =
    // 0xFFFF.
    while (sum >> 16)
        sum = (sum & 0xFFFF) + (sum >> 16);
    EXPECT_EQ(sum, 0xFFFFu);
}

TEST(PingTimeTest, AnEmptyAddressIsAnErrorAndNeverDone)
{
    LogCapture log;
    PingTime* ping = new PingTime("");
    // The extra reference is held across RunPing so that the record can still be read afterwards.
    ping->Retain();
    ping->RunPing();
    EXPECT_FALSE(ping->GetIsDone());
    EXPECT_EQ(ping->GetTime(), -1);
    EXPECT_EQ(log.CountContaining("No IP present in PingTime structure."), 1u);
    ping->Release();
}

TEST(PingTimeTest, ARecordDroppedEarlyLivesUntilTheThreadReleasesIt)
{
    // Whether or not ping sockets are allowed here, the record ends and is
    // freed by the thread's release (AddressSanitizer sees a leak or a
    // use after free otherwise).
    PingThread thread;
    PingTime* kept = new PingTime("127.0.0.1");
    PingTime* dropped = new PingTime("127.0.0.1");
    thread.Enqueue(dropped);
    // The test gives up its reference while the ping may still be queued or running, so it must
    // not touch the record after this.
    dropped->Release();
    thread.Enqueue(kept);
    uint64_t start = NetKitGetTimeMS();
    while (!kept->GetIsDone() && NetKitGetTimeMS() - start < 5000)
        usleep(1000);
    EXPECT_TRUE(kept->GetIsDone());
    kept->Release();
}

TEST(PingTimeTest, AStoppedThreadDropsItsQueueAndStartsAgainForTheNextPing)
{
    // The quit hook's stop: the running ping ends, queued ones are released
    // unrun, and a later ping runs on a new thread.
    LogCapture log;
    PingThread thread;
    for (int i = 0; i < 3; ++i)
    {
        // These pings log an error when they run, so the log count shows how many the thread
        // reached before Stop: anything from none to three.
        PingTime* never = new PingTime("");
        thread.Enqueue(never);
        never->Release();
    }
    thread.Stop();
    EXPECT_FALSE(thread.IsRunning());
    EXPECT_LE(log.CountContaining("No IP present in PingTime structure."), 3u);
    PingTime* later = new PingTime("127.0.0.1");
    thread.Enqueue(later);
    EXPECT_TRUE(thread.IsRunning());
    uint64_t start = NetKitGetTimeMS();
    while (!later->GetIsDone() && NetKitGetTimeMS() - start < 5000)
        usleep(1000);
    EXPECT_TRUE(later->GetIsDone());
    later->Release();
}

namespace
{
// Opens without O_CREAT, so a missing file is a failure, and so is a short write: the /proc
// settings need their whole text in one write.
bool WriteFile(const char* path, const char* text)
{
    int fd = open(path, O_WRONLY);
    if (fd < 0)
        return false;
    bool ok = write(fd, text, strlen(text)) == ssize_t(strlen(text));
    close(fd);
    return ok;
}

// Moves the calling process into a new network namespace where it may open ping sockets and
// loopback is up. Without the privilege for that alone, it makes a user namespace as well. The
// change cannot be undone here, so call it only in a child process.
bool EnterOwnNetworkNamespace()
{
    if (unshare(CLONE_NEWNET) != 0)
    {
        // Read before unshare, since in a new user namespace the IDs show as the overflow ID until
        // they are mapped.
        uid_t uid = getuid();
        gid_t gid = getgid();
        if (unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0)
            return false;
        char map[64];
        snprintf(map, sizeof map, "%u %u 1", unsigned(uid), unsigned(uid));
        // The kernel refuses an unprivileged gid_map write until setgroups is denied, so this must
        // come first.
        WriteFile("/proc/self/setgroups", "deny");
        if (!WriteFile("/proc/self/uid_map", map))
            return false;
        snprintf(map, sizeof map, "%u %u 1", unsigned(gid), unsigned(gid));
        if (!WriteFile("/proc/self/gid_map", map))
            return false;
    }
    char range[64];
    // The range is inclusive, so a group ID of 1000 gives "1000 1000" and admits just that group.
    snprintf(range, sizeof range, "%u %u", unsigned(getgid()), unsigned(getgid()));
    if (!WriteFile("/proc/sys/net/ipv4/ping_group_range", range))
        return false;
    // Loopback starts down in a new namespace. The socket is just a handle for the ioctls, and the
    // flags are read first so that setting IFF_UP keeps the others.
    int fd = socket(AF_INET, SOCK_DGRAM, 0);
    ifreq request = {};
    strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
    bool up = fd >= 0 && ioctl(fd, SIOCGIFFLAGS, &request) == 0;
    request.ifr_flags |= IFF_UP;
    up = up && ioctl(fd, SIOCSIFFLAGS, &request) == 0;
    if (fd >= 0)
        close(fd);
    return up;
}

// Plain integers, so that the child can send the array through the pipe as raw bytes.
struct PingOutcome
{
    int time;
    int done;
    int elapsedMS;
};

PingOutcome PingOnce()
{
    PingTime* ping = new PingTime("127.0.0.1");
    ping->Retain();
    uint64_t start = NetKitGetTimeMS();
    ping->RunPing();
    PingOutcome outcome = { ping->GetTime(), ping->GetIsDone() ? 1 : 0, int(NetKitGetTimeMS() - start) };
    ping->Release();
    return outcome;
}
}

TEST(PingTimeTest, LoopbackAnswersInANamespaceAndSilenceEndsAfterTheTimeOut)
{
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        close(pipeEnds[0]);
        if (!EnterOwnNetworkNamespace())
            _exit(77);
        PingOutcome outcomes[2];
        outcomes[0] = PingOnce();
        // Makes the kernel ignore echo requests, in this namespace alone, so the second ping has
        // to time out.
        bool silenced = WriteFile("/proc/sys/net/ipv4/icmp_echo_ignore_all", "1");
        outcomes[1] = silenced ? PingOnce() : PingOutcome { 0, 0, 0 };
        write(pipeEnds[1], outcomes, sizeof outcomes);
        _exit(silenced ? 0 : 78);
    }
    // With the parent's write end closed, a child that exits without writing gives end of file at
    // once instead of a full 10 second wait.
    close(pipeEnds[1]);
    PingOutcome outcomes[2] = {};
    pollfd waitFor = { pipeEnds[0], POLLIN, 0 };
    ssize_t got = 0;
    if (poll(&waitFor, 1, 10000) == 1)
        got = read(pipeEnds[0], outcomes, sizeof outcomes);
    close(pipeEnds[0]);
    int status = 0;
    // No data means the child hung or left early. The kill keeps waitpid from blocking on a hung
    // child; one that already exited keeps its status, such as 77 for the skip.
    if (got == 0)
        kill(child, SIGKILL);
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77)
        GTEST_SKIP() << "cannot make a network namespace with ping sockets allowed here";
    ASSERT_EQ(WEXITSTATUS(status), 0);
    ASSERT_EQ(got, ssize_t(sizeof outcomes));

    EXPECT_EQ(outcomes[0].done, 1);
    EXPECT_GE(outcomes[0].time, 0);
    // A time-out counts as done with time -1, unlike the empty address above, which never becomes
    // done.
    EXPECT_EQ(outcomes[1].done, 1);
    EXPECT_EQ(outcomes[1].time, -1);
    EXPECT_GE(outcomes[1].elapsedMS, 900);
    EXPECT_LT(outcomes[1].elapsedMS, 3000);
}
