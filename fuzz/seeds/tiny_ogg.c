/* Writes a very short, very quiet mono Ogg Vorbis file to stdout: a seed for the sound fuzz
   target. Build: cc tiny_ogg.c -o tiny_ogg $(pkg-config --cflags --libs vorbisenc vorbis ogg) -lm */
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <vorbis/vorbisenc.h>

/* Encodes a 440 Hz mono tone and writes it to stdout page by page through writePage. The three
   header packets are flushed onto pages of their own first, then the whole tone is handed over at
   once, encoded packet by packet, and flushed at the end. An optional argument sets the length in
   frames. */
static void writePage(const ogg_page* page) {
    fwrite(page->header, 1, (size_t)page->header_len, stdout);
    fwrite(page->body, 1, (size_t)page->body_len, stdout);
}

int main(int argc, char** argv) {
    /* The default 400 frames at 8000 Hz last 0.05 seconds. */
    const int rate = 8000, frames = argc > 1 ? atoi(argv[1]) : 400;
    vorbis_info info;
    vorbis_info_init(&info);
    /* -0.1 is the lowest quality the encoder takes, which helps keep the seed small. */
    if (vorbis_encode_init_vbr(&info, 1, rate, -0.1f) != 0) return 1;
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 1);
    ogg_packet id, com, code;
    vorbis_analysis_headerout(&dsp, &comment, &id, &com, &code);
    ogg_stream_packetin(&stream, &id);
    ogg_stream_packetin(&stream, &com);
    ogg_stream_packetin(&stream, &code);
    ogg_page page;
    while (ogg_stream_flush(&stream, &page)) writePage(&page);

    float** buffer = vorbis_analysis_buffer(&dsp, frames);
    for (int i = 0; i < frames; ++i) buffer[0][i] = 0.25f * sinf(6.2831853f * 440.0f * (float)i / (float)rate);
    vorbis_analysis_wrote(&dsp, frames);
    /* Zero frames ends the stream; without it the encoder would hold back the last samples. */
    vorbis_analysis_wrote(&dsp, 0);
    ogg_packet packet;
    while (vorbis_analysis_blockout(&dsp, &block) == 1) {
        vorbis_analysis(&block, NULL);
        vorbis_bitrate_addblock(&block);
        while (vorbis_bitrate_flushpacket(&dsp, &packet)) ogg_stream_packetin(&stream, &packet);
    }
    while (ogg_stream_flush(&stream, &page)) writePage(&page);
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return 0;
}
