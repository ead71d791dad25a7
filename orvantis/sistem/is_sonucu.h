#pragma once
// How a background job ends, without Qt: its typed result or one typed error, for every job
// the interface runs (the document's jobs, a merge, an SQL statement and its export, a
// conversion). Every engine error is turned into the error here and nowhere else, and the
// job's one log line is written here.
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

#include "orvantis/sistem/hata_kodu.h"

namespace orvantis::is_sonucu {

// A failed or cancelled job: the one error every job hands to the interface. `kod` is the
// engine's code, whose text is the last part of the message key the window shows it by
// ("sorgu.hata.<kod>", "disari.hata.<kod>", "sql.hata.<kod>"; see metinler::hata_metni);
// `ayrinti` is shown to the user and never logged.
struct Hata {
  enum class Tur {
    iptal,           // cancelled by the user: no failure
    sorgu,           // the query engine's error
    disari,          // the export engine's error
    sql,             // an SQL statement's error
    kaynak_degisti,  // the file changed under the job
    yazilamadi,      // the operating system refused a file operation
    diger,           // anything else
  };
  // Why the SQL session refused or could not read a statement ("sorgu") when there is no
  // message of DuckDB's to show: the interface says it in its own words.
  enum class Neden {
    yok,             // DuckDB's message is in `ayrinti`
    yasak,           // a kind of statement the session does not run
    kaynak_degisti,  // the file changed under the statement
    okunamadi,       // the file could not be read through the index
  };
  Tur tur = Tur::diger;
  hata::Kod kod = hata::Kod::diger;
  std::string ayrinti;
  Neden neden = Neden::yok;
  bool iptal() const { return tur == Tur::iptal; }
  friend bool operator==(const Hata&, const Hata&) = default;
};

// The two log-line openings of a job: "<yapilamadi> kod=%s", "<yapilamadi> errno=%s" and
// "<beklenmeyen> tur=%s". An empty `beklenmeyen` hands an unexpected error to the process's
// handler of errors escaping a thread ("thread istisnasi %s") instead.
struct Gunluk {
  std::string yapilamadi;
  std::string beklenmeyen;
};
// A document job's lines: "is yapilamadi is=<ad>", "is beklenmeyen ad=<ad>".
Gunluk belge_isi(std::string_view ad);
// A job of its own thread: "<ad> yapilamadi", "<ad> beklenmeyen".
Gunluk ayri_is(std::string_view ad);

// The error being handled, after writing its log line (never its detail). Call only inside a
// catch block.
Hata esle(const Gunluk& gunluk);

template <class T>
using Sonuc = std::variant<T, Hata>;

// Runs `islev` and returns its result, or the error it raised mapped by esle.
template <class F>
auto calistir(const Gunluk& gunluk, F&& islev) -> Sonuc<std::invoke_result_t<F>> {
  try {
    return std::forward<F>(islev)();
  } catch (...) {
    return esle(gunluk);
  }
}

}  // namespace orvantis::is_sonucu
