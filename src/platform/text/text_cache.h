// The rendered-string cache of the text module.
#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/render/screen.h"

namespace kit::detail {

// How a string's bytes are to be read; known from where the string comes, never guessed.
enum class TextEncoding : unsigned char {
    Utf8,      // the game's own texts
    ShiftJis,  // single-byte Shift-JIS (code page 932): the names of the ranking
};

// Rendered strings keyed by font handle, encoding and exact bytes, so a steady screen renders no glyphs per
// frame. Bounded: the least recently used string gives way to a new one. Finding a string
// neither allocates nor copies it.
class TextCache {
public:
    static constexpr int kCapacity = 512;

    // One cached string: its width always, its texture once it has been drawn.
    struct Entry {
        int font = -1;
        TextEncoding encoding = TextEncoding::Utf8;
        std::uint64_t hash = 0;
        std::string bytes;               // the key, exactly as the game passed it
        std::string utf8;                // the text to render, when the key had to be converted
        bool converted = false;          // `utf8` holds the text (Shift-JIS, or UTF-8 with bad bytes)
        SDL_Texture* texture = nullptr;  // white glyphs on transparency; null until drawn
        bool renderFailed = false;       // nothing to show (e.g. no visible width); do not retry
        bool latin = false;              // set in the Latin face rather than the font's own
        int width = 0, height = 0;       // as measured, for placing text
        int pictureWidth = 0, pictureHeight = 0;  // of the rendered glyphs, which may reach further
        // The screen's own copy of the glyphs, when it draws pictures itself.
        std::unique_ptr<ScreenPicture> kept;

        // The text to hand to the renderer, zero-terminated.
        const char* text() const { return converted ? utf8.c_str() : bytes.c_str(); }

    private:
        friend class TextCache;
        int newer = -1, older = -1;  // recency list
        int nextInBucket = -1;       // hash chain, or the free list when unused
        bool used = false;
    };

    TextCache();
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;

    static std::uint64_t hashKey(int font, TextEncoding encoding, std::string_view bytes);

    // The entry for (font, encoding, bytes), now the most recently used; null when absent.
    Entry* find(int font, TextEncoding encoding, std::string_view bytes, std::uint64_t hash);
    // A fresh entry for a key that is not present, evicting the least recently used when full.
    Entry& insert(int font, TextEncoding encoding, std::string_view bytes, std::uint64_t hash);
    // Drops every string of `font` (the font was deleted).
    void flushFont(int font);
    // Drops everything and destroys the textures; call while the renderer still exists.
    void clear();
    int size() const { return count_; }

private:
    static constexpr int kBuckets = 1024;  // power of two, twice the capacity

    void release(int index);
    void unlinkRecency(int index);
    void pushFront(int index);
    void unlinkBucket(int index);

    std::array<Entry, kCapacity> entries_;
    std::array<int, kBuckets> buckets_;
    int newest_ = -1, oldest_ = -1;
    int freeHead_ = -1;
    int count_ = 0;
};

}  // namespace kit::detail
