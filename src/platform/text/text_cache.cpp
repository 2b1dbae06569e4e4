/*
 * Keeps rendered strings in a fixed array whose entries are linked by index, with -1 ending each
 * list: one hash chain per bucket, a recency list, and a free list. A caller hashes the key, tries
 * find, and on null passes the same hash to insert, which returns an entry still to be measured
 * and drawn. A used entry sits in one chain and in the recency list, an unused one only in the
 * free list.
 */
#include "platform/text/text_cache.h"

namespace kit::detail {

TextCache::TextCache() {
    buckets_.fill(-1);
    for (int i = 0; i < kCapacity; ++i) entries_[i].nextInBucket = i + 1 < kCapacity ? i + 1 : -1;
    freeHead_ = 0;
}

std::uint64_t TextCache::hashKey(int font, TextEncoding encoding, std::string_view bytes) {
    // FNV-1a over the font handle, the encoding and the bytes.
    std::uint64_t h = 1469598103934665603ull ^ static_cast<std::uint32_t>(font);
    h *= 1099511628211ull;
    h ^= static_cast<unsigned char>(encoding);
    h *= 1099511628211ull;
    for (char c : bytes) {
        // The cast matters where char is signed: a byte such as 0xE3 would otherwise be
        // sign-extended and flip the upper bits of the hash too.
        h ^= static_cast<unsigned char>(c);
        h *= 1099511628211ull;
    }
    return h;
}

TextCache::Entry* TextCache::find(int font, TextEncoding encoding, std::string_view bytes,
                                  std::uint64_t hash) {
    for (int i = buckets_[hash & (kBuckets - 1)]; i >= 0; i = entries_[i].nextInBucket) {
        Entry& e = entries_[i];
        if (e.hash == hash && e.font == font && e.encoding == encoding &&
            std::string_view(e.bytes) == bytes) {
            // An entry already at the front needs no relinking, the usual case when one string is
            // looked up repeatedly.
            if (newest_ != i) {
                unlinkRecency(i);
                pushFront(i);
            }
            return &e;
        }
    }
    return nullptr;
}

TextCache::Entry& TextCache::insert(int font, TextEncoding encoding, std::string_view bytes,
                                    std::uint64_t hash) {
    // An empty free list means that all entries are in use, so oldest_ is valid; release puts its
    // index at freeHead_ for the next line to take.
    if (freeHead_ < 0) release(oldest_);
    int index = freeHead_;
    Entry& e = entries_[index];
    // nextInBucket still holds the free-list link here, so it must be read before the bucket link
    // overwrites it below.
    freeHead_ = e.nextInBucket;

    e.font = font;
    e.encoding = encoding;
    e.hash = hash;
    e.bytes.assign(bytes.data(), bytes.size());  // reuses the evicted entry's storage
    e.utf8.clear();
    e.converted = false;
    e.texture = nullptr;
    e.kept.reset();
    e.renderFailed = false;
    e.width = e.height = 0;
    e.pictureWidth = e.pictureHeight = 0;
    e.used = true;

    int& bucket = buckets_[hash & (kBuckets - 1)];
    e.nextInBucket = bucket;
    bucket = index;
    pushFront(index);
    ++count_;
    return e;
}

void TextCache::flushFont(int font) {
    for (int i = 0; i < kCapacity; ++i) {
        if (entries_[i].used && entries_[i].font == font) release(i);
    }
}

void TextCache::clear() {
    for (int i = 0; i < kCapacity; ++i) {
        if (entries_[i].used) release(i);
    }
}

// Returns an entry to the free list, destroying its texture.
void TextCache::release(int index) {
    Entry& e = entries_[index];
    // Must run while the hash and nextInBucket still describe the chain, because nextInBucket
    // becomes the free-list link further down.
    unlinkBucket(index);
    unlinkRecency(index);
    if (e.texture != nullptr) SDL_DestroyTexture(e.texture);
    e.texture = nullptr;
    e.kept.reset();
    e.used = false;
    e.font = -1;
    e.nextInBucket = freeHead_;
    freeHead_ = index;
    --count_;
}

void TextCache::unlinkRecency(int index) {
    Entry& e = entries_[index];
    if (e.newer >= 0)
        entries_[e.newer].older = e.older;
    else
        newest_ = e.older;
    if (e.older >= 0)
        entries_[e.older].newer = e.newer;
    else
        oldest_ = e.newer;
    e.newer = e.older = -1;
}

void TextCache::pushFront(int index) {
    Entry& e = entries_[index];
    e.newer = -1;
    e.older = newest_;
    if (newest_ >= 0) entries_[newest_].newer = index;
    newest_ = index;
    if (oldest_ < 0) oldest_ = index;
}

void TextCache::unlinkBucket(int index) {
    // Walks the links rather than the entries, so removing the head of a bucket and removing from
    // mid-chain are the same assignment.
    int* link = &buckets_[entries_[index].hash & (kBuckets - 1)];
    while (*link >= 0 && *link != index) link = &entries_[*link].nextInBucket;
    if (*link == index) *link = entries_[index].nextInBucket;
    entries_[index].nextInBucket = -1;
}

}  // namespace kit::detail
