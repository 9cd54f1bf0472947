/*
 * Loads the FFmpeg libraries at run time and fills a table of function pointers from them.
 * OpenFFmpeg runs the loading once for the process and reports its lasting result; FFmpeg hands
 * out the table, which is usable after a successful open. Loading is all or nothing: one missing
 * library or call leaves the opened flag false and keeps a message for every later caller.
 */
#include "Platform/mediaplayer/FFmpegCalls.h"

#include <dlfcn.h>

#include <mutex>

namespace
{
// The versions the headers above describe.
#define ORREX_FFMPEG_STRING(x) #x
// The extra macro layer expands the version before it is turned into text: a major of 59 gives
// "libavutil.so.59". Applying # directly to the argument here would give the macro's name instead.
#define ORREX_FFMPEG_SONAME(name, major) "lib" name ".so." ORREX_FFMPEG_STRING(major)
// The major version is part of each file name because the code is compiled against these headers'
// structures, whose layout may differ in another major version. Libraries that others depend on
// come first, avutil foremost.
const char* const kLibraries[] = {
    ORREX_FFMPEG_SONAME("avutil", LIBAVUTIL_VERSION_MAJOR),
    ORREX_FFMPEG_SONAME("swresample", LIBSWRESAMPLE_VERSION_MAJOR),
    ORREX_FFMPEG_SONAME("swscale", LIBSWSCALE_VERSION_MAJOR),
    ORREX_FFMPEG_SONAME("avcodec", LIBAVCODEC_VERSION_MAJOR),
    ORREX_FFMPEG_SONAME("avformat", LIBAVFORMAT_VERSION_MAJOR),
};
#undef ORREX_FFMPEG_SONAME
#undef ORREX_FFMPEG_STRING
const int kLibraryCount = int(sizeof(kLibraries) / sizeof(kLibraries[0]));

// Pairs a symbol's name with the table field that receives its address.
struct Call
{
    const char* name;
    void** slot;
};

FFmpegCalls g_Calls;
bool g_Opened = false;
std::string g_Error;

// Lets fields of different function types share one list by treating each as a void pointer. This
// relies on function and data pointers having the same size and form, as dlsym itself does.
template<class Function>
Call Entry(const char* name, Function& slot)
{
    return Call{name, reinterpret_cast<void**>(&slot)};
}

void OpenOnce()
{
    void* handles[kLibraryCount];
    for (int i = 0; i < kLibraryCount; ++i)
    {
        // Local: their symbols stay out of the process's global scope.
        handles[i] = dlopen(kLibraries[i], RTLD_NOW | RTLD_LOCAL);
        if (handles[i] == nullptr)
        {
            // The loader's message may be null, and a std::string must not be built from null,
            // hence the fallback text.
            const char* reason = dlerror();
            g_Error = reason != nullptr ? reason : std::string("cannot open ") + kLibraries[i];
            return;
        }
    }
    FFmpegCalls& c = g_Calls;
    const Call calls[] = {
        Entry("av_channel_layout_default", c.av_channel_layout_default),
        Entry("av_channel_layout_uninit", c.av_channel_layout_uninit),
        Entry("av_dict_free", c.av_dict_free),
        Entry("av_dict_set", c.av_dict_set),
        Entry("av_find_best_stream", c.av_find_best_stream),
        Entry("av_frame_alloc", c.av_frame_alloc),
        Entry("av_frame_free", c.av_frame_free),
        Entry("av_frame_move_ref", c.av_frame_move_ref),
        Entry("av_freep", c.av_freep),
        Entry("av_image_alloc", c.av_image_alloc),
        Entry("av_malloc", c.av_malloc),
        Entry("av_packet_alloc", c.av_packet_alloc),
        Entry("av_packet_free", c.av_packet_free),
        Entry("av_packet_unref", c.av_packet_unref),
        Entry("av_pix_fmt_desc_get", c.av_pix_fmt_desc_get),
        Entry("av_read_frame", c.av_read_frame),
        Entry("av_strerror", c.av_strerror),
        Entry("avcodec_alloc_context3", c.avcodec_alloc_context3),
        Entry("avcodec_free_context", c.avcodec_free_context),
        Entry("avcodec_open2", c.avcodec_open2),
        Entry("avcodec_parameters_to_context", c.avcodec_parameters_to_context),
        Entry("avcodec_receive_frame", c.avcodec_receive_frame),
        Entry("avcodec_send_packet", c.avcodec_send_packet),
        Entry("avformat_alloc_context", c.avformat_alloc_context),
        Entry("avformat_close_input", c.avformat_close_input),
        Entry("avformat_find_stream_info", c.avformat_find_stream_info),
        Entry("avformat_open_input", c.avformat_open_input),
        Entry("avio_alloc_context", c.avio_alloc_context),
        Entry("avio_context_free", c.avio_context_free),
        Entry("swr_alloc_set_opts2", c.swr_alloc_set_opts2),
        Entry("swr_convert", c.swr_convert),
        Entry("swr_free", c.swr_free),
        Entry("swr_init", c.swr_init),
        Entry("sws_freeContext", c.sws_freeContext),
        Entry("sws_getCachedContext", c.sws_getCachedContext),
        Entry("sws_isSupportedInput", c.sws_isSupportedInput),
        Entry("sws_scale", c.sws_scale),
    };
    // A symbol is looked up in the libraries in turn until one has it, so the list above need not
    // say which library owns a call.
    for (const Call& call : calls)
    {
        *call.slot = nullptr;
        for (int i = 0; i < kLibraryCount && *call.slot == nullptr; ++i)
            *call.slot = dlsym(handles[i], call.name);
        // Calls found earlier stay in the table, but g_Opened remains false, so a partly filled
        // table is not reported as usable.
        if (*call.slot == nullptr)
        {
            g_Error = std::string("FFmpeg has no ") + call.name;
            return;
        }
    }
    // The libraries stay open for the rest of the process.
    g_Opened = true;
}
} // namespace

bool OpenFFmpeg(std::string* error)
{
    static std::once_flag once;
    // Threads arriving during the first load wait here until it ends, so the flag and message can
    // be read afterwards without a lock. A failure also counts as done: later calls return the
    // same error without trying again.
    std::call_once(once, &OpenOnce);
    if (!g_Opened && error != nullptr)
        *error = g_Error;
    return g_Opened;
}

// Before a successful open some or all pointers are null, and calling through one would crash.
const FFmpegCalls& FFmpeg()
{
    return g_Calls;
}
