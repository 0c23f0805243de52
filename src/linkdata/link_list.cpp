#include "linkdata/link_list.h"

#include <cstring>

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
bool hasZeroByte(uint64_t v) { return ((v - 0x0101010101010101ull) & ~v & 0x8080808080808080ull) != 0; }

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

uint32_t LinkList::find(const LinkKey& key) const {
    if (table_.empty()) return kNoSlot;
    const size_t mask = table_.size() - 1;
    for (size_t i = key.hash & mask;; i = (i + 1) & mask) {
        const Entry& e = table_[i];
        if (e.slot == kNoSlot) return kNoSlot;
        if (e.hash != key.hash) continue;
        // Equal when the stored key has the same bytes and ends where the
        // caller's does.
        const char* stored = items_[e.slot].key;
        if (std::memcmp(stored, key.bytes, key.length) == 0 && (key.length == kFieldSize || stored[key.length] == '\0'))
            return e.slot;
    }
}

void LinkList::insertEntry(uint32_t hash, uint32_t slot) {
    const size_t mask = table_.size() - 1;
    size_t i = hash & mask;
    while (table_[i].slot != kNoSlot) i = (i + 1) & mask;
    table_[i] = Entry{hash, slot};
}

void LinkList::eraseEntry(uint32_t hash, uint32_t slot) {
    const size_t mask = table_.size() - 1;
    size_t i = hash & mask;
    while (table_[i].slot != slot) i = (i + 1) & mask;
    // Backward shift: move up each later entry of the run that may sit at
    // the hole without passing its home bucket.
    for (size_t j = (i + 1) & mask; table_[j].slot != kNoSlot; j = (j + 1) & mask) {
        const size_t home = table_[j].hash & mask;
        const bool movable = i <= j ? (home <= i || home > j) : (home <= i && home > j);
        if (movable) {
            table_[i] = table_[j];
            i = j;
        }
    }
    table_[i].slot = kNoSlot;
}

void LinkList::rebuildIndex(size_t capacity) {
    table_.assign(capacity, Entry{0, kNoSlot});
    for (uint32_t s = 0; s < items_.size(); ++s)
        if (meta_[s].used) insertEntry(meta_[s].hash, s);
}

// ---- positions

uint32_t LinkList::freeBefore(uint32_t slot) const {
    uint32_t sum = 0;
    for (uint32_t i = slot; i > 0; i -= lowBit(i)) sum += tree_[i];
    return sum;
}

int32_t LinkList::position(uint32_t slot) const {
    if (slot < firstFree_) return static_cast<int32_t>(slot);
    return static_cast<int32_t>(slot - freeBefore(slot));
}

uint32_t LinkList::select(size_t position) const {
    if (firstFree_ == kNoSlot || position < firstFree_) return static_cast<uint32_t>(position);
    // The largest prefix of slots holding at most `position` used ones. A
    // tree node covers lowBit(node) slots, of which tree_[node] are free;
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

void LinkList::markFree(uint32_t slot) {
    const uint32_t capacity = static_cast<uint32_t>(tree_.size() - 1);
    for (uint32_t i = slot + 1; i <= capacity; i += lowBit(i)) ++tree_[i];
}

void LinkList::reserveTree(size_t n) {
    size_t capacity = tree_.empty() ? 0 : tree_.size() - 1;
    if (n <= capacity) return;
    if (capacity == 0) capacity = 16;
    while (capacity < n) capacity *= 2;
    tree_.assign(capacity + 1, 0);
    rebuildTree();
}

void LinkList::rebuildTree() {
    const size_t capacity = tree_.size() - 1;
    std::fill(tree_.begin(), tree_.end(), 0);
    if (firstFree_ == kNoSlot) return;
    for (size_t s = firstFree_; s < items_.size(); ++s)
        if (!meta_[s].used) tree_[s + 1] = 1;
    for (size_t i = 1; i <= capacity; ++i) {
        const size_t parent = i + lowBit(static_cast<uint32_t>(i));
        if (parent <= capacity) tree_[parent] += tree_[i];
    }
}

// ---- changes

int32_t LinkList::append(const TrellisLinkDataItem& item, const LinkKey& key) {
    const uint32_t slot = static_cast<uint32_t>(items_.size());
    items_.push_back(item);
    meta_.push_back(Meta{key.hash, true});
    reserveTree(items_.size());
    ++used_;
    // The table stays at most half full.
    if (table_.size() < 2 * used_) rebuildIndex(table_.empty() ? 16 : 2 * table_.size());
    else insertEntry(key.hash, slot);
    return static_cast<int32_t>(used_ - 1);
}

void LinkList::remove(uint32_t slot) {
    eraseEntry(meta_[slot].hash, slot);
    meta_[slot].used = false;
    --used_;
    if (slot == items_.size() - 1) {
        // The last slot: drop it (and any free slots before it) outright.
        items_.pop_back();
        meta_.pop_back();
        while (!items_.empty() && !meta_.back().used) {
            const uint32_t last = static_cast<uint32_t>(items_.size() - 1);
            // Undo its free mark so that the tree counts only existing slots.
            const uint32_t capacity = static_cast<uint32_t>(tree_.size() - 1);
            for (uint32_t i = last + 1; i <= capacity; i += lowBit(i)) --tree_[i];
            items_.pop_back();
            meta_.pop_back();
        }
        if (firstFree_ != kNoSlot && firstFree_ >= items_.size()) firstFree_ = kNoSlot;
    } else {
        markFree(slot);
        if (slot < firstFree_) firstFree_ = slot;
    }
    if (items_.size() - used_ > used_) compact();
}

void LinkList::compact() {
    size_t to = 0;
    for (size_t from = 0; from < items_.size(); ++from) {
        if (!meta_[from].used) continue;
        if (to != from) {
            items_[to] = items_[from];
            meta_[to] = meta_[from];
        }
        ++to;
    }
    items_.resize(to);
    meta_.resize(to);
    // After a peak the list may be far smaller than its storage: give the
    // memory back, and size the tree and the table for what is left, so that
    // the next compactions cost what the list holds, not what it once held.
    if (items_.capacity() > 4 * items_.size() + 64) {
        items_.shrink_to_fit();
        meta_.shrink_to_fit();
    }
    firstFree_ = kNoSlot;
    size_t capacity = 16;
    while (capacity < items_.size()) capacity *= 2;
    tree_.assign(capacity + 1, 0);  // no free slot is left
    size_t buckets = 16;
    while (buckets < 4 * used_) buckets *= 2;
    rebuildIndex(buckets);
}

void LinkList::clear() {
    items_.clear();
    meta_.clear();
    used_ = 0;
    firstFree_ = kNoSlot;
    tree_.clear();
    table_.clear();
}

}  // namespace trellis
