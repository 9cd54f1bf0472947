/*
 * Writes one line of times per frame to a text file, from clock readings taken at both ends of the
 * frame. Open has to succeed first, as BeginFrame and EndFrame write nothing while no file is
 * open. A failed write is logged, closes the file and sets m_Failed, which keeps later results
 * false until Open is called again.
 */
#include "Classes/FrameTimesLog.h"

#include "Runtime/Core/Utilities/LogAssert.h"

#include <cerrno>
#include <cstring>
#include <time.h>

namespace
{
double ClockSeconds(clockid_t clock)
{
    timespec now{};
    clock_gettime(clock, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

void ReportWriteFailure(const std::string& path)
{
    ConsolePrintf("Could not write the frame times to '%s': %s\n", path.c_str(), std::strerror(errno));
}
} // namespace

FrameTimesLog::~FrameTimesLog()
{
    Close();
}

bool FrameTimesLog::Open(const std::string& path)
{
    Close();
    m_Path = path;
    m_Failed = false;
    m_File = std::fopen(path.c_str(), "w");
    if (m_File == nullptr || std::fputs("frame wall_ms main_cpu_ms main_cpu_total_ms process_cpu_total_ms\n", m_File) < 0)
    {
        ReportWriteFailure(path);
        if (m_File != nullptr)
            std::fclose(m_File);
        m_File = nullptr;
        m_Failed = true;
        return false;
    }
    return true;
}

void FrameTimesLog::BeginFrame()
{
    if (m_File == nullptr)
        return;
    // The wall clock is read before the thread's clock here and after it in EndFrame, so the wall
    // span encloses the processor span.
    m_WallStart = ClockSeconds(CLOCK_MONOTONIC);
    m_CpuStart = ClockSeconds(CLOCK_THREAD_CPUTIME_ID);
}

bool FrameTimesLog::EndFrame(int frame)
{
    if (m_File == nullptr)
        return !m_Failed;
    const double cpu = ClockSeconds(CLOCK_THREAD_CPUTIME_ID);
    const double wall = ClockSeconds(CLOCK_MONOTONIC);
    const double process = ClockSeconds(CLOCK_PROCESS_CPUTIME_ID);
    // Written through at once: the player may end without unwinding.
    if (std::fprintf(m_File, "%d %.3f %.3f %.3f %.3f\n", frame, 1000.0 * (wall - m_WallStart),
                     1000.0 * (cpu - m_CpuStart), 1000.0 * cpu, 1000.0 * process) < 0 ||
        std::fflush(m_File) != 0)
    {
        ReportWriteFailure(m_Path);
        // Closed directly, not through Close, so that the same failure isn't logged twice.
        std::fclose(m_File);
        m_File = nullptr;
        m_Failed = true;
    }
    return !m_Failed;
}

bool FrameTimesLog::Close()
{
    if (m_File != nullptr)
    {
        // Closing writes out what is still buffered, so it can fail even after good writes.
        if (std::fclose(m_File) != 0 && !m_Failed)
        {
            ReportWriteFailure(m_Path);
            m_Failed = true;
        }
        m_File = nullptr;
    }
    return !m_Failed;
}
