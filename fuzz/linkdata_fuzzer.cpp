// The link data exports: a sequence of stores, look-ups and releases of
// arbitrary items and of every special key, each followed by a listing with
// a buffer of a size the input picks. Keys are raw bytes, a special key
// from the dispatch table (with or without the "&") or one of a few generic
// names, so that later operations meet earlier ones.
#include <vector>

#include "fuzz_support.h"
#include "linkdata/special_keys.h"
#include "module.h"

using namespace trellis;

namespace {
std::string pickKey(fuzz::Input& in) {
    uint32_t count = 0;
    const SpecialKeys::Entry* table = SpecialKeys::table(count);
    const uint8_t how = in.byte();
    switch (how % 4) {
        case 0:
            return "&" + std::string(table[in.byte() % count].name);
        case 1:
            return std::string(table[in.byte() % count].name);
        case 2:
            return "KEY" + std::to_string(in.byte() % 8);
        default:
            return in.text(140);
    }
}

TrellisLinkDataItem makeItem(fuzz::Input& in) {
    TrellisLinkDataItem item;
    std::memset(&item, 0, sizeof item);
    item.tag = static_cast<int32_t>(in.u32());
    item.mode = static_cast<int32_t>(in.byte() % 4) - 1;
    item.stamp = in.u32();
    // Key and value may fill their whole width without a terminator.
    const std::string key = pickKey(in);
    std::memcpy(item.key, key.data(), key.size() < sizeof item.key ? key.size() : sizeof item.key);
    const std::string value = in.text(140);
    std::memcpy(item.value, value.data(),
                value.size() < sizeof item.value ? value.size() : sizeof item.value);
    return item;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input in(data, size);
    fuzz::FuzzPlatform platform;
    Module module(platform);
    module.session.SetRunPath(fuzz::sampleRunPath().c_str());
    LinkData& store = module.linkData;
    for (int step = 0; step < 64 && !in.empty(); ++step) {
        TrellisLinkDataItem item = makeItem(in);
        switch (in.byte() % 6) {
            case 0:
            case 1:
                store.SetLinkDataItem(&item);
                break;
            case 2:
                store.GetLinkDataItem(&item);
                break;
            case 3:
                store.ReleaseLinkDataItem(&item);
                break;
            case 4:
                store.ReleaseLinkDataItem2(&item);
                break;
            default:
                store.ClearCtiLinkData();
                break;
        }
        const uint32_t width = in.byte() * 8u;
        auto buf = fuzz::exactBuffer(width);
        store.GetLinkDataList(buf.data(), width);
    }
    return 0;
}
