#pragma once
// The player's --frame-times file: one line per frame as it ends, so that a
// benchmark can read the time of one frame from outside the process.
//
//   frame wall_ms main_cpu_ms main_cpu_total_ms process_cpu_total_ms
//
// frame counts Repaints as --screenshot does; wall_ms and main_cpu_ms are
// the frame's own wall time and the main thread's processor time during it
// (from the start of its Repaint to the end of its drawing, before any
// screenshot is saved); the totals are the main thread's and the whole
// process's processor time since the process started. Main thread only.

#include <cstdio>
#include <string>

class FrameTimesLog
{
public:
    FrameTimesLog() = default;
    ~FrameTimesLog();
    FrameTimesLog(const FrameTimesLog&) = delete;
    FrameTimesLog& operator=(const FrameTimesLog&) = delete;

    // Creates the file with its heading line; false, with the reason
    // logged, when it cannot be written.
    bool Open(const std::string& path);
    bool IsOpen() const { return m_File != nullptr; }

    void BeginFrame();
    // False, with the reason logged once, when the line cannot be written.
    bool EndFrame(int frame);
    // Closes the file; false when what was written did not reach it.
    bool Close();

private:
    std::FILE* m_File = nullptr;
    std::string m_Path;
    double m_WallStart = 0;
    double m_CpuStart = 0;
    bool m_Failed = false;
};
