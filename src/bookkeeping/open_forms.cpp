// The open form list: one record per screen number, in the order each was
// first reported, with how often it was opened and for how long in all.
#include <algorithm>
#include <climits>
#include <cstring>

#include "bookkeeping/bookkeeping.h"
#include "common/fields.h"

namespace trellis {

namespace {
// A screen number is exactly 8 bytes long.
bool isScreenNumber(const char* screen) {
    return screen != nullptr && boundedLength(screen, Bookkeeping::kScreenNumberSize + 1) ==
                                    Bookkeeping::kScreenNumberSize;
}

// Adds without overflowing: totals stop at the largest value.
int32_t addCapped(int32_t total, int32_t more) {
    return total > INT32_MAX - more ? INT32_MAX : total + more;
}
}  // namespace

Bookkeeping::OpenForm* Bookkeeping::findOpenForm(const char* screen) {
    for (OpenForm& form : openForms_)
        if (std::memcmp(form.screen, screen, kScreenNumberSize) == 0) return &form;
    return nullptr;
}

int32_t Bookkeeping::elapsedSeconds(uint32_t stamp, uint32_t now) const {
    // Unsigned difference, so a wrap of the tick counter is harmless; the
    // seconds go through single precision and are truncated toward zero.
    uint32_t elapsedMs = now - stamp;
    float seconds = static_cast<float>(elapsedMs / 1000.0);
    return static_cast<int32_t>(seconds);
}

void Bookkeeping::AddOpenFormScreenList(const char* screen) {
    if (!isScreenNumber(screen)) return;
    uint32_t now = platform_.tickCount();
    OpenForm* form = findOpenForm(screen);
    if (form == nullptr) {
        OpenForm created{};
        std::memcpy(created.screen, screen, kScreenNumberSize);
        created.openCount = 1;
        created.openStamp = now;
        created.openSeconds = 0;
        openForms_.push_back(created);
        return;
    }
    form->openCount = addCapped(form->openCount, 1);
    if (form->openStamp != 0) {
        // Opened again while still open: the time so far counts.
        form->openSeconds = addCapped(form->openSeconds, elapsedSeconds(form->openStamp, now));
    }
    form->openStamp = now;
}

void Bookkeeping::SetCloseOpenForm(const char* screen) {
    if (!isScreenNumber(screen)) return;
    OpenForm* form = findOpenForm(screen);
    if (form == nullptr) {
        OpenForm created{};
        std::memcpy(created.screen, screen, kScreenNumberSize);
        created.openCount = 1;
        created.openStamp = 0;
        created.openSeconds = 1;
        openForms_.push_back(created);
        return;
    }
    int32_t elapsed = 0;
    if (form->openStamp != 0) elapsed = elapsedSeconds(form->openStamp, platform_.tickCount());
    form->openSeconds = addCapped(addCapped(form->openSeconds, elapsed), 1);
    form->openStamp = 0;
}

int32_t Bookkeeping::GetOpenFormListCount() { return static_cast<int32_t>(openForms_.size()); }

void Bookkeeping::GetOpenFormInfoByIndex(int32_t index, char* screen, int32_t* count,
                                         int32_t* seconds) {
    if (screen == nullptr || count == nullptr || seconds == nullptr) return;
    if (index < 0 || static_cast<size_t>(index) >= openForms_.size()) return;
    const OpenForm& form = openForms_[static_cast<size_t>(index)];
    std::memcpy(screen, form.screen, kScreenNumberSize);
    *count = form.openCount;
    *seconds = form.openSeconds;
}

void Bookkeeping::GetOpenFormScreenList(char* buffer, int32_t size) {
    if (buffer == nullptr) return;
    for (size_t i = 0; i < openForms_.size(); ++i) {
        // Each entry must leave at least one byte after it unused.
        if (static_cast<int64_t>(i + 1) * kOpenFormEntrySize >= size) break;
        const OpenForm& form = openForms_[i];
        char* entry = buffer + i * kOpenFormEntrySize;
        std::memcpy(entry, form.screen, kScreenNumberSize);
        // Three digits; a count above 999 is written as 999.
        int32_t count = std::clamp(form.openCount, 0, 999);
        entry[8] = static_cast<char>('0' + count / 100);
        entry[9] = static_cast<char>('0' + count % 100 / 10);
        entry[10] = static_cast<char>('0' + count % 10);
    }
}

void Bookkeeping::ClearOpenFormList() {
    // Records go from the last to the first.
    while (!openForms_.empty()) openForms_.pop_back();
}

}  // namespace trellis
