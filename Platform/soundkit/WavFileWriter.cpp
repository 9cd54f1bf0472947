/*
 * Turns blocks of float samples into a 16-bit PCM WAV file. Open writes a 44-byte header whose
 * data size is still zero, Write appends converted samples and adds to a running byte count, and
 * Close writes the header again at offset 0 with the final count before it commits the file.
 * Samples passed to Write while no file is open are dropped.
 */
#include "Platform/soundkit/WavFileWriter.h"

#include "Runtime/Core/Utilities/PathNames.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace SoundKit
{

namespace
{
void PutU32(unsigned char* p, uint32_t v)
{
    p[0] = v & 0xFF;
    p[1] = (v >> 8) & 0xFF;
    p[2] = (v >> 16) & 0xFF;
    p[3] = (v >> 24) & 0xFF;
}

void PutU16(unsigned char* p, uint32_t v)
{
    p[0] = v & 0xFF;
    p[1] = (v >> 8) & 0xFF;
}

void MakeHeader(unsigned char* h, int sampleRate, int channels, uint32_t dataBytes)
{
    std::memcpy(h, "RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 36 bytes of remaining header plus the
    // samples, so 1000 data bytes give 1036.
    PutU32(h + 4, 36 + dataBytes);
    std::memcpy(h + 8, "WAVEfmt ", 8);
    PutU32(h + 16, 16);
    PutU16(h + 20, 1);
    PutU16(h + 22, channels);
    PutU32(h + 24, sampleRate);
    PutU32(h + 28, sampleRate * channels * 2);
    PutU16(h + 32, channels * 2);
    PutU16(h + 34, 16);
    std::memcpy(h + 36, "data", 4);
    PutU32(h + 40, dataBytes);
}
} // namespace

bool WavFileWriter::Open(const std::string& path, int sampleRate, int channels)
{
    // A file still open is completed and committed first; its error text is then cleared, so a
    // caller who needs that result must call Close before reopening.
    Close();
    m_Error.clear();
    // The kit's paths are the process's, as the C library takes them, not
    // the engine's (which are relative to its base directory).
    if (!m_Writer.Open(PathFromWorkingDirectory(path), &m_Error))
    {
        if (m_Error.empty())
            m_Error = "cannot create the file";
        return false;
    }
    m_SampleRate = sampleRate;
    m_Channels = channels;
    m_DataBytes = 0;
    unsigned char header[44];
    MakeHeader(header, sampleRate, channels, 0);
    m_Writer.Write(header, sizeof(header));
    return true;
}

void WavFileWriter::Write(const float* samples, size_t count)
{
    if (!m_Writer.IsOpen())
        return;
    std::vector<unsigned char> bytes(count * 2);
    for (size_t i = 0; i < count; ++i)
    {
        float x = samples[i];
        x = x > 1.0f ? 1.0f : (x < -1.0f ? -1.0f : x);
        const int v = int(std::lround(x * 32767.0f));
        // The mask keeps the low half of the two's complement value: -1.0 becomes -32767, then
        // 0x8001, stored as 01 80.
        PutU16(&bytes[i * 2], uint32_t(v) & 0xFFFF);
    }
    m_Writer.Write(bytes.data(), bytes.size());
    m_DataBytes += uint32_t(bytes.size());
}

bool WavFileWriter::Close()
{
    if (!m_Writer.IsOpen())
        return !Failed();
    unsigned char header[44];
    MakeHeader(header, m_SampleRate, m_Channels, m_DataBytes);
    m_Writer.WriteAt(0, header, sizeof(header));
    std::string reason;
    if (!m_Writer.Commit(&reason) && m_Error.empty())
        m_Error = reason;
    return !Failed();
}

} // namespace SoundKit
