// Exports of the security services: one forwarding line each.
#include "export_support.h"

using namespace trellis::exports;

// No size comes with the output buffer o: its kinds are (Text, Buf). The security member alone
// decides how much it writes there. A call that cannot run answers -1.
TRELLIS_API int32_t TRELLIS_CALL Encrypt_KisaSeed(const char* p, char* o) { return guard<int32_t>(-1, [&] { return module().security.Encrypt_KisaSeed(p, o); }); }
// This has the same shape as Encrypt_KisaSeed. t is the input text and o the unsized output, with
// -1 as the neutral result.
TRELLIS_API int32_t TRELLIS_CALL Decrypt_KisaSeed(const char* t, char* o) { return guard<int32_t>(-1, [&] { return module().security.Decrypt_KisaSeed(t, o); }); }
// The checks and counters that follow use 0 as their neutral result. A caller cannot tell that
// answer from a real 0 by the result alone.
TRELLIS_API int32_t TRELLIS_CALL IsProdServer(void) { return guard<int32_t>(0, [&] { return module().security.IsProdServer(); }); }
TRELLIS_API int32_t TRELLIS_CALL SecureErase(const char* p) { return guard<int32_t>(0, [&] { return module().security.SecureErase(p); }); }
TRELLIS_API int32_t TRELLIS_CALL CheckRemoteControlProcess(void) { return guard<int32_t>(0, [&] { return module().security.CheckRemoteControlProcess(); }); }
TRELLIS_API int32_t TRELLIS_CALL EncryptDRM(const char* d) { return guard<int32_t>(0, [&] { return module().security.EncryptDRM(d); }); }
TRELLIS_API int32_t TRELLIS_CALL GetOrderPwdLockCount(void) { return guard<int32_t>(0, [&] { return module().security.GetOrderPwdLockCount(); }); }
// This setter returns nothing, so its neutral slot in the export list is empty.
TRELLIS_API void TRELLIS_CALL SetOrderPwdLockCount(int32_t c) { guardVoid([&] { module().security.SetOrderPwdLockCount(c); }); }
TRELLIS_API int32_t TRELLIS_CALL GetMaxLockCount(void) { return guard<int32_t>(0, [&] { return module().security.GetMaxLockCount(); }); }
// n is carried as the list's Size kind, an unsigned 32-bit count passed on with the text m.
TRELLIS_API void TRELLIS_CALL SaveLogFile(const char* m, uint32_t n) { guardVoid([&] { module().security.SaveLogFile(m, n); }); }
// k is a NUL-ended text passed on unchanged, with 0 as the neutral result.
TRELLIS_API int32_t TRELLIS_CALL IsIniCheck(const char* k) { return guard<int32_t>(0, [&] { return module().security.IsIniCheck(k); }); }
