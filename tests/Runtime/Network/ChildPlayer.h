#pragma once
// A player in a child process: this test executable run again with a gtest
// filter naming one role, or another executable (the player host), its
// output read line by line. The child's stdin stays open while the parent
// wants it: a role ends when it closes, when its lifetime passes, or by
// SIGKILL (a child that has not exited 5 s after Close, or the timeout
// given, and the destructor). Every wait is bounded.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

class ChildPlayer
{
public:
    ChildPlayer(const std::string& role, const std::vector<std::string>& environment)
    {
        char self[4096] = {};
        if (readlink("/proc/self/exe", self, sizeof self - 1) <= 0)
            return;
        Spawn(self, { "--gtest_filter=" + role, "--gtest_also_run_disabled_tests" }, environment);
    }

    // Another executable (a player) with its arguments, stdin open as above.
    ChildPlayer(const std::string& executable, const std::vector<std::string>& arguments,
        const std::vector<std::string>& environment)
    {
        Spawn(executable, arguments, environment);
    }

    ~ChildPlayer()
    {
        Close();
        if (m_Pid > 0)
        {
            kill(m_Pid, SIGKILL);
            waitpid(m_Pid, nullptr, 0);
        }
        if (m_Output >= 0)
            close(m_Output);
    }

    bool Started() const { return m_Pid > 0; }
    // After Close: the exit status, -1 when it was killed or did not exit.
    int ExitStatus() const { return m_ExitStatus; }

    // Closes the child's stdin and waits up to timeoutMS for it to end;
    // false when it had to be killed. The wait is on the clock: output that
    // ends (or floods) makes Read return at once.
    bool Close(int timeoutMS = 5000)
    {
        if (m_Input >= 0)
        {
            close(m_Input);
            m_Input = -1;
        }
        if (m_Pid <= 0)
            return true;
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMS);
        for (;;)
        {
            int status = 0;
            if (waitpid(m_Pid, &status, WNOHANG) == m_Pid)
            {
                m_ExitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
                m_Pid = -1;
                Read(0);
                return true;
            }
            if (std::chrono::steady_clock::now() >= end)
                break;
            Read(10);
        }
        kill(m_Pid, SIGKILL);
        waitpid(m_Pid, nullptr, 0);
        m_Pid = -1;
        Read(0);
        return false;
    }

    // The first line starting with prefix after line index from, within
    // timeoutMS; -1 when none came.
    int WaitForLine(const std::string& prefix, int timeoutMS, size_t from = 0)
    {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMS);
        for (;;)
        {
            for (size_t i = from; i < m_Lines.size(); ++i)
                if (m_Lines[i].compare(0, prefix.size(), prefix) == 0)
                    return int(i);
            if (std::chrono::steady_clock::now() >= end)
                return -1;
            Read(20);
        }
    }

    // Reads what has arrived, waiting up to timeoutMS for the first bytes.
    // Once the child's output has ended, it only waits.
    void Read(int timeoutMS)
    {
        if (m_Output < 0)
        {
            usleep(useconds_t(timeoutMS) * 1000);
            return;
        }
        pollfd p = { m_Output, POLLIN, 0 };
        if (poll(&p, 1, timeoutMS) <= 0)
            return;
        char buffer[4096];
        ssize_t n;
        while ((n = read(m_Output, buffer, sizeof buffer)) != 0)
        {
            if (n < 0)
            {
                if (errno == EINTR)
                    continue;
                return;
            }
            m_Pending.append(buffer, size_t(n));
            size_t end;
            while ((end = m_Pending.find('\n')) != std::string::npos)
            {
                m_Lines.push_back(m_Pending.substr(0, end));
                m_Pending.erase(0, end + 1);
            }
        }
        close(m_Output);
        m_Output = -1;
    }

    const std::vector<std::string>& Lines() const { return m_Lines; }
    size_t CountContaining(const std::string& text, size_t from = 0) const
    {
        size_t count = 0;
        for (size_t i = from; i < m_Lines.size(); ++i)
            count += m_Lines[i].find(text) != std::string::npos;
        return count;
    }
    // The last line starting with prefix, or "".
    std::string LastLine(const std::string& prefix) const
    {
        for (size_t i = m_Lines.size(); i-- > 0;)
            if (m_Lines[i].compare(0, prefix.size(), prefix) == 0)
                return m_Lines[i];
        return std::string();
    }

private:
    void Spawn(const std::string& executable, const std::vector<std::string>& arguments,
        const std::vector<std::string>& environment)
    {
        int out[2], in[2];
        // Close-on-exec: a later child must not hold this one's stdin open.
        if (pipe2(out, O_CLOEXEC) != 0 || pipe2(in, O_CLOEXEC) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_adddup2(&actions, out[1], 2);
        posix_spawn_file_actions_addclose(&actions, in[1]);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        std::vector<char*> argv = { const_cast<char*>(executable.c_str()) };
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        std::vector<std::string> variables = environment;
        for (char** e = environ; *e != nullptr; ++e)
            variables.push_back(*e);
        std::vector<char*> envp;
        for (std::string& variable : variables)
            envp.push_back(const_cast<char*>(variable.c_str()));
        envp.push_back(nullptr);
        if (posix_spawn(&m_Pid, executable.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0)
            m_Pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(in[0]);
        close(out[1]);
        m_Output = out[0];
        m_Input = in[1];
        fcntl(m_Output, F_SETFL, O_NONBLOCK);
    }

    pid_t m_Pid = -1;
    int m_ExitStatus = -1;
    int m_Output = -1;
    int m_Input = -1;
    std::string m_Pending;
    std::vector<std::string> m_Lines;
};
