#pragma once
// Writes 16-bit PCM WAV files with the crash-safe write
// (Runtime/Core/Utilities/CrashSafeFileWriter.h): the mix goes to a temporary
// beside the file, and only Close, with the header's sizes complete, puts it
// under the name given. A run killed before that leaves the previous file as
// it was.

#include "Runtime/Core/Utilities/CrashSafeFileWriter.h"

#include <cstdint>
#include <string>

namespace SoundKit
{

class WavFileWriter
{
public:
    ~WavFileWriter() { Close(); }
    // False when the file cannot be created; Failed and GetError say why.
    bool Open(const std::string& path, int sampleRate, int channels);
    bool IsOpen() const { return m_Writer.IsOpen(); }
    // Floats are clamped to -1..1 and scaled by 32767.
    void Write(const float* samples, size_t count);
    // Completes the header and puts the file in place; false when that or an
    // earlier step failed.
    bool Close();

    // Since the last Open: whether creating or writing the file failed, and
    // the system's reason.
    bool Failed() const { return !m_Error.empty(); }
    void ClearFailure() { m_Error.clear(); }
    const std::string& GetError() const { return m_Error; }

private:
    CrashSafeFileWriter m_Writer;
    std::string m_Error;
    uint32_t m_DataBytes = 0;
    int m_SampleRate = 0;
    int m_Channels = 0;
};

} // namespace SoundKit
