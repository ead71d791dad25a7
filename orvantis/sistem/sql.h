#pragma once
// The locked SQL session: the user's own SQL over the open file, in an in-memory DuckDB
// database of its own. The file is shown through two views, `veri` (number and date columns
// typed) and `veri_metin` (every column as stored), under the header names made unique (over
// the index, two table functions that these names stand for: see the index constructor); after
// set-up the database may open the source file and nothing else, and its settings are locked.
// A query's result is stored in the table `_sonuc` and read back in pages.
//
// On top of DuckDB's lock-down, `calistir` refuses before running every kind of statement that
// could write or delete a file, attach a database, load code, change a setting or a variable
// or open a transaction (COPY, EXPORT, ATTACH, PRAGMA, SET, CALL, BEGIN, ...): it decides by
// the type DuckDB gives the prepared statement, and runs only queries and the statements that
// change the session's own in-memory tables, views and macros. It also refuses a statement whose
// plan calls a table function that acts on the database rather than reading it (the logging and
// checkpoint functions, json_execute_serialized_sql), however a view or macro hides the call,
// and a CREATE that would make a function or macro named like a built-in one (the session's own
// statements, count(*) above all, would call it in the built-in one's place).
//
// Threads: one thread at a time runs `calistir` on the main connection; the interface thread
// may meanwhile call `iptal` and `ilerleme` and pages through `okuyucu`; any other thread
// takes its own cursor from `imlec()` and closes it itself. No cursor serves two threads.
// `kapat` runs after the statement thread and every export have been stopped.
#include <duckdb.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "orvantis/cekirdek/turler.h"
#include "orvantis/platform/adli_hata.h"
#include "orvantis/sistem/duckdb_arac.h"
#include "orvantis/sistem/hata_kodu.h"

namespace orvantis::dizin {
class Dizin;
}

namespace orvantis::sql {

// The table that holds the last stored query result. Users may query it by this name.
inline constexpr std::string_view SONUC = "_sonuc";

// A value of a result cell (turler::Deger). The export engine and the workbook writer take it
// as it is.
using Deger = turler::Deger;
using Satir = std::vector<Deger>;

// The outcome of one statement. For a query: the stored table's column names and row count;
// for any other statement: no columns, 0 rows and `komut` true.
struct SqlSonucu {
  std::vector<std::string> sutunlar;
  std::int64_t satir = 0;
  bool komut = false;
};

// The error of `calistir`. Its message is the code. `metin` is for the user: for "sorgu" the
// first line of DuckDB's message, empty for a statement the session refuses or a file that
// changed or could not be read (`tur` says which, and the interface words it); it may hold a
// path, so only `kod` and `tur` are ever logged.
class SqlHatasi : public std::runtime_error, public platform::AdliHata {
 public:
  // iptal: interrupted; tek_ifade: the text holds no statement or more than one; sorgu: DuckDB
  // refused or failed it, or the session refuses it; yer: out of memory (DuckDB's limit, or the
  // process's memory past the session's ceiling): its codes (KODLAR) of the engines' one enum,
  // whose texts are the codes of the logs and the language files.
  using Kod = hata::Kod;
  static constexpr std::array<Kod, 4> KODLAR{Kod::iptal, Kod::tek_ifade, Kod::sorgu, Kod::yer};
  static std::string_view metin_of(Kod kod) { return hata::kod_metni(kod); }
  // The code of a text; sorgu for an unknown one.
  static Kod oku(std::string_view metin) { return hata::kod_oku(metin, KODLAR).value_or(Kod::sorgu); }

  explicit SqlHatasi(Kod kod_, std::string metin_ = {}, std::string tur_ = {})
      : std::runtime_error(std::string(metin_of(kod_))), kod(kod_), metin(std::move(metin_)), tur(std::move(tur_)) {}
  explicit SqlHatasi(std::string_view kod_, std::string metin_ = {}, std::string tur_ = {})
      : SqlHatasi(oku(kod_), std::move(metin_), std::move(tur_)) {}
  const char* ad() const noexcept override { return "SqlHatasi"; }
  std::string_view kod_metni() const { return metin_of(kod); }

  Kod kod;
  std::string metin;
  // DuckDB's error class name ("InterruptException", "BinderException", ...), "yasak" for a
  // statement kind the session refuses, the index's code ("kaynak_degisti", "okunamadi") for a
  // file that could not be read through it, empty for "tek_ifade".
  std::string tur;
};

// The `tur` of a refused statement (its `metin` is empty: the interface says why).
inline constexpr std::string_view YASAK = "yasak";

// Quotes an SQL identifier: double quotes around it, inner double quotes doubled.
std::string kimlik(std::string_view ad);

// The name of a column whose header name is empty, from its position counted from 1.
using BosAdi = std::function<std::string(std::int64_t)>;

// Unique column names: each name stripped of white space at both ends (a NUL becomes U+FFFD,
// since no SQL text can carry it); an empty one becomes bos_adi(position from 1) ("c%d" when
// `bos_adi` is empty); a name already handed out, compared case-insensitively (Unicode, no
// Turkish rule), becomes "<name>_<k>" with the first free k from 2.
std::vector<std::string> tekil_adlar(const std::vector<std::string>& adlar, const BosAdi& bos_adi = {});

// A further connection to a session's database, for one thread. Closing (or destroying) it is
// that thread's job; the database lives on while any cursor is open (see duckdb_arac.h).
using Imlec = duckdb_arac::Imlec;

// The interrupter of one statement (see duckdb_arac.h).
using duckdb_arac::KesiciJetonu;
using duckdb_arac::yeni_kesici;

class SqlOturumu {
 public:
  // Builds and locks a session over `kaynak_yol` (the UTF-8 file DuckDB reads: the user's file
  // or its query copy). `sutun_adlari`: header names, one per column (empty for an unnamed
  // column); `sutun_turleri`: type tags per column, may be shorter. `gecici_klasor`: DuckDB's
  // spill folder, created with its parents first; it belongs to the caller, who removes it
  // after kapat(). `is_sayisi` none or 0: max(1, logical processors - 2).
  // DuckDB's and the operating system's errors pass unchanged (std::runtime_error,
  // std::system_error); whatever was opened is closed again.
  SqlOturumu(const std::filesystem::path& kaynak_yol, std::string_view ayrac, bool baslik_var, bool cok_satirli,
             const std::vector<std::string>& sutun_adlari, const std::vector<turler::Tur>& sutun_turleri,
             const std::filesystem::path& gecici_klasor, const BosAdi& bos_adi = {},
             std::optional<int> is_sayisi = std::nullopt, const std::string& bellek = "256MB");
  // The same session over the open file's complete index: the views read the records through
  // the index in parallel, decoded from any encoding, so no query copy is needed; the database
  // may open the user's file itself, and nothing else. A query without ORDER BY still gives its
  // rows in file order: the functions cannot number their batches (the C API has no call for
  // it), so DuckDB, which keeps the insertion order, reads with one thread wherever the order of
  // the rows counts, and with all of them under an aggregate, a join or a sort. Here `veri` and
  // `veri_metin` are no catalog views but the table functions orvantis_veri() and
  // orvantis_veri_metin() (sorgu::adli_kayit_islevi_kaydet), which DuckDB puts in their place
  // wherever no table or view of that name exists: a statement binds only the columns it names,
  // so a file of a hundred thousand columns opens and counts in a blink (a view's column list
  // costs DuckDB time quadratic in its columns at every statement). The query object's
  // sorgu::KAYIT_ISLEVI is there as well.
  SqlOturumu(std::shared_ptr<const dizin::Dizin> dizin, bool baslik_var, const std::vector<std::string>& sutun_adlari,
             const std::vector<turler::Tur>& sutun_turleri, const std::filesystem::path& gecici_klasor,
             const BosAdi& bos_adi = {}, std::optional<int> is_sayisi = std::nullopt,
             const std::string& bellek = "256MB");
  ~SqlOturumu();
  SqlOturumu(const SqlOturumu&) = delete;
  SqlOturumu& operator=(const SqlOturumu&) = delete;

  // The unique column names of both views, one per column, at least one.
  const std::vector<std::string>& adlar() const { return adlar_; }
  // The interface thread's cursor.
  Imlec& okuyucu() { return okuyucu_; }

  // Runs the one statement of `sql` (see the header comment for what is refused). A query's
  // result replaces `_sonuc`; any other statement's result is dropped. Throws SqlHatasi; a
  // failure leaves the previous `_sonuc` as it was. The statement is cancelled by its token
  // `jeton` (set before the statement starts, it still stops it) or by iptal() while it runs:
  // "iptal", as long as the result is not stored yet. A cancel while nothing runs is dropped.
  // While it runs, the process's resident memory is watched: past the ceiling (see
  // `bellek_tavani`) the statement is interrupted and ends with "yer". From its prepare to its
  // end the process's data memory is also capped (platform::BellekKisiti) at the ceiling, plus
  // 32 MiB per DuckDB thread, above what it held when the statement started, so that one
  // allocation past that fails at once and ends the statement with "yer": DuckDB computes
  // constant values while it prepares, where no interrupt reaches it. The cap is the whole
  // process's: the other threads (the interface, an index pass, another session) share it while
  // the statement runs, which is why it lies a gigabyte above DuckDB's own limit.
  SqlSonucu calistir(std::string_view sql, KesiciJetonu jeton = nullptr);

  // Reads `_sonuc` again after a statement that may have changed it (any statement that is not a
  // query: an INSERT, UPDATE, DELETE, ALTER or DROP of `_sonuc`): its column names and row count
  // as `calistir` gives them for a query, with the page statement renewed to match; none when
  // `_sonuc` no longer exists (then `sayfa` fails until the next query). Runs on the statement
  // thread, between statements; std::logic_error once closed.
  std::optional<SqlSonucu> sonucu_yenile();

  // The process memory, in bytes, past which a running statement is stopped with "yer": DuckDB's
  // memory limit plus 1 GiB. A quarter of the physical memory would let a single value of
  // gigabytes be built on a large machine, for half a minute, before anything could stop it.
  std::uint64_t bellek_tavani() const { return bellek_tavani_; }

  // Rows bas .. bas+n-1 (from 0) of `_sonuc` in the query's order; fewer at its end, none
  // beyond it. Reads through `imlec`, or `okuyucu` when null. DuckDB's errors pass unchanged
  // (std::runtime_error); a negative bas or n is std::out_of_range.
  std::vector<Satir> sayfa(std::int64_t bas, std::int64_t n, Imlec* imlec = nullptr);

  // A new cursor for a thread other than the interface thread.
  Imlec imlec();

  // Cancels the statement under way (from any thread): it sets that statement's token. Dropped
  // when no statement runs.
  void iptal();
  // Progress of the main connection's statement, 0..100, or a negative value (-1.0) when there
  // is none or DuckDB cannot tell.
  double ilerleme();
  // Closes the reader cursor, then the main connection. Nothing is called afterwards.
  void kapat();

 private:
  struct SayfaBicimi;
  // What the views read: a file through DuckDB's CSV reader, or the index.
  struct Kaynak {
    std::filesystem::path yol;
    std::string ayrac;
    bool cok_satirli = false;
    std::shared_ptr<const dizin::Dizin> dizin;
  };
  void kur(const Kaynak& kaynak, bool baslik_var, const std::vector<std::string>& sutun_adlari,
           const std::vector<turler::Tur>& sutun_turleri, const std::filesystem::path& gecici_klasor,
           const BosAdi& bos_adi, std::optional<int> is_sayisi, const std::string& bellek);
  duckdb_arac::Sonuc yurut(duckdb_connection con, duckdb_prepared_statement hazir, duckdb_arac::Kesici* jeton);
  std::shared_ptr<Imlec> ana() const;
  SqlSonucu calistir_bir(std::string_view sql, duckdb_arac::Kesici& jeton);
  std::optional<SqlSonucu> sonucu_oku(duckdb_connection con);

  // The views read the file with one reader once DuckDB's parallel reader has refused it (a lone
  // CR inside quotes, which the index does not count as multi-line); these statements redefine
  // them so, until then empty.
  std::string tek_okuyucu_gorunumleri_;

  std::vector<std::string> adlar_;
  std::uint64_t bellek_tavani_ = 0;
  // How far above what the process holds its data memory may grow while a statement runs.
  std::uint64_t bellek_payi_ = 0;
  std::shared_ptr<duckdb_arac::Veritabani> db_;
  // The main connection. A statement still running when kapat() comes keeps its own reference,
  // so the connection is closed only once that statement has returned.
  std::shared_ptr<Imlec> ana_;
  Imlec okuyucu_;
  // Paging by row number (true) or by offset (a column of the result is named rowid).
  std::atomic<bool> rowid_{true};
  // The page statement of the stored result; replaced with each stored query.
  std::shared_ptr<const SayfaBicimi> bicim_;
  std::mutex bicim_kilidi_;
  // Guards `ana_`, `db_` and `jeton_` against kapat() while another thread cancels or reads
  // progress.
  mutable std::mutex con_kilidi_;
  // The interrupter of the statement under way, which iptal() cuts; none between statements.
  KesiciJetonu jeton_;
};

}  // namespace orvantis::sql
