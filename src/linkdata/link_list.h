// The link data list: the generic items in the order of their first store,
// with an index from key to item so that no operation searches the list.
//
// Items live in slots. A new item takes the slot after the last one; a
// removed item's slot is only marked free, so later items keep their slots.
// An item's position in the list (what the exports report) is its slot less
// the free slots before it, which a Fenwick tree over the free marks gives in
// O(log n). When the free slots outnumber the used ones, the used items are
// moved together (compaction) and the free slots are gone.
//
// The index is an open-addressing hash table (linear probing, deletion by
// backward shift) from the key's bytes to the item's slot.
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

class LinkList {
public:
    static constexpr uint32_t kNoSlot = UINT32_MAX;

    // Slot of the item whose key equals key, or kNoSlot.
    uint32_t find(const LinkKey& key) const;
    // Position in list order of the item in slot (a used slot).
    int32_t position(uint32_t slot) const;
    // The item in a used slot.
    TrellisLinkDataItem& at(uint32_t slot) { return items_[slot]; }
    // Adds item (whose key is key, not yet in the list) at the end; returns
    // its position.
    int32_t append(const TrellisLinkDataItem& item, const LinkKey& key);
    // The item at the end of the list.
    TrellisLinkDataItem& back() { return items_.back(); }
    // Takes the item in slot out. Slots of other items may change (when the
    // list is compacted); positions of earlier items do not.
    void remove(uint32_t slot);
    // Empties the list.
    void clear();

    // ---- the list in order: count, the item at a position, iteration
    size_t size() const { return used_; }
    bool empty() const { return used_ == 0; }
    const TrellisLinkDataItem& operator[](size_t position) const { return items_[select(position)]; }

    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = TrellisLinkDataItem;
        using difference_type = std::ptrdiff_t;
        using pointer = const TrellisLinkDataItem*;
        using reference = const TrellisLinkDataItem&;

        const_iterator(const LinkList* list, size_t slot) : list_(list), slot_(slot) { skipFree(); }
        reference operator*() const { return list_->items_[slot_]; }
        pointer operator->() const { return &list_->items_[slot_]; }
        const_iterator& operator++() {
            ++slot_;
            skipFree();
            return *this;
        }
        bool operator==(const const_iterator& o) const { return slot_ == o.slot_; }
        bool operator!=(const const_iterator& o) const { return slot_ != o.slot_; }

    private:
        void skipFree() {
            while (slot_ < list_->items_.size() && !list_->meta_[slot_].used) ++slot_;
        }
        const LinkList* list_;
        size_t slot_;
    };
    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, items_.size()); }

    // For tests: the number of slots, used and free.
    size_t slotCount() const { return items_.size(); }

private:
    struct Meta {
        uint32_t hash;  // of the item's key
        bool used;
    };
    struct Entry {
        uint32_t hash;
        uint32_t slot;  // kNoSlot: empty
    };

    // Slot of the used item at position.
    uint32_t select(size_t position) const;
    // Number of free slots before slot.
    uint32_t freeBefore(uint32_t slot) const;
    void markFree(uint32_t slot);
    // Gives the Fenwick tree room for at least n slots.
    void reserveTree(size_t n);
    void rebuildTree();
    void compact();

    // Hash table.
    void insertEntry(uint32_t hash, uint32_t slot);
    void eraseEntry(uint32_t hash, uint32_t slot);
    void rebuildIndex(size_t capacity);

    std::vector<TrellisLinkDataItem> items_;  // by slot
    std::vector<Meta> meta_;                  // by slot
    size_t used_ = 0;
    // Lowest free slot, kNoSlot when none: a slot below it is its own
    // position.
    uint32_t firstFree_ = kNoSlot;
    // Fenwick tree (1-based) over the free marks of tree capacity slots, a
    // power of two; tree_[0] is unused.
    std::vector<uint32_t> tree_;
    std::vector<Entry> table_;  // size a power of two, or empty
};

}  // namespace trellis
