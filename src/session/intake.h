// Login intake and session start-up.
#pragma once

#include <cstdint>
#include <string>

#include "accounts/accounts.h"
#include "platform/platform.h"
#include "session/session.h"

namespace trellis {

class Intake {
public:
    Intake(Platform& platform, Session& session, Accounts& accounts)
        : platform_(platform), session_(session), accounts_(accounts) {}

    // The older intake: takes the first 1502 bytes of the record and its
    // account arrays. Returns start-up's result (1), or 0 for a null record.
    int32_t SetSharedMemData(const uint8_t* record);
    // The full intake: takes the whole 9165-byte record. Returns start-up's
    // result (1), or 0 for a null record.
    int32_t SetSharedMemDataV2(const uint8_t* record);

    // Session start-up, the second half of both intakes: trace flag, account
    // registry, credential scramble, clearing of the account area. 1, or 0
    // when there is no session block.
    int32_t startUp();

    // Fills whole login account entries of the block's account area from the
    // older record's arrays (account numbers at 118 + 11n, passwords at
    // 382 + 44n, names at 574 + 20n), never reading at or past record byte
    // 1502: an entry whose source bytes lie beyond is left empty. Clears the
    // account area first and returns the number of entries filled.
    static uint32_t fillEntriesFromOlderRecord(const uint8_t* record, uint8_t* block);

    // The "TICK_COUNT_LOGIN" text as an unsigned 32-bit hexadecimal number;
    // 0 for text that does not parse or does not fit in 32 bits.
    static uint32_t parseTickText(const std::string& text);

private:
    Platform& platform_;
    Session& session_;
    Accounts& accounts_;
};

}  // namespace trellis
