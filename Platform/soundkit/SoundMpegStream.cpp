// A streamed MPEG sound whose bytes come through the caller's file
// callbacks: libmpg123 in feed mode decodes each frame once its bytes have
// arrived, so a download plays while it comes in. The first frame's format
// is read when the sound is made; the stream thread feeds and decodes the
// rest into the sound's ring, as 16-bit samples.

#include "Platform/soundkit/SoundKitState.h"

#include <mpg123.h>

#include <algorithm>
#include <cstring>

namespace SoundKit
{

struct MpegFeed
{
    mpg123_handle* decoder = nullptr;
    unsigned int fileSize = 0xFFFFFFFFu; // all ones: unknown
    uint64_t fed = 0;                    // bytes handed to the decoder
    long rate = 0;
    int channels = 0;
    bool ended = false;

    ~MpegFeed()
    {
        if (decoder != nullptr)
            mpg123_delete(decoder);
    }
    bool AllFed() const { return fileSize != 0xFFFFFFFFu && fed >= fileSize; }
};

void MpegFeedDeleter::operator()(MpegFeed* feed) const
{
    delete feed;
}

namespace
{
// Header bytes read at most before the first frame, past an ID3 tag with
// pictures. [Units: bytes]
const size_t kMaxLeadBytes = 1 << 20;
const size_t kFeedBytes = 4096;
const size_t kDecodeBytes = 16384;

// A decoder that gives 16-bit samples at every rate and one or two channels.
mpg123_handle* NewDecoder()
{
    // A no-op since 1.27; older libraries need it once.
    static const int initialised = mpg123_init();
    (void)initialised;
    int error = MPG123_OK;
    mpg123_handle* decoder = mpg123_new(nullptr, &error);
    if (decoder == nullptr)
        return nullptr;
    // Bytes that are no frame once the frames began make the stream damaged:
    // searching on would decode junk that happens to look like frames as
    // noise, or stall on junk that does not.
    mpg123_param(decoder, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_NO_RESYNC, 0.0);
    mpg123_format_none(decoder);
    const long* rates = nullptr;
    size_t rateCount = 0;
    mpg123_rates(&rates, &rateCount);
    for (size_t i = 0; i < rateCount; ++i)
        mpg123_format(decoder, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
    if (mpg123_open_feed(decoder) != MPG123_OK)
    {
        mpg123_delete(decoder);
        return nullptr;
    }
    return decoder;
}

// Feeds one read of the file; false when it gave nothing now. A short read
// of a file of unknown size asks whether its size is known by now.
bool FeedOnce(MpegFeed& feed, FileReadCallback read, FileSizeCallback size, void* handle, void* userData)
{
    unsigned char buffer[kFeedBytes];
    size_t ask = sizeof(buffer);
    if (feed.fileSize != 0xFFFFFFFFu)
        ask = size_t(std::min<uint64_t>(ask, feed.fileSize - std::min<uint64_t>(feed.fed, feed.fileSize)));
    if (ask == 0)
        return false;
    unsigned int got = 0;
    read(handle, buffer, unsigned(ask), &got, userData);
    got = std::min(got, unsigned(ask));
    if (got < ask && feed.fileSize == 0xFFFFFFFFu && size != nullptr)
    {
        unsigned int known = 0xFFFFFFFFu;
        if (size(handle, &known, userData) == 0 && known != 0 && known != 0xFFFFFFFFu)
            feed.fileSize = unsigned(std::min<uint64_t>(std::max<uint64_t>(known, feed.fed + got), 0xFFFFFFFEu));
    }
    if (got == 0)
        return false;
    mpg123_feed(feed.decoder, buffer, got);
    feed.fed += got;
    return true;
}

enum DecodeStep
{
    kDecodedSome,
    kNeedsBytes,
    kDamaged,
    kDecoderDone,
};

// Decodes what the fed bytes give into `out` (appended).
DecodeStep DecodeFed(MpegFeed& feed, std::vector<unsigned char>& out, size_t want)
{
    unsigned char buffer[kDecodeBytes];
    while (out.size() < want)
    {
        size_t done = 0;
        const int result = mpg123_read(feed.decoder, buffer, sizeof(buffer), &done);
        out.insert(out.end(), buffer, buffer + done);
        if (result == MPG123_NEW_FORMAT)
        {
            long rate = 0;
            int channels = 0, encoding = 0;
            mpg123_getformat(feed.decoder, &rate, &channels, &encoding);
            // The ring holds one layout: a stream that changes it mid-way is damaged.
            if (feed.channels != 0 && (rate != feed.rate || channels != feed.channels))
                return kDamaged;
            feed.rate = rate;
            feed.channels = channels;
            continue;
        }
        if (result == MPG123_NEED_MORE)
            return kNeedsBytes;
        if (result == MPG123_DONE)
            return kDecoderDone;
        if (result != MPG123_OK)
            return kDamaged;
    }
    return kDecodedSome;
}
} // namespace

int CreateMpegFileSound(KitState& kit, const char* name, uint32_t mode, const CreateSoundInfo& info, unsigned int fileSize,
                        void* handle, void* userData, Sound** sound)
{
    auto close = [&] {
        if (info.fileClose != nullptr)
            info.fileClose(handle, userData);
    };
    std::unique_ptr<MpegFeed, MpegFeedDeleter> feed(new MpegFeed());
    feed->decoder = NewDecoder();
    if (feed->decoder == nullptr)
    {
        close();
        return kSoundErrMemory;
    }
    feed->fileSize = fileSize != 0 ? fileSize : 0xFFFFFFFFu;
    if (feed->fileSize != 0xFFFFFFFFu)
        mpg123_set_filesize(feed->decoder, off_t(feed->fileSize));

    std::vector<unsigned char> decoded;
    DecodeStep step = kNeedsBytes;
    while (feed->channels == 0)
    {
        step = DecodeFed(*feed, decoded, 1);
        if (step == kDamaged || step == kDecoderDone)
            break;
        if (feed->channels != 0)
            break;
        if (feed->fed >= kMaxLeadBytes || !FeedOnce(*feed, info.fileRead, info.fileSize, handle, userData))
            break;
    }
    if (feed->channels == 0)
    {
        close();
        // Too few bytes yet, unless they already held what is no MPEG audio.
        return step == kDamaged || feed->fed >= kMaxLeadBytes || feed->AllFed() ? kSoundErrUnsupportedFormat
                                                                               : kSoundErrFileBad;
    }

    Sound* made = new Sound();
    made->type = kSoundTypeMPEG;
    made->format = kFormatPCM16;
    made->channels = feed->channels;
    made->bits = 16;
    made->frequency = float(feed->rate);
    made->mode = mode;
    made->userData = info.userData;
    // The decoder's estimate from the file size or the stream's own header;
    // the stream sets the true length when it ends.
    const off_t estimate = mpg123_length(feed->decoder);
    made->frames = estimate > 0 ? unsigned(std::min<off_t>(estimate, 0x7FFFFFFF)) : 0x7FFFFFFFu;

    AttachFileStream(*made, name, info, handle, userData);
    made->stream->pending = std::move(decoded);
    made->stream->mpeg = std::move(feed);
    return AddFileStreamSound(kit, made, sound);
}

bool RestartMpegFeed(UserStream& stream, unsigned int fileSize)
{
    std::unique_ptr<MpegFeed, MpegFeedDeleter> feed(new MpegFeed());
    feed->decoder = NewDecoder();
    if (feed->decoder == nullptr)
        return false;
    feed->fileSize = fileSize != 0 ? fileSize : 0xFFFFFFFFu;
    if (feed->fileSize != 0xFFFFFFFFu)
        mpg123_set_filesize(feed->decoder, off_t(feed->fileSize));
    // The first pass's layout: a pass that changes it is damaged.
    feed->rate = stream.mpeg->rate;
    feed->channels = stream.mpeg->channels;
    stream.mpeg = std::move(feed);
    return true;
}

bool ReadMpegFileStream(KitState& kit, Sound& sound)
{
    UserStream& stream = *sound.stream;
    MpegFeed& feed = *stream.mpeg;
    const size_t wantBytes = DecodedBytesWanted(kit, sound);
    bool damaged = false;
    while (stream.pending.size() < wantBytes && !feed.ended)
    {
        const DecodeStep step = DecodeFed(feed, stream.pending, wantBytes);
        if (step == kDamaged)
            damaged = feed.ended = true;
        else if (step == kDecoderDone)
            feed.ended = true;
        else if (step == kNeedsBytes && !FeedOnce(feed, stream.fileRead, stream.fileSize, stream.fileHandle, stream.fileUserData))
        {
            // Every byte of the file is in: what the decoder holds is all.
            if (feed.AllFed())
                feed.ended = true;
            break;
        }
    }
    if (damaged)
        ReportStreamDecodeError(kit, sound);
    return PassDecodedFrames(kit, sound, wantBytes, feed.ended);
}

} // namespace SoundKit
