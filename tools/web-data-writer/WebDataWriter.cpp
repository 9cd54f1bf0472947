/*
 * Packs a set of files into one web data file: a padded header, then a block holding a directory
 * and the files, optionally LZMA-compressed. WriteWebData builds the block first, because the
 * header records how much of it each level needs. With compression those amounts are found by
 * decoding the block again and counting bytes. PackWebDataFolder wraps this for a folder on disk,
 * putting the entries in order before the block is built.
 */
#include "WebDataWriter.h"

#include <lzma.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace
{
const char* const kPlayerVersion = "3.x.x";
const char* const kEngineVersion = "3.5.7f6";
// Five bytes of LZMA properties followed by the eight-byte decoded size.
const size_t kLzmaHeaderSize = 13;
// Input step of the first measuring pass; the exact point is then found byte
// by byte inside it.
const size_t kMeasureChunk = 4096;

// rfind with start position 0 can match only at the beginning, so this is a prefix test.
bool IsMainFileName(const std::string& name)
{
    return name.rfind("BuildPlayer-", 0) == 0 || name.rfind("CustomAssetBundle", 0) == 0;
}

// Most significant byte first: 258 is written as 0, 0, 1, 2.
void AppendU32(std::vector<uint8_t>& out, uint32_t value)
{
    const uint8_t bytes[4] = {uint8_t(value >> 24), uint8_t(value >> 16), uint8_t(value >> 8), uint8_t(value)};
    out.insert(out.end(), bytes, bytes + 4);
}

void AppendString(std::vector<uint8_t>& out, const std::string& value)
{
    out.insert(out.end(), value.begin(), value.end());
    out.push_back(0);
}

// The serialized files' readers align fields to positions in the data they
// read from, so every file starts at a multiple of this, in the decoded data
// block and in the file (the header is padded to it too).
const uint64_t kFileAlignment = 16;

// Rounds up to a multiple of 16 and leaves exact multiples alone: 17 gives 32, and 32 stays 32.
uint64_t AlignUp(uint64_t value)
{
    return (value + kFileAlignment - 1) / kFileAlignment * kFileAlignment;
}

// The directory and the files after it, each at an aligned offset;
// directoryLength is the directory's byte length, ends[i] the end of file i.
bool BuildDataBlock(const std::vector<WebDataEntry>& entries, std::vector<uint8_t>* block, uint32_t* directoryLength,
                    std::vector<uint64_t>* ends, std::string* error)
{
    // Four bytes for the file count, then for each file its name, a terminating zero and two
    // 32-bit numbers. A single file "a" of 5 bytes gives a directory of 14, so the file starts at
    // 16 and ends at 21.
    uint64_t length = 4;
    for (const WebDataEntry& entry : entries)
        length += entry.name.size() + 1 + 8;
    *directoryLength = uint32_t(length);
    std::vector<uint64_t> offsets;
    ends->clear();
    uint64_t offset = length;
    for (const WebDataEntry& entry : entries)
    {
        offset = AlignUp(offset);
        offsets.push_back(offset);
        offset += entry.bytes.size();
        ends->push_back(offset);
    }
    // The offsets and sizes below are narrowed to 32 bits, which this limit makes lossless.
    if (offset > UINT32_MAX)
    {
        *error = "the files pass 4 GB";
        return false;
    }
    std::vector<uint8_t>& out = *block;
    out.clear();
    AppendU32(out, uint32_t(entries.size()));
    for (size_t i = 0; i < entries.size(); ++i)
    {
        AppendString(out, entries[i].name);
        AppendU32(out, uint32_t(offsets[i]));
        AppendU32(out, uint32_t(entries[i].bytes.size()));
    }
    for (size_t i = 0; i < entries.size(); ++i)
    {
        // Offsets only grow, so this resize never cuts anything; it adds the zeros between the
        // previous end and the aligned start.
        out.resize(size_t(offsets[i]), 0);
        out.insert(out.end(), entries[i].bytes.begin(), entries[i].bytes.end());
    }
    return true;
}

// A raw decoder over the compressed block: how much of it has produced how
// much output.
class MeasuringDecoder
{
public:
    // The decoded bytes go to a scratch buffer that is overwritten again and again, since just
    // their number matters. A raw decoder does not understand the 13-byte header, so the
    // properties are taken from its first five bytes here and decoding starts behind it.
    explicit MeasuringDecoder(const std::vector<uint8_t>& compressed) : m_Compressed(compressed), m_Scratch(1 << 20)
    {
        lzma_filter filters[2] = {{LZMA_FILTER_LZMA1, nullptr}, {LZMA_VLI_UNKNOWN, nullptr}};
        m_Ready = lzma_properties_decode(&filters[0], nullptr, compressed.data(), 5) == LZMA_OK &&
                  lzma_raw_decoder(&m_Stream, filters) == LZMA_OK;
        // With a null allocator, liblzma allocates the options with malloc, and they belong to the
        // caller. The decoder no longer needs them once it is set up.
        free(filters[0].options);
        m_Consumed = kLzmaHeaderSize;
    }
    ~MeasuringDecoder() { lzma_end(&m_Stream); }

    // Feeds up to count more bytes; false at the end of the input.
    bool Feed(size_t count)
    {
        // A decoder that failed to start looks like one at the end of its input, so the loops that
        // call Feed stop in both cases.
        if (!m_Ready || m_Consumed >= m_Compressed.size())
            return false;
        count = std::min(count, m_Compressed.size() - m_Consumed);
        m_Stream.next_in = m_Compressed.data() + m_Consumed;
        m_Stream.avail_in = count;
        while (m_Stream.avail_in != 0)
        {
            m_Stream.next_out = m_Scratch.data();
            m_Stream.avail_out = m_Scratch.size();
            const lzma_ret result = lzma_code(&m_Stream, LZMA_RUN);
            m_Produced += m_Scratch.size() - m_Stream.avail_out;
            if (result != LZMA_OK)
                break;
        }
        // Output the input already held may still give.
        for (;;)
        {
            // A call can stop because the scratch buffer is full while more output is waiting.
            // Without this drain, those bytes would be credited to a later Feed and the measured
            // position would come out too high.
            m_Stream.next_out = m_Scratch.data();
            m_Stream.avail_out = m_Scratch.size();
            const lzma_ret result = lzma_code(&m_Stream, LZMA_RUN);
            const size_t produced = m_Scratch.size() - m_Stream.avail_out;
            m_Produced += produced;
            if (result != LZMA_OK || produced == 0)
                break;
        }
        // Each successful Feed with a non-zero count moves this forward, so repeated calls are
        // bound to reach the end of the input.
        m_Consumed += count;
        return true;
    }
    uint64_t Produced() const { return m_Produced; }
    size_t Consumed() const { return m_Consumed; }

private:
    // A reference, not a copy: the vector must outlive the decoder and keep its contents
    // unchanged.
    const std::vector<uint8_t>& m_Compressed;
    std::vector<uint8_t> m_Scratch;
    lzma_stream m_Stream = LZMA_STREAM_INIT;
    bool m_Ready = false;
    size_t m_Consumed = 0;
    uint64_t m_Produced = 0;
};

// The least data-block bytes (its 13-byte header included) after which the
// decoder has produced target bytes.
uint32_t MeasureCompressedBytes(const std::vector<uint8_t>& compressed, uint64_t target)
{
    if (target == 0)
        return 0;
    // The coarse pass finds the chunk in which target is reached. If that chunk starts at 13 + 2 *
    // 4096 = 8205, the fine pass takes the first 8192 bytes after the header in one go and then
    // steps through at most 4096 single bytes.
    MeasuringDecoder coarse(compressed);
    size_t before = coarse.Consumed();
    while (coarse.Produced() < target)
    {
        before = coarse.Consumed();
        // When the input ends before target is reached, the whole block is reported as needed.
        if (!coarse.Feed(kMeasureChunk))
            return uint32_t(compressed.size());
    }
    // The decoder cannot step back, so the exact search begins again with a new one.
    MeasuringDecoder fine(compressed);
    fine.Feed(before - fine.Consumed());
    while (fine.Produced() < target && fine.Feed(1))
    {
    }
    return uint32_t(fine.Consumed());
}
} // namespace

bool CompressLzmaAlone(const std::vector<uint8_t>& block, std::vector<uint8_t>* out, std::string* error)
{
    lzma_options_lzma options;
    lzma_lzma_preset(&options, 6);
    lzma_stream stream = LZMA_STREAM_INIT;
    if (lzma_alone_encoder(&stream, &options) != LZMA_OK)
    {
        *error = "the LZMA encoder cannot start";
        return false;
    }
    // Everything is encoded in a single call, so the buffer needs room for data that does not
    // shrink: 1,000,000 bytes get 1,565,536. If it still ran out, the result would not be
    // LZMA_STREAM_END and the function would fail.
    out->resize(block.size() + block.size() / 2 + 65536);
    stream.next_in = block.data();
    stream.avail_in = block.size();
    stream.next_out = out->data();
    stream.avail_out = out->size();
    const lzma_ret result = lzma_code(&stream, LZMA_FINISH);
    out->resize(out->size() - stream.avail_out);
    lzma_end(&stream);
    if (result != LZMA_STREAM_END || out->size() < kLzmaHeaderSize)
    {
        *error = "the LZMA encoder failed";
        return false;
    }
    // The stand-alone encoder writes an unknown size; the real one goes in.
    const uint64_t size = block.size();
    // Least significant byte first, in bytes 5 to 12 of the header: a size of 300 puts 44 in byte
    // 5 and 1 in byte 6.
    for (int i = 0; i < 8; ++i)
        (*out)[5 + size_t(i)] = uint8_t(size >> (8 * i));
    return true;
}

void OrderBundleEntries(std::vector<WebDataEntry>& entries)
{
    // Sorting makes the order independent of how the entries were collected.
    std::sort(entries.begin(), entries.end(),
              [](const WebDataEntry& a, const WebDataEntry& b) { return a.name < b.name; });
    auto main = std::find_if(entries.begin(), entries.end(),
                             [](const WebDataEntry& entry) { return IsMainFileName(entry.name); });
    // Moves the main file to the front and keeps the others sorted: Alpha, BuildPlayer-0, Zeta
    // becomes BuildPlayer-0, Alpha, Zeta. If several names qualify, the first in sort order is
    // moved.
    if (main != entries.end())
        std::rotate(entries.begin(), main, main + 1);
}

bool WriteWebData(const std::vector<WebDataEntry>& entries, const WebDataWriteOptions& options,
                  std::vector<uint8_t>* out, std::string* error)
{
    // Each number counts files from the start of entries, not files added by that level: {2, 5}
    // means the first level needs files 0 and 1 and the second files 0 to 4. An empty list stands
    // for one level that needs everything.
    std::vector<uint32_t> levelFiles = options.levelFiles;
    if (levelFiles.empty())
        levelFiles.push_back(uint32_t(entries.size()));
    for (uint32_t count : levelFiles)
    {
        if (count > entries.size())
        {
            *error = "a level needs " + std::to_string(count) + " files, but there are " +
                     std::to_string(entries.size());
            return false;
        }
    }
    // A negative value asks for all levels.
    const uint32_t levelsNeeded = options.levelsNeeded < 0 ? uint32_t(levelFiles.size()) : uint32_t(options.levelsNeeded);
    if (levelsNeeded > levelFiles.size())
    {
        *error = "more levels needed than there are levels";
        return false;
    }

    std::vector<uint8_t> decoded;
    uint32_t directoryLength = 0;
    std::vector<uint64_t> ends;
    if (!BuildDataBlock(entries, &decoded, &directoryLength, &ends, error))
        return false;
    std::vector<uint8_t> compressed;
    if (options.compressed && !CompressLzmaAlone(decoded, &compressed, error))
        return false;
    const std::vector<uint8_t>& block = options.compressed ? compressed : decoded;

    std::vector<std::pair<uint32_t, uint32_t>> levels;
    for (uint32_t count : levelFiles)
    {
        // A level without files still needs the directory.
        const uint64_t end = count == 0 ? directoryLength : ends[count - 1];
        const uint32_t dataBytes = options.compressed ? MeasureCompressedBytes(compressed, end) : uint32_t(end);
        // First the bytes of the block as stored, then the decoded bytes. Without compression the
        // two are equal.
        levels.emplace_back(dataBytes, uint32_t(end));
    }

    // This sum must match the fields appended below, or the resize to headerSize would cut some of
    // them off. Both signatures are 8 characters long, so one length serves for either. One level
    // at format version 3 gives 59 bytes, padded to 64.
    const uint64_t fieldsSize = std::strlen("OrrexWeb") + 1 + 4 + std::strlen(kPlayerVersion) + 1 +
                                std::strlen(kEngineVersion) + 1 + 4 * 4 + 8 * levels.size() +
                                (options.formatVersion >= 2 ? 4 : 0) + (options.formatVersion >= 3 ? 4 : 0);
    const uint32_t headerSize = uint32_t(AlignUp(fieldsSize));
    // The total size is written as a 32-bit field from format version 2 on, and this check keeps
    // it in range for all versions.
    if (uint64_t(headerSize) + block.size() > UINT32_MAX)
    {
        *error = "the file passes 4 GB";
        return false;
    }
    out->clear();
    AppendString(*out, options.compressed ? "OrrexWeb" : "OrrexRaw");
    AppendU32(*out, options.formatVersion);
    AppendString(*out, kPlayerVersion);
    AppendString(*out, kEngineVersion);
    AppendU32(*out, 0);
    AppendU32(*out, headerSize);
    AppendU32(*out, levelsNeeded);
    AppendU32(*out, uint32_t(levels.size()));
    for (const auto& level : levels)
    {
        AppendU32(*out, level.first);
        AppendU32(*out, level.second);
    }
    if (options.formatVersion >= 2)
        AppendU32(*out, uint32_t(headerSize + block.size()));
    if (options.formatVersion >= 3)
        AppendU32(*out, directoryLength);
    out->resize(headerSize, 0);
    out->insert(out->end(), block.begin(), block.end());
    return true;
}

bool PackWebDataFolder(const std::string& folder, const std::string& outFile, const WebDataWriteOptions& options,
                       std::string* error)
{
    std::error_code failure;
    std::vector<WebDataEntry> entries;
    // If the folder cannot be opened, the iterator is already at its end, so the loop is skipped
    // and the test after it reports the failure. Subfolders are not entered.
    for (const auto& item : std::filesystem::directory_iterator(folder, failure))
    {
        if (!item.is_regular_file())
            continue;
        WebDataEntry entry;
        entry.name = item.path().filename().string();
        std::ifstream in(item.path(), std::ios::binary);
        entry.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (!in.good() && !in.eof())
        {
            *error = "cannot read '" + item.path().string() + "'";
            return false;
        }
        entries.push_back(std::move(entry));
    }
    if (failure)
    {
        *error = "cannot list '" + folder + "': " + failure.message();
        return false;
    }
    OrderBundleEntries(entries);

    std::vector<uint8_t> bytes;
    if (!WriteWebData(entries, options, &bytes, error))
        return false;
    // The data goes to a neighbouring file first, so a failed write does not leave a partial file
    // under the final name.
    const std::string temporary = outFile + ".tmp";
    {
        // The enclosing block ends the stream's life, which flushes and closes the file before it
        // is renamed.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        if (!out.good())
        {
            *error = "cannot write '" + temporary + "'";
            std::remove(temporary.c_str());
            return false;
        }
    }
    if (std::rename(temporary.c_str(), outFile.c_str()) != 0)
    {
        *error = "cannot rename '" + temporary + "' to '" + outFile + "'";
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}
