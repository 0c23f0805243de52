#include "linkdata/link_item_store.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace trellis {
namespace {

constexpr uint32_t kFieldSize = TRELLIS_LINK_KEY_SIZE;
static_assert(kFieldSize % 8 == 0, "the key field is read in whole words");

uint64_t load64(const char* p) {
    uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

// Whether one of the eight bytes of v is zero.
bool hasZeroByte(uint64_t v) {
    return ((v - 0x0101010101010101ull) & ~v & 0x8080808080808080ull) != 0;
}

// One word mixed into the hash by a multiplication.
uint64_t mix(uint64_t h, uint64_t word) {
    h = (h ^ word) * 0xBF58476D1CE4E5B9ull;
    return h ^ (h >> 29);
}

uint32_t lowBit(uint32_t i) { return i & (~i + 1); }

}  // namespace

// The key's length and a fast non-cryptographic hash of its bytes in one
// pass: eight bytes at a time up to the word that holds the NUL, then the
// bytes of that word before the NUL, then the length and a final avalanche.
// Nothing after the NUL counts.
LinkKey::LinkKey(const char* field) : bytes(field) {
    uint64_t h = 0x9E3779B97F4A7C15ull;
    uint32_t i = 0;
    for (; i < kFieldSize; i += 8) {
        const uint64_t word = load64(field + i);
        if (hasZeroByte(word)) break;
        h = mix(h, word);
    }
    uint64_t tail = 0;
    uint32_t n = 0;
    for (; i + n < kFieldSize && field[i + n] != '\0'; ++n)
        tail |= uint64_t{static_cast<uint8_t>(field[i + n])} << (8 * n);
    if (n > 0) h = mix(h, tail);
    length = i + n;
    h = (h ^ length) * 0x94D049BB133111EBull;
    h ^= h >> 32;
    hash = static_cast<uint32_t>(h);
}

// ---- index

uint32_t LinkItemStore::find(const LinkKey& key) const {
    if (table_.empty()) return kNone;
    const size_t mask = table_.size() - 1;
    for (size_t i = key.hash & mask;; i = (i + 1) & mask) {
        const Entry& e = table_[i];
        if (e.item == kNone) return kNone;
        if (e.hash != key.hash) continue;
        // Equal when the stored key has the same bytes and ends where the
        // caller's does.
        const char* stored = pool_[e.item].key;
        if (std::memcmp(stored, key.bytes, key.length) == 0 &&
            (key.length == kFieldSize || stored[key.length] == '\0'))
            return e.item;
    }
}

void LinkItemStore::insertEntry(uint32_t hash, uint32_t item) {
    const size_t mask = table_.size() - 1;
    size_t i = hash & mask;
    while (table_[i].item != kNone) i = (i + 1) & mask;
    table_[i] = Entry{hash, item};
}

void LinkItemStore::eraseEntry(uint32_t hash, uint32_t item) {
    const size_t mask = table_.size() - 1;
    size_t i = hash & mask;
    while (table_[i].item != item) i = (i + 1) & mask;
    // Backward shift: move up each later entry of the run that may sit at
    // the hole without passing its home bucket.
    for (size_t j = (i + 1) & mask; table_[j].item != kNone; j = (j + 1) & mask) {
        const size_t home = table_[j].hash & mask;
        const bool movable = i <= j ? (home <= i || home > j) : (home <= i && home > j);
        if (movable) {
            table_[i] = table_[j];
            i = j;
        }
    }
    table_[i].item = kNone;
}

void LinkItemStore::rebuildIndex(size_t buckets) {
    std::vector<Entry> table(buckets, Entry{0, kNone});
    table_.swap(table);  // nothing changes if the allocation fails
    for (uint32_t slot = 0; slot < order_.size(); ++slot) {
        const uint32_t item = order_[slot];
        if (item != kNone) insertEntry(meta_[item].hash, item);
    }
}

// ---- positions

uint32_t LinkItemStore::freeBefore(uint32_t slot) const {
    uint32_t sum = 0;
    for (uint32_t i = slot; i > 0; i -= lowBit(i)) sum += tree_[i];
    return sum;
}

int32_t LinkItemStore::position(uint32_t item) const {
    const uint32_t slot = meta_[item].slot;
    if (slot < firstFree_) return static_cast<int32_t>(slot);
    return static_cast<int32_t>(slot - freeBefore(slot));
}

uint32_t LinkItemStore::select(size_t position) const {
    if (firstFree_ == kNone || position < firstFree_) return static_cast<uint32_t>(position);
    // The longest prefix of slots holding fewer than position + 1 used ones.
    // A tree node covers lowBit(node) slots, of which tree_[node] are free;
    // slots past the last one count as used, which does not change the
    // answer for a position below size().
    const uint32_t capacity = static_cast<uint32_t>(tree_.size() - 1);
    uint32_t node = 0;
    uint32_t left = static_cast<uint32_t>(position) + 1;
    for (uint32_t step = capacity; step > 0; step >>= 1) {
        const uint32_t next = node + step;
        if (next > capacity) continue;
        const uint32_t usedIn = step - tree_[next];
        if (usedIn < left) {
            node = next;
            left -= usedIn;
        }
    }
    return node;  // 1-based prefix length = 0-based slot of the item
}

void LinkItemStore::markFree(uint32_t slot) {
    const uint32_t capacity = static_cast<uint32_t>(tree_.size() - 1);
    for (uint32_t i = slot + 1; i <= capacity; i += lowBit(i)) ++tree_[i];
}

void LinkItemStore::reserveTree(size_t n) {
    size_t capacity = tree_.empty() ? 0 : tree_.size() - 1;
    if (n <= capacity) return;
    if (capacity == 0) capacity = 16;
    while (capacity < n) capacity *= 2;
    std::vector<uint32_t> tree(capacity + 1, 0);
    for (size_t slot = firstFree_ == kNone ? order_.size() : firstFree_; slot < order_.size();
         ++slot)
        if (order_[slot] == kNone) tree[slot + 1] = 1;
    for (size_t i = 1; i <= capacity; ++i) {
        const size_t parent = i + lowBit(static_cast<uint32_t>(i));
        if (parent <= capacity) tree[parent] += tree[i];
    }
    tree_.swap(tree);
}

// ---- changes
//
// Everything that may fail to allocate runs before the list changes, so that
// a failed store leaves the list as it was.

TrellisLinkDataItem& LinkItemStore::append(const TrellisLinkDataItem& item, const LinkKey& key) {
    if (order_.size() == order_.capacity()) order_.reserve(order_.empty() ? 16 : 2 * order_.size());
    reserveTree(order_.size() + 1);
    // The table stays at most half full.
    if (table_.size() < 2 * (used_ + 1)) rebuildIndex(table_.empty() ? 16 : 2 * table_.size());
    uint32_t entry;
    if (!freeEntries_.empty()) {
        entry = freeEntries_.back();
        freeEntries_.pop_back();
        pool_[entry] = item;
    } else {
        entry = static_cast<uint32_t>(pool_.size());
        meta_.push_back(Meta{0, kNone});
        try {
            pool_.push_back(item);
        } catch (...) {
            meta_.pop_back();
            throw;
        }
    }
    const uint32_t slot = static_cast<uint32_t>(order_.size());
    order_.push_back(entry);
    meta_[entry] = Meta{key.hash, slot};
    insertEntry(key.hash, entry);
    ++used_;
    return pool_[entry];
}

void LinkItemStore::remove(uint32_t item) {
    freeEntries_.push_back(item);
    eraseEntry(meta_[item].hash, item);
    const uint32_t slot = meta_[item].slot;
    meta_[item].slot = kNone;
    order_[slot] = kNone;
    --used_;
    if (slot == order_.size() - 1) {
        // The last slot: drop it, and the free slots before it, outright.
        order_.pop_back();
        const uint32_t capacity = static_cast<uint32_t>(tree_.size() - 1);
        while (!order_.empty() && order_.back() == kNone) {
            // Undo its free mark so that the tree counts only existing slots.
            for (uint32_t i = static_cast<uint32_t>(order_.size()); i <= capacity; i += lowBit(i))
                --tree_[i];
            order_.pop_back();
        }
        if (firstFree_ != kNone && firstFree_ >= order_.size()) firstFree_ = kNone;
    } else {
        markFree(slot);
        if (slot < firstFree_) firstFree_ = slot;
    }
    if (order_.size() - used_ > used_) compact();
}

void LinkItemStore::compact() {
    size_t to = 0;
    for (size_t from = 0; from < order_.size(); ++from) {
        const uint32_t item = order_[from];
        if (item == kNone) continue;
        order_[to] = item;
        meta_[item].slot = static_cast<uint32_t>(to);
        ++to;
    }
    order_.resize(to);
    firstFree_ = kNone;
    std::fill(tree_.begin(), tree_.end(), 0);  // no free slot is left
    // After a peak the list may be far smaller than its storage.
    if (pool_.size() > 4 * used_ + 64) repack();
}

void LinkItemStore::repack() {
    // Built aside and swapped in: if memory runs out, the list keeps its old
    // (larger) storage and nothing is lost.
    try {
        std::vector<TrellisLinkDataItem> pool;
        std::vector<Meta> meta;
        std::vector<uint32_t> order;
        pool.reserve(used_);
        meta.reserve(used_);
        order.reserve(used_);
        for (uint32_t slot = 0; slot < order_.size(); ++slot) {
            pool.push_back(pool_[order_[slot]]);
            meta.push_back(Meta{meta_[order_[slot]].hash, slot});
            order.push_back(slot);
        }
        size_t capacity = 16;
        while (capacity < 2 * used_ + 2) capacity *= 2;
        std::vector<uint32_t> tree(capacity + 1, 0);
        size_t buckets = 16;
        while (buckets < 4 * used_) buckets *= 2;
        std::vector<Entry> table(buckets, Entry{0, kNone});
        std::vector<uint32_t> freeEntries;
        pool_.swap(pool);
        meta_.swap(meta);
        order_.swap(order);
        tree_.swap(tree);
        table_.swap(table);
        freeEntries_.swap(freeEntries);
        for (uint32_t item = 0; item < pool_.size(); ++item) insertEntry(meta_[item].hash, item);
    } catch (const std::bad_alloc&) {
    }
}

void LinkItemStore::clear() {
    pool_.clear();
    meta_.clear();
    freeEntries_.clear();
    order_.clear();
    used_ = 0;
    firstFree_ = kNone;
    tree_.clear();
    table_.clear();
}

}  // namespace trellis
