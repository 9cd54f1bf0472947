/*
 * Recognises a web data file by its opening bytes and turns a whole file into JSON. The dump loads
 * the file into memory, feeds it to a stream in one final piece, waits for decoding and then reads
 * the header and directory off the stream. JSON is built after every error check has passed, so a
 * failed call leaves the dump untouched.
 */
#include "WebDataDump.h"

#include "PlatformDependent/CommonWebPlugin/OrrexWebStream.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

bool IsWebDataFile(const std::string& path)
{
    char signature[kWebDataSignatureSize] = {};
    std::ifstream in(path, std::ios::binary);
    // A file shorter than the signature, or one that cannot be opened, fails this read and counts
    // as no web data.
    if (!in.read(signature, sizeof(signature)))
        return false;
    return std::memcmp(signature, kWebDataCompressedSignature, sizeof(signature)) == 0 ||
           std::memcmp(signature, kWebDataRawSignature, sizeof(signature)) == 0;
}

bool DumpWebDataFile(const std::string& path, DataJSON* dump, std::string* error)
{
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The iterators read the buffer directly, so a failed open shows here as a stream that is
    // neither good nor at its end.
    if (!in.good() && !in.eof())
    {
        *error = "cannot read '" + path + "'";
        return false;
    }

    OrrexWebStream* stream = OrrexWebStream::Create(nullptr, 0);
    stream->Retain();
    stream->FeedDownloadedData(bytes.data(), bytes.size(), true);
    stream->WaitAndUpdate();
    FileStream* files = stream->GetFileStream();
    // A level table that promises too little leaves the directory half
    // read: read it once more now that everything is decoded.
    if (!stream->HasError() && files != nullptr && !ParseFileStreamDirectory(*files, false))
        *error = files->GetError();
    // The stream's own error replaces a directory error. The string then serves as the failure
    // flag, so callers must pass it in empty.
    if (stream->HasError())
        *error = stream->GetErrorText();
    else if (files == nullptr)
        *error = "no data block";
    if (!error->empty())
    {
        *error = "'" + path + "': " + *error;
        stream->Release();
        return false;
    }

    // The header and the file stream are read through the stream, so its release waits until the
    // JSON is complete.
    const WebFileHeader& header = stream->GetHeader();
    *dump = DataJSON::object();
    DataJSON& web = (*dump)["webData"];
    web["signature"] = header.compressed ? kWebDataCompressedSignature : kWebDataRawSignature;
    web["formatVersion"] = header.formatVersion;
    web["playerVersion"] = header.playerVersion;
    web["engineVersion"] = header.engineVersion;
    web["headerSize"] = header.headerSize;
    web["levelsNeeded"] = header.levelsNeeded;
    DataJSON& levels = web["levels"];
    levels = DataJSON::array();
    for (const WebFileLevel& level : header.levels)
        levels.push_back({{"dataBytes", level.dataBytes}, {"decodedBytes", level.decodedBytes}});
    web["completeFileSize"] = header.completeFileSize;
    web["decodedSize"] = files->GetTotalSize();
    DataJSON& directory = (*dump)["directory"];
    directory = DataJSON::array();
    for (const FileStreamEntry& entry : files->GetDirectory())
        directory.push_back({{"name", entry.name}, {"offset", entry.start}, {"size", entry.end - entry.start}});
    stream->Release();
    return true;
}
