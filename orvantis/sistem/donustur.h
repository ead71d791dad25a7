#pragma once
// Temporary UTF-8 copies of a user's file: the copy of a UTF-16/32 file that is opened in its
// place, and the record-for-record query copy that DuckDB reads for files that are not plain
// UTF-8. The user's file is only read; a copy left half written (cancel, error) is deleted
// before the function returns or throws. Both copies are UTF-8 without a byte-order mark.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "orvantis/cekirdek/iptal.h"

namespace orvantis::dizin {
class Dizin;
}

namespace orvantis::donustur {

// Bytes per read of the UTF-16/32 copy.
inline constexpr std::int64_t PARCA = 1048576;

// Progress in bytes done of the total bytes.
using iptal::Ilerleme;
using iptal::Iptal;

// "utf-32" (FF FE 00 00 or 00 00 FE FF), "utf-16" (FF FE or FE FF) or none, from the first four
// bytes. An OS error while opening or reading throws std::system_error.
std::optional<std::string> kodlama_bom(const std::filesystem::path& yol);

// Copies a file that starts with a UTF-16/32 byte-order mark to `hedef` in UTF-8, the mark
// dropped and undecodable units replaced by U+FFFD. True when complete (flushed and synced),
// false when cancelled. std::invalid_argument "BOM yok" without a mark (nothing created);
// OS errors as std::system_error.
bool utf8_kopya(const std::filesystem::path& kaynak, const std::filesystem::path& hedef, const Ilerleme& ilerleme = {},
                const Iptal& iptal = {});

// Writes the query copy of the complete index `d` to `hedef`: every record re-encoded to UTF-8
// exactly as the table shows it, records, blank records, line ends and quotes unchanged,
// 32 index blocks per step. `ilerleme` gets (offset in the user's file reached, d.boyut).
// True when complete, false when cancelled. A user's file that shrank, grew or was replaced
// since `d` was made throws dizin::KaynakDegisti (the copy deleted).
bool sorgu_kopyasi(const dizin::Dizin& d, const std::filesystem::path& hedef, const Ilerleme& ilerleme = {},
                   const Iptal& iptal = {});

namespace detay {
// The UTF-8 text of one step of a UTF-8 file that is not valid UTF-8, decoded record by record
// as the index decodes it. std::runtime_error "kayit sinirlari blokla uyusmuyor" when the
// records do not rebuild the bytes.
std::string karisik_blok(std::string_view ham, char ayrac);
// Deletes a half-written copy; a missing file is fine, any other failure is logged and
// swallowed.
void yarim_sil(const std::filesystem::path& hedef) noexcept;
}  // namespace detay

}  // namespace orvantis::donustur
