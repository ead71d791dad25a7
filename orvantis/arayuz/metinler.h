#pragma once
// The interface texts as the windows show them: the language module's lookups as QStrings, and
// whole numbers in the number format of the interface language. Every window takes its texts
// from here.
#include <QString>
#include <cstdint>
#include <string_view>

#include "orvantis/diller.h"
#include "orvantis/sistem/is_sonucu.h"

namespace orvantis::metinler {

// The interface text of a key (diller::D). An object rather than a function, so that a call with
// a named field list does not also find diller::D through the list's type.
struct Metin {
  QString operator()(std::string_view anahtar, const diller::Alanlar& alanlar = {}) const;
};
inline constexpr Metin D{};
// The text of a key that counts `n` things: {n} is `n` as sayi_metni writes it, and the key's
// singular form is chosen for 1 (diller::D_sayili).
QString sayili_metin(std::string_view anahtar, std::int64_t n, diller::Alanlar alanlar = {});
// A whole number in the number format of the interface language (digit groups).
QString sayi_metni(std::int64_t n);
// The text of a key with every mnemonic marker "&" removed ("&&" loses both).
QString menu_metni(std::string_view anahtar);
// A path as the user's system writes it, for showing only: backslashes on Windows, where Qt's
// file dialogs give forward slashes and a path joined by the engine may mix both. The windows
// keep and pass on the path itself.
QString gorunen_yol(const QString& yol);

// Whose messages tell a failed job: the query engine's (a document's view, statistics or
// preparation: "sorgu.hata.<kod>"), the export engine's (every job that writes files:
// "disari.hata.<kod>", with the detail) or the SQL window's statement ("sql.hata.<kod>").
enum class HataAlani { sorgu, disari, sql };
// The user's sentence for a failed or cancelled job: the one place that turns an error into
// words. A cancel is "is.iptal_edildi" ("sql.hata.iptal" for a statement); a changed file
// outside an export is told in the index pass's words, which ask the user to open it again.
QString hata_metni(HataAlani alan, const is_sonucu::Hata& hata);

}  // namespace orvantis::metinler
