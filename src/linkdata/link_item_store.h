// The link data list: the generic items in the order of their first store,
// with an index from key to item so that no operation searches the list.
//
// The items live in a pool whose entries never move while an item lives; an
// entry given up by a removal is taken by the next new item. The order of
// the list is an array of slots, each naming a pool entry: a new item takes
// the slot after the last one, and a removed item's slot is only marked
// free, so later items keep their slots. An item's position in the list
// (what the exports report) is its slot less the free slots before it, which
// a Fenwick tree over the free marks gives in O(log n). When the free slots
// outnumber the used ones, the used slots are moved together (compaction):
// four bytes per item, and the index is not touched.
//
// The index is an open-addressing hash table (linear probing, deletion by
// backward shift) from the key's bytes to the item's pool entry.
//
// Cost: find, append, remove and position O(1) or O(log n); compaction O(n)
// after at least n/2 removals; the item at a position (select) O(log n).
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <vector>

#include "trellis/trellis.h"

namespace trellis {

// A key as the list compares it: the bytes of a key field up to its first
// NUL (at most the whole field), with their hash.
struct LinkKey {
    const char* bytes;
    uint32_t length;
    uint32_t hash;

    explicit LinkKey(const char* field);
};

class LinkItemStore {
public:
    static constexpr uint32_t kNone = UINT32_MAX;

    // The item whose key equals key (a handle, good until the item is
    // removed), or kNone.
    uint32_t find(const LinkKey& key) const;
    // Position in list order of a listed item.
    int32_t position(uint32_t item) const;
    TrellisLinkDataItem& at(uint32_t item) { return pool_[item]; }
    // Adds a copy of item (whose key is key, not yet in the list) at the end
    // of the list and returns the copy; its position is size() - 1.
    TrellisLinkDataItem& append(const TrellisLinkDataItem& item, const LinkKey& key);
    // Takes a listed item out. Positions of earlier items do not change.
    void remove(uint32_t item);
    // Empties the list.
    void clear();

    // ---- the list in order: count, the item at a position, iteration
    size_t size() const { return used_; }
    bool empty() const { return used_ == 0; }
    const TrellisLinkDataItem& operator[](size_t position) const {
        return pool_[order_[select(position)]];
    }

    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = TrellisLinkDataItem;
        using difference_type = std::ptrdiff_t;
        using pointer = const TrellisLinkDataItem*;
        using reference = const TrellisLinkDataItem&;

        const_iterator(const LinkItemStore* list, size_t slot) : list_(list), slot_(slot) {
            skipFree();
        }
        reference operator*() const { return list_->pool_[list_->order_[slot_]]; }
        pointer operator->() const { return &**this; }
        const_iterator& operator++() {
            ++slot_;
            skipFree();
            return *this;
        }
        bool operator==(const const_iterator& o) const { return slot_ == o.slot_; }
        bool operator!=(const const_iterator& o) const { return slot_ != o.slot_; }

    private:
        void skipFree() {
            while (slot_ < list_->order_.size() && list_->order_[slot_] == kNone) ++slot_;
        }
        const LinkItemStore* list_;
        size_t slot_;
    };
    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, order_.size()); }

    // For tests: the number of slots, used and free.
    size_t slotCount() const { return order_.size(); }

private:
    struct Meta {
        uint32_t hash;  // of the item's key
        uint32_t slot;  // kNone: the pool entry is free
    };
    struct Entry {
        uint32_t hash;
        uint32_t item;  // kNone: empty
    };

    // Slot of the used item at position.
    uint32_t select(size_t position) const;
    // Number of free slots before slot.
    uint32_t freeBefore(uint32_t slot) const;
    void markFree(uint32_t slot);
    // Gives the Fenwick tree room for at least n slots.
    void reserveTree(size_t n);
    void compact();
    // After a peak: the pool packed in list order, the index made anew.
    void repack();

    // Hash table.
    void insertEntry(uint32_t hash, uint32_t item);
    void eraseEntry(uint32_t hash, uint32_t item);
    void rebuildIndex(size_t buckets);

    std::vector<TrellisLinkDataItem> pool_;
    std::vector<Meta> meta_;             // by pool entry
    std::vector<uint32_t> freeEntries_;  // pool entries to reuse
    std::vector<uint32_t> order_;        // pool entry by slot; kNone: free slot
    size_t used_ = 0;
    // Lowest free slot, kNone when none: a slot below it is its own
    // position.
    uint32_t firstFree_ = kNone;
    // Fenwick tree (1-based) over the free marks of tree capacity slots, a
    // power of two; tree_[0] is unused.
    std::vector<uint32_t> tree_;
    std::vector<Entry> table_;  // size a power of two, or empty
};

}  // namespace trellis
