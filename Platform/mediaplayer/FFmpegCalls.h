#pragma once
// The FFmpeg calls of the movie player, from libraries opened on the first
// movie rather than linked: linked, they and their codecs' own libraries (85
// of the player's 181) were mapped and relocated at every start, and every
// later symbol lookup of the process (the GL driver's among them) searched
// past them.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/dict.h>
#include <libavutil/frame.h>
#include <libavutil/imgutils.h>
#include <libavutil/mem.h>
#include <libavutil/pixdesc.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <string>

struct FFmpegCalls
{
    decltype(&::av_channel_layout_default) av_channel_layout_default;
    decltype(&::av_channel_layout_uninit) av_channel_layout_uninit;
    decltype(&::av_dict_free) av_dict_free;
    decltype(&::av_dict_set) av_dict_set;
    decltype(&::av_find_best_stream) av_find_best_stream;
    decltype(&::av_frame_alloc) av_frame_alloc;
    decltype(&::av_frame_free) av_frame_free;
    decltype(&::av_frame_move_ref) av_frame_move_ref;
    decltype(&::av_freep) av_freep;
    decltype(&::av_image_alloc) av_image_alloc;
    decltype(&::av_malloc) av_malloc;
    decltype(&::av_packet_alloc) av_packet_alloc;
    decltype(&::av_packet_free) av_packet_free;
    decltype(&::av_packet_unref) av_packet_unref;
    decltype(&::av_pix_fmt_desc_get) av_pix_fmt_desc_get;
    decltype(&::av_read_frame) av_read_frame;
    decltype(&::av_strerror) av_strerror;
    decltype(&::avcodec_alloc_context3) avcodec_alloc_context3;
    decltype(&::avcodec_free_context) avcodec_free_context;
    decltype(&::avcodec_open2) avcodec_open2;
    decltype(&::avcodec_parameters_to_context) avcodec_parameters_to_context;
    decltype(&::avcodec_receive_frame) avcodec_receive_frame;
    decltype(&::avcodec_send_packet) avcodec_send_packet;
    decltype(&::avformat_alloc_context) avformat_alloc_context;
    decltype(&::avformat_close_input) avformat_close_input;
    decltype(&::avformat_find_stream_info) avformat_find_stream_info;
    decltype(&::avformat_open_input) avformat_open_input;
    decltype(&::avio_alloc_context) avio_alloc_context;
    decltype(&::avio_context_free) avio_context_free;
    decltype(&::swr_alloc_set_opts2) swr_alloc_set_opts2;
    decltype(&::swr_convert) swr_convert;
    decltype(&::swr_free) swr_free;
    decltype(&::swr_init) swr_init;
    decltype(&::sws_freeContext) sws_freeContext;
    decltype(&::sws_getCachedContext) sws_getCachedContext;
    decltype(&::sws_isSupportedInput) sws_isSupportedInput;
    decltype(&::sws_scale) sws_scale;
};

// Opens the libraries on the first call (any thread); false, with the
// loader's message in error, when one of them or one of the calls is
// missing. Every entry that opens a movie asks first.
bool OpenFFmpeg(std::string* error);
// The calls; only after OpenFFmpeg returned true.
const FFmpegCalls& FFmpeg();
