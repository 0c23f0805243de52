// Exports of the link data hub: one forwarding line each.
#include "export_support.h"

using namespace trellis::exports;

// The item pointer reaches the link data hub as it is; the kinds table gives it as a 276-byte link
// data item. -1 is this export's neutral result from the export list.
TRELLIS_API int32_t TRELLIS_CALL SetLinkDataItem(TrellisLinkDataItem* item) { return guard<int32_t>(-1, [&] { return module().linkData.SetLinkDataItem(item); }); }
TRELLIS_API int32_t TRELLIS_CALL GetLinkDataItem(TrellisLinkDataItem* item) { return guard<int32_t>(-1, [&] { return module().linkData.GetLinkDataItem(item); }); }
// Unlike the item calls, this one answers 0 when it cannot run. The size is unsigned (the list's
// Size kind), so a negative count cannot arrive here.
TRELLIS_API int32_t TRELLIS_CALL GetLinkDataList(char* buf, uint32_t size) { return guard<int32_t>(0, [&] { return module().linkData.GetLinkDataList(buf, size); }); }
TRELLIS_API int32_t TRELLIS_CALL ReleaseLinkDataItem(TrellisLinkDataItem* item) { return guard<int32_t>(-1, [&] { return module().linkData.ReleaseLinkDataItem(item); }); }
// ReleaseLinkDataItem2 takes the same item as ReleaseLinkDataItem but, per its entry in the export
// list, its neutral result is 0, not -1.
TRELLIS_API int32_t TRELLIS_CALL ReleaseLinkDataItem2(TrellisLinkDataItem* item) { return guard<int32_t>(0, [&] { return module().linkData.ReleaseLinkDataItem2(item); }); }
// With no result, a call that cannot run leaves the caller nothing to check.
TRELLIS_API void TRELLIS_CALL ClearCtiLinkData(void) { guardVoid([&] { module().linkData.ClearCtiLinkData(); }); }
