// Exports of the screen bookkeeping: open form list, TR call counter,
// overseas online check.
#include "export_support.h"

using namespace trellis::exports;

// As in the account exports, each member gets the arguments unchanged through a by-reference
// lambda. The void exports go through guardVoid, so the callers of AddOpenFormScreenList,
// SetCloseOpenForm, GetOpenFormInfoByIndex, GetOpenFormScreenList and ClearOpenFormList get no
// status back.
TRELLIS_API void TRELLIS_CALL AddOpenFormScreenList(const char* s) { guardVoid([&] { module().bookkeeping.AddOpenFormScreenList(s); }); }
TRELLIS_API void TRELLIS_CALL SetCloseOpenForm(const char* s) { guardVoid([&] { module().bookkeeping.SetCloseOpenForm(s); }); }
TRELLIS_API int32_t TRELLIS_CALL GetOpenFormListCount(void) { return guard<int32_t>(0, [&] { return module().bookkeeping.GetOpenFormListCount(); }); }
// Results come back only through the s, c and t pointers, which go to the member as given.
TRELLIS_API void TRELLIS_CALL GetOpenFormInfoByIndex(int32_t i, char* s, int32_t* c, int32_t* t) { guardVoid([&] { module().bookkeeping.GetOpenFormInfoByIndex(i, s, c, t); }); }
TRELLIS_API void TRELLIS_CALL GetOpenFormScreenList(char* b, int32_t n) { guardVoid([&] { module().bookkeeping.GetOpenFormScreenList(b, n); }); }
TRELLIS_API void TRELLIS_CALL ClearOpenFormList(void) { guardVoid([&] { module().bookkeeping.ClearOpenFormList(); }); }
// IncTrCallCount returns a uint32_t with 0 given to guard, the only unsigned result in this file.
TRELLIS_API uint32_t TRELLIS_CALL IncTrCallCount(const char* tr, const char* s) { return guard<uint32_t>(0, [&] { return module().bookkeeping.IncTrCallCount(tr, s); }); }
TRELLIS_API int32_t TRELLIS_CALL GetTrCallCount(int32_t u, char* b, int32_t n) { return guard<int32_t>(0, [&] { return module().bookkeeping.GetTrCallCount(u, b, n); }); }
// SetYRDOnline takes a non-const char pointer while CheckYRDOnline takes a const one; each is
// passed on as it is, and all three YRD exports give guard 0.
TRELLIS_API int32_t TRELLIS_CALL SetYRDOnline(char* l) { return guard<int32_t>(0, [&] { return module().bookkeeping.SetYRDOnline(l); }); }
TRELLIS_API int32_t TRELLIS_CALL GetYRDOnline(char* b, int32_t n) { return guard<int32_t>(0, [&] { return module().bookkeeping.GetYRDOnline(b, n); }); }
TRELLIS_API int32_t TRELLIS_CALL CheckYRDOnline(const char* c) { return guard<int32_t>(0, [&] { return module().bookkeeping.CheckYRDOnline(c); }); }
