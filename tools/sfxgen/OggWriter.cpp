/*
 * Encodes a Signal as Ogg Vorbis in memory and decodes such a stream back to measure its peak.
 * encodeOgg writes the three header packets on their own pages, then feeds 1024-sample chunks
 * through analysis and the bitrate manager into the Ogg stream, appending each finished page to
 * the output vector. decodedPeak gives libvorbisfile a MemReader cursor through a read-only
 * callback set and scans every decoded sample.
 */
#include "OggWriter.h"

#include <vorbis/vorbisenc.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

void appendPage(const ogg_page &page, std::vector<uint8_t> *out)
{
    out->insert(out->end(), page.header, page.header + page.header_len);
    out->insert(out->end(), page.body, page.body + page.body_len);
}

}  // namespace

bool encodeOgg(const synth::Signal &s, bool stereo, float quality, std::vector<uint8_t> *out)
{
    const int channels = stereo ? 2 : 1;
    vorbis_info vi;
    vorbis_info_init(&vi);
    // Fails when the encoder rejects this channel count, rate and quality; only vi has been set up
    // at this point, so only vi is cleared.
    if (vorbis_encode_init_vbr(&vi, channels, s.rate, quality) != 0) {
        vorbis_info_clear(&vi);
        return false;
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_comment_add_tag(&vc, "ARTIST", "Tavmere");
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, 0x51554C4C);

    ogg_packet header, comments, codebooks;
    vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comments);
    ogg_stream_packetin(&os, &codebooks);
    // Flushing here closes the pages holding the three headers before any audio packet enters the
    // stream, so audio always starts on a fresh page.
    ogg_page page;
    while (ogg_stream_flush(&os, &page) != 0) appendPage(page, out);

    const size_t total = s.l.size(), chunk = 1024;
    size_t pos = 0;
    bool done = false;
    while (!done) {
        // Once every sample is in, n is 0 and a zero-length write marks the end of input; the loop
        // keeps draining until the page flagged end-of-stream has been appended. An empty signal
        // takes this path on the first pass.
        size_t n = std::min(chunk, total - pos);
        if (n == 0) {
            vorbis_analysis_wrote(&vd, 0);
        } else {
            float **buf = vorbis_analysis_buffer(&vd, (int)n);
            // The analysis buffer is one separate float array per channel, so each channel is
            // copied as a block; mono encodes only the left samples.
            std::memcpy(buf[0], &s.l[pos], n * sizeof(float));
            if (stereo) std::memcpy(buf[1], &s.r[pos], n * sizeof(float));
            vorbis_analysis_wrote(&vd, (int)n);
            pos += n;
        }
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&vd, &packet) == 1) {
                ogg_stream_packetin(&os, &packet);
                while (ogg_stream_pageout(&os, &page) != 0) {
                    appendPage(page, out);
                    if (ogg_page_eos(&page)) done = true;
                }
            }
        }
    }
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return true;
}

namespace {

// Read cursor over an in-memory Ogg stream for libvorbisfile.
struct MemReader {
    const std::vector<uint8_t> *data;  // the stream
    size_t pos;                        // next byte to read
};

size_t memRead(void *ptr, size_t size, size_t count, void *source)
{
    MemReader *r = (MemReader *)source;
    // left cannot underflow, because pos only ever advances by n, which is at most left.
    size_t want = size * count, left = r->data->size() - r->pos;
    size_t n = std::min(want, left);
    std::memcpy(ptr, r->data->data() + r->pos, n);
    r->pos += n;
    // Returns whole items read; 0 is what libvorbisfile takes as the end of the data.
    return size ? n / size : 0;
}

}  // namespace

float decodedPeak(const std::vector<uint8_t> &ogg)
{
    MemReader reader{&ogg, 0};
    // Only a read callback is supplied, so libvorbisfile treats the stream as unseekable and reads
    // it front to back.
    ov_callbacks cb{memRead, nullptr, nullptr, nullptr};
    OggVorbis_File vf;
    if (ov_open_callbacks(&reader, &vf, nullptr, 0, cb) != 0) return -1.0f;
    float peak = 0.0f;
    int section = 0;
    for (;;) {
        float **pcm = nullptr;
        // n counts samples per channel in pcm: 0 at the end of the stream, negative on a decode
        // error.
        long n = ov_read_float(&vf, &pcm, 4096, &section);
        if (n < 0) {
            ov_clear(&vf);
            return -1.0f;
        }
        if (n == 0) break;
        int channels = ov_info(&vf, -1)->channels;
        for (int c = 0; c < channels; ++c)
            for (long i = 0; i < n; ++i) peak = std::max(peak, std::fabs(pcm[c][i]));
    }
    ov_clear(&vf);
    return peak;
}
