// The 164 exports: one forwarder of each entry of the export list.
#include "export_support.h"

using namespace trellis::exports;

#define TRELLIS_EXPORT_FN TRELLIS_FORWARD
#include "export_list.h"
