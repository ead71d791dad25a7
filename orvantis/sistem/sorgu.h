#pragma once
// The query object: one in-memory DuckDB database over one fully indexed file. DuckDB reads
// the records (through the index by default, or through its CSV reader) only to answer which
// records a filtered or sorted view holds and in which order, and to summarise a column; the
// table always draws cells from the index.
//
// Threads: the document's worker runs every statement on the main connection (`gorunum`,
// `istatistik`, `dogrula`), one at a time; the interface thread may meanwhile call `iptal`
// and `ilerleme` (or set a job's cancel token) and pages through views on `okuyucu`; any other
// thread takes its own cursor from `imlec()` (or a `SayfaImleci`) and closes it itself. No
// cursor is used by two threads.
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
#include <utility>
#include <variant>
#include <vector>

#include "orvantis/cekirdek/iptal.h"
#include "orvantis/cekirdek/turler.h"
#include "orvantis/platform/adli_hata.h"
#include "orvantis/sistem/duckdb_arac.h"
#include "orvantis/sistem/hata_kodu.h"

namespace orvantis::dizin {
class Dizin;
}

namespace orvantis::sorgu {

// Filter operations, in the order in which the filter dialogs list them. "bos" and
// "bos_degil" take no value.
inline constexpr std::array<std::string_view, 8> ISLEMLER{"icerir", "icermez",   "esit",  "esit_degil",
                                                          "bos",    "bos_degil", "buyuk", "kucuk"};
// The same operations inside the engine, in the order of ISLEMLER.
enum class Islem { icerir, icermez, esit, esit_degil, bos, bos_degil, buyuk, kucuk };
// The text of an operation (its entry of ISLEMLER), and the operation of a text (none when
// unknown).
std::string_view islem_metni(Islem islem);
std::optional<Islem> islem_oku(std::string_view metin);
// The operations that take no value.
constexpr bool degersiz(Islem islem) { return islem == Islem::bos || islem == Islem::bos_degil; }

// How a view's conditions are joined: all of them (AND) or any (OR). It travels as this value
// from the filter window to the statement; a value outside it is refused with "baglac".
enum class Baglac { ve, veya };


// Creates the Turkish folding macro trk(x) on a connection: İ, I and ı become i, then lower().
// The same folding as the whole-file search.
inline constexpr std::string_view TRK =
    "CREATE OR REPLACE MACRO trk(x) AS lower(replace(replace(replace(x, '\u0130', 'i'), 'I', 'i'), '\u0131', 'i'))";

// The query engine's error. Its message is the code; DuckDB's own message never travels on
// (it may hold the file's path), only the class name of the DuckDB error in `tur`.
class SorguHatasi : public std::runtime_error, public platform::AdliHata {
 public:
  const char* ad() const noexcept override { return "SorguHatasi"; }
  // okunamadi: DuckDB cannot read the file as CSV; tutarsiz: DuckDB's rows do not match the
  // index; yer: memory or temporary disk ran out; iptal: interrupted (no failure); diger: any
  // other DuckDB error: its codes (KODLAR) of the engines' one enum, whose texts are the codes
  // of the logs and the language files.
  using Kod = hata::Kod;
  static constexpr std::array<Kod, 5> KODLAR{Kod::okunamadi, Kod::tutarsiz, Kod::yer, Kod::iptal, Kod::diger};
  static std::string_view metin(Kod kod) { return hata::kod_metni(kod); }
  // The code of a text; diger for an unknown one.
  static Kod oku(std::string_view metin) { return hata::kod_oku(metin, KODLAR).value_or(Kod::diger); }

  explicit SorguHatasi(Kod kod_, std::string tur_ = {})
      : std::runtime_error(std::string(metin(kod_))), kod(kod_), tur(std::move(tur_)) {}
  explicit SorguHatasi(std::string_view kod_, std::string tur_ = {}) : SorguHatasi(oku(kod_), std::move(tur_)) {}
  std::string_view kod_metni() const { return metin(kod); }

  Kod kod;
  // DuckDB's error class name ("InterruptException", ...), or "sayi" (row-count mismatch),
  // "kopya" (query copy cancelled, thrown by the open document) or the code of a failed read of
  // the index ("kaynak_degisti", "okunamadi").
  std::string tur;
};

// One filter condition: column index, operation of ISLEMLER, the value as typed, the column's
// type tag.
struct Kosul {
  std::int64_t sutun = 0;
  Islem islem = Islem::icerir;
  std::string deger;
  turler::Tur tur = turler::Tur::metin;
};

// Whether a condition's value is compared as text with the tr collation although its column is
// typed: an operation that reads the value (equals, not equals, greater, less) on a number or date
// column, with a value that does not parse under the column's tag.
bool metin_olarak_karsilastirilir(const Kosul& k);

// A sort: column index, ascending or not, the column's type tag.
struct Siralama {
  std::int64_t sutun = 0;
  bool artan = true;
  turler::Tur tur = turler::Tur::metin;
};

// A value of the statistics map: none, integer, float, date-time or text.
using Deger = std::variant<std::monostate, std::int64_t, double, turler::Tarih, std::string>;
// Keys in insertion order: "satir", "bos", "dolu", "benzersiz", "en_kucuk", "en_buyuk" and,
// for number columns, "toplam", "ortalama", "sayi_olmayan".
using Istatistik = std::vector<std::pair<std::string, Deger>>;
// Looks a key up in a statistics map; none when absent.
const Deger* bul(const Istatistik& istatistik, std::string_view anahtar);

// True when DuckDB must read a UTF-8 query copy: the encoding is not exactly "utf-8", or the
// index met records that are not valid UTF-8.
bool kopya_gerekli(const dizin::Dizin& d);

// The SQL string literal of `s`: single quotes around it, inner single quotes doubled.
std::string metin(std::string_view s);

// The typed SQL expression of a text column under a type tag, or none for text. A cell converts
// exactly when turler::sayi / turler::tarih read it (ASCII digits): the same white space
// trimmed, the same notation, so "nan", "1e999", "infinity" or "1.23" under the Turkish notation
// are NULL, never an error. Numbers are DOUBLE, dates TIMESTAMP (whole seconds).
std::optional<std::string> turlu_ifade(std::string_view sutun_ifadesi, turler::Tur tur);

// The select list of a column's statistics, in the order of their keys: rows, blank cells and
// distinct values of the raw column `ham`; its least and greatest typed value (`turlu`), or text
// under the Turkish collation when it has none; for a number column (`sayi`) also the sum, the
// mean and the count of converted cells.
std::string istatistik_secimi(const std::string& ham, const std::optional<std::string>& turlu, bool sayi);

// The value that turlu_ifade's expression gives one cell, read without DuckDB: none (NULL), a
// number for number tags or a date-time for date tags (turler::sayi and turler::tarih, over ASCII
// digits only).
using TurluHucre = std::variant<std::monostate, double, turler::Tarih>;
TurluHucre turlu_deger(std::string_view hucre, turler::Tur tur);

// The path as DuckDB's CSV reader must be given it: backslashes become slashes on Windows, and
// the characters that DuckDB reads as a pattern (* ? [) are each enclosed in a one-character
// class, so that the reader opens exactly this file ("rapor[1].csv" never reads "rapor1.csv").
std::string duckdb_yolu(const std::filesystem::path& yol);

// The CSV source text that reads a file with every column as text, named c0 .. c(n-1):
// read_csv(<path>, delim=<ayrac>, header=..., ..., parallel=..., names=[...]). Used by the
// query object and by the SQL session, so both read the file alike.
std::string kaynak_metni(const std::filesystem::path& yol, std::string_view ayrac, bool baslik, bool cok_satirli,
                         std::int64_t sutun_sayisi);

// The table function through which DuckDB reads the open file's records, in parallel, through
// the index: no file argument; columns dn (BIGINT, the row number, 1-based in file order over
// the data records, blank ones skipped when there is more than one column) and c0 .. c(n-1)
// (VARCHAR, the fields as the table shows them, decoded from any encoding; an empty or missing
// field is NULL). The one named argument, turler := 'i:tag,...', adds after them a column v<i>
// for each listed field i: the value of turlu_deger under a number tag (DOUBLE) or a date tag
// (TIMESTAMP), NULL where the cell is none. The rows come in no particular order.
inline constexpr std::string_view KAYIT_ISLEVI = "orvantis_kayitlar";
// Records the table function has handed to DuckDB since the scan under way began (a scan's start
// sets it to 0): the progress of a statement over the records, which DuckDB does not report for
// a table function of its own.
using Tarama = std::shared_ptr<std::atomic<std::int64_t>>;
// Registers KAYIT_ISLEVI on `con`'s database over the complete index `d`, read by up to
// `is_sayisi` of DuckDB's threads, counting its records into `tarama` when given;
// std::runtime_error "duckdb kayit islevi kaydedilemedi".
void kayit_islevi_kaydet(duckdb_connection con, std::shared_ptr<const dizin::Dizin> d, bool baslik,
                         std::int64_t sutun_sayisi, int is_sayisi, Tarama tarama = nullptr);
// The same records as a table function named `ad`, without the row number (the SQL session's
// `veri` and `veri_metin`): one column per entry of `adlar` (unique names, at least one), under
// that name; VARCHAR, or under its type tag in `turler` (shorter: text) the value of
// turlu_deger as DOUBLE or TIMESTAMP, read only for the columns a statement uses. Errors as
// kayit_islevi_kaydet; std::invalid_argument for no names.
void adli_kayit_islevi_kaydet(duckdb_connection con, std::string_view ad, std::shared_ptr<const dizin::Dizin> d,
                              bool baslik, const std::vector<std::string>& adlar,
                              const std::vector<turler::Tur>& turler, int is_sayisi);
// A read of the index that failed inside one of these functions ends the statement with
// DuckDB's invalid-input error and a message naming the engine's code: "kaynak_degisti" (the
// file is no longer the one indexed: it shrank, grew or was replaced) or "okunamadi" (the file
// could not be read). The code in a statement's error message; none for any other error.
std::optional<std::string_view> dizin_hatasi(std::string_view mesaj);

// How the query object reads the file: through the index (KAYIT_ISLEVI), or through DuckDB's
// CSV reader over the file or its UTF-8 query copy.
enum class Okuyucu { dizin, csv };

// Blank-record offsets: for the i-th blank record number k >= ilk_veri (ascending),
// G[i] = k - ilk_veri - i, the number of non-blank data rows before it.
std::vector<std::int64_t> bos_esleme(const std::vector<std::int64_t>& bos_kayitlar, std::int64_t ilk_veri);

// The record number of DuckDB row `dn` (1-based), `g` being the blank-record offsets.
std::int64_t kayit_no(std::int64_t dn, const std::vector<std::int64_t>& g, std::int64_t ilk_veri);

// The class name of a DuckDB error type ("InterruptException", "OutOfMemoryException",
// "IOException", "InvalidInputException", "BinderException", ...). (duckdb_arac::hata_turu)
std::string duckdb_hata_turu(duckdb_error_type tur);
// The same from a message that starts with DuckDB's "<Kind> Error: " prefix (a failed
// prepare gives no type of its own); "Exception" when the prefix is unknown.
std::string duckdb_hata_turu(std::string_view mesaj);
// A failed statement's error as the query engine's code: interrupt -> "iptal"; a failed read
// of the index -> "okunamadi", with the index's code (dizin_hatasi) as `tur`; message with
// "invalid unicode" -> "okunamadi"; out of memory, or input/output with "space" -> "yer";
// message with "csv error", or invalid input -> "okunamadi"; else "diger".
SorguHatasi hata_siniflandir(duckdb_error_type tur, std::string_view mesaj);

// DuckDB's threads for a connection: `is_sayisi` when given and not zero, else
// max(1, logical processors - 2).
int is_sayisi_kurali(std::optional<int> is_sayisi);

// A connection of its own to the query object's database, for one thread (see duckdb_arac.h).
using Imlec = duckdb_arac::Imlec;

class Sorgu;

// The bytes of a DuckDB memory size ("256MB", "1GiB", "64 KB": DuckDB's units, KB = 1000 and
// KiB = 1024 bytes); none when it cannot be read.
std::optional<std::int64_t> bellek_bayti(std::string_view metin);
// The memory limit in force on `con`'s database, in bytes; none when it cannot be read.
std::optional<std::int64_t> bellek_siniri(duckdb_connection con);

// DuckDB's memory limit while a page cursor is open (when the query object's own is larger).
inline constexpr std::int64_t OKUMA_BELLEGI = std::int64_t{16} << 20;

// Reads one view's record numbers page by page, in view order, through a cursor of its own
// (the export of a filtered or sorted view). The pages keep coming from the view that was
// current when it was made, even if a newer view is built meanwhile. Closes its cursor when
// the last page has been read, on an error, and when destroyed. The whole view is read by one
// streaming scan, chunk by chunk; the view positions that come with it are checked, and should
// the scan ever leave view order the remaining pages are read by position instead. A cursor may
// cover only positions bas .. son-1 of the view, so that several read one view at once.
//
// Memory: an export runs on the document's worker, where no view is built meanwhile. While any
// cursor is open the database's memory limit is held at OKUMA_BELLEGI, so what the view's sort
// left and the view's table itself go back (the table to the spill folder) before the export
// writes, and the scans never bring the whole table back; closing the last open cursor sets the
// query object's limit again. Each change also has DuckDB's allocator hand freed memory back to
// the system.
class SayfaImleci {
 public:
  SayfaImleci(const Sorgu& s, std::int64_t sayfa_boyu = 4096, std::int64_t bas = 0,
              std::optional<std::int64_t> son = std::nullopt);
  ~SayfaImleci();
  SayfaImleci(const SayfaImleci&) = delete;
  SayfaImleci& operator=(const SayfaImleci&) = delete;

  // Rows of the whole view, whatever the positions covered.
  std::int64_t toplam() const { return toplam_; }
  // The next page of record numbers; none once the view is exhausted. A DuckDB error becomes
  // SorguHatasi "diger" (and closes the cursor).
  std::optional<std::vector<std::int64_t>> sonraki();
  void kapat();

  struct BellekSiniri;  // the lowered memory limit the open cursors of one query object share

 private:
  std::unique_ptr<Imlec> imlec_;
  std::shared_ptr<const std::vector<std::int64_t>> g_;
  std::int64_t ilk_veri_;
  std::string tablo_;
  std::int64_t toplam_;
  std::int64_t boy_;
  std::int64_t bas_ = 0;
  std::int64_t son_ = 0;  // the first position not covered
  struct Akis;            // the streaming scan and its current chunk
  std::unique_ptr<Akis> akis_;
  bool akis_bitti_ = false;  // the scan ended or left view order: pages by position from bas_
  std::vector<std::int64_t> sayfa_oku(std::int64_t bas, std::int64_t n);
  std::shared_ptr<BellekSiniri> bellek_siniri_;  // held while open; none when the limit was left
};

// How one query object runs (Sorgu::Secenekler).
struct SorguSecenekleri {
  std::optional<int> is_sayisi = std::nullopt;  // DuckDB's threads (is_sayisi_kurali)
  std::string bellek = "256MB";  // DuckDB's memory limit
  // The UTF-8 query copy, used only by the CSV reader and required there when
  // kopya_gerekli(*dizin); reading through the index needs no copy.
  std::optional<std::filesystem::path> kaynak_yol = std::nullopt;
  Okuyucu okuyucu = Okuyucu::dizin;
  // Whether a sort by a text column goes through a dictionary of the column's values (each
  // distinct value ranked once by its collation key, the rows sorted by that rank): true
  // always, false never, none when a sample of the file shows a closed set of values. The
  // order is the same either way; tests run both.
  std::optional<bool> sozluk = std::nullopt;
};

class Sorgu {
 public:
  using Secenekler = SorguSecenekleri;

  // `dizin` must be complete. `gecici_klasor` is DuckDB's spill folder (created with its
  // parents). Throws std::invalid_argument "dizin bitmeden sorgu kurulmaz" /
  // "bu dosya icin UTF-8 sorgu kopyasi gerekli"; DuckDB's and the OS's failures pass unchanged.
  Sorgu(std::shared_ptr<const dizin::Dizin> dizin, bool baslik_var, std::int64_t sutun_sayisi,
        const std::filesystem::path& gecici_klasor, Secenekler secenekler = {});
  ~Sorgu();
  Sorgu(const Sorgu&) = delete;
  Sorgu& operator=(const Sorgu&) = delete;

  const std::filesystem::path& yol() const { return yol_; }  // the file DuckDB reads
  bool baslik() const { return baslik_; }
  std::int64_t n() const { return n_; }
  std::int64_t ilk_veri() const { return ilk_veri_; }
  // Records in the file, the header and blank records included.
  std::int64_t kayit_sayisi() const { return kayit_; }
  bool dogrulandi() const { return dogrulandi_; }
  // Row count of the last view built; none before the first.
  std::optional<std::int64_t> sonuc_sayisi() const;
  // Serial number of the last view built (0 before the first); a view's pages can be pinned
  // with it, see `sayfa`.
  std::int64_t gorunum_no() const { return gorunum_no_.load(); }
  const std::vector<std::int64_t>& g() const { return *g_; }

  // The statement's source: the table function, with a typed column v<i> for each (i, tag) of
  // `turlu_sutunlar` on the index path, or DuckDB's CSV reader.
  std::string kaynak(const std::vector<std::pair<std::int64_t, turler::Tur>>& turlu_sutunlar = {}) const;
  // Column i's value under `tur` over kaynak(...) with (i, tur) among its typed columns: the table
  // function's typed column on the index path, the conversion (turlu) on the CSV path; none for text.
  std::optional<std::string> turlu_sutun(std::int64_t i, turler::Tur tur) const;
  // "c%d"; std::out_of_range "sutun disi" unless 0 <= i < n.
  std::string ham(std::int64_t i) const;
  std::optional<std::string> turlu(std::int64_t i, turler::Tur tur) const;

  // One-time row-count check of the CSV reader: SorguHatasi "tutarsiz"/"sayi" when DuckDB's rows
  // differ from the index's data records less the skipped blank ones. Reading through the index
  // needs none: the rows are the index's records.
  void dogrula();

  // Builds the view of `kosullar` joined by `baglac` in the order of `siralama` (none: file
  // order) and returns its row count. A file that is no longer the one indexed, before or after
  // the view is made, fails it with SorguHatasi "okunamadi"/"kaynak_degisti" (so does
  // istatistik). Each view is a table of its own,
  // sonuc_<gorunum_no>, holding the DuckDB row numbers `dn` (1-based, file order) in view
  // order; a row's 0-based view position is its rowid. The previous view stays readable until
  // the next one replaces it; a view that fails leaves the last one in place. The job is
  // cancelled by `iptal`, asked between steps and while DuckDB runs (raised before the job
  // starts, it still stops it), or by iptal() while it runs: SorguHatasi iptal.
  std::int64_t gorunum(const std::vector<Kosul>& kosullar = {}, const std::optional<Siralama>& siralama = std::nullopt,
                       Baglac baglac = Baglac::ve, const iptal::Iptal& iptal = {});

  // Record numbers of view positions bas .. bas+n-1 in view order (shorter past the end).
  // Reads through `imlec`, or `okuyucu` when null. `gorunum` pins the view by its serial
  // number (none: the latest). DuckDB errors become SorguHatasi "diger".
  std::vector<std::int64_t> sayfa(std::int64_t bas, std::int64_t n, Imlec* imlec = nullptr,
                                  std::optional<std::int64_t> gorunum = std::nullopt) const;
  // 0-based view position of a record number; none for the header, a skipped blank record, or
  // a record outside the view.
  std::optional<std::int64_t> konum(std::int64_t kayit, Imlec& imlec,
                                    std::optional<std::int64_t> gorunum = std::nullopt) const;
  // Record numbers of the whole view, in view order, handed to `al` a chunk at a time by one
  // streaming scan on `imlec` (a view pinned as in `sayfa`); stops early, returning false, when
  // `al` returns false. DuckDB errors become SorguHatasi "diger".
  bool kayitlari_gez(Imlec& imlec, std::optional<std::int64_t> gorunum,
                     const std::function<bool(const std::vector<std::int64_t>&)>& al) const;
  // DuckDB row number of a record; none for the header and skipped blank records.
  std::optional<std::int64_t> dn_no(std::int64_t kayit) const;

  // Statistics of one column read under `tur`; cancelled as `gorunum`.
  Istatistik istatistik(std::int64_t sutun, turler::Tur tur, const iptal::Iptal& iptal = {});

  // The interface thread's cursor.
  Imlec& okuyucu() { return *okuyucu_; }
  // A new cursor for another thread, which closes it itself.
  std::unique_ptr<Imlec> imlec() const;

  // Cancels the job under way (any thread): it cuts that job's interrupter, so the statement
  // running stops at once, and a cancel that arrives between statements of the job, or before
  // DuckDB starts, still stops it with "iptal". One that
  // comes while no job runs, or after the job's last statement ended, is dropped.
  void iptal();
  // Progress of the main connection's statement, 0..100, or -1.0 when none.
  double ilerleme() const;
  // Progress of the job's scan of the records through the index, 0..100: records handed to
  // DuckDB against the records to read; -1.0 when the records are not read through the index.
  double tarama_ilerlemesi() const;
  // Forgets the last scan's figure, for a job that may or may not scan (any thread).
  void tarama_sifirla() { tarama_->store(0, std::memory_order_relaxed); }
  // Closes the reader cursor, then the connection.
  void kapat();
  // DuckDB's memory limit as configured.
  const std::string& bellek() const { return bellek_; }
  // Whether a sort by text column `sutun` goes through a dictionary of its values
  // (Secenekler::sozluk).
  bool sozlukle_siralanir(std::int64_t sutun) const;

  // The typed value of a condition's text: a number for number tags, a date-time for date tags.
  using TurluDeger = std::variant<std::monostate, double, turler::Tarih>;
  static TurluDeger deger(std::string_view deger, turler::Tur tur);
  // The WHERE term of one condition; appends its parameter (if any) to `params`.
  using Parametre = std::variant<std::string, double, turler::Tarih>;
  std::string kosul(std::int64_t sutun, Islem islem, std::string_view deger, turler::Tur tur,
                    std::vector<Parametre>& params) const;

 private:
  friend class SayfaImleci;
  struct IsKapsami;
  using Sonuc = duckdb_arac::Sonuc;
  std::int64_t gorunum_yap(const std::vector<Kosul>& kosullar, const std::optional<Siralama>& siralama,
                           Baglac baglac);
  Istatistik istatistik_yap(std::int64_t sutun, turler::Tur tur);
  Sonuc calistir(const std::string& sql, const std::vector<Parametre>& params);
  // Runs a view or statistics statement. Each DuckDB thread of a sort or a hash aggregate holds
  // buffers of its own within the one memory limit, so a statement that runs out of memory with
  // several threads is run again with half of them, then with one; the configured count is set
  // back either way. The setting is the database's: cursors that read meanwhile use it too.
  Sonuc calistir_yer_yoksa_tek_is(const std::string& sql, const std::vector<Parametre>& params);
  bool is_sayisi_ayarla(int is_sayisi);
  void iptal_bak();
  // The index's test that the file is still the one indexed (dizin::Dizin::degismedi), in the
  // query engine's words: SorguHatasi "okunamadi" with "kaynak_degisti" as its `tur`, as a read
  // of the index inside DuckDB that found the file shorter. A view or statistics job makes it
  // before its statements and again before its result stands.
  void kaynak_bak() const;
  std::string tablo_adi(std::optional<std::int64_t> gorunum) const;

  std::shared_ptr<const dizin::Dizin> d_;
  Tarama tarama_ = std::make_shared<std::atomic<std::int64_t>>(0);
  std::filesystem::path yol_;
  bool baslik_;
  std::int64_t n_;
  std::int64_t ilk_veri_;
  std::int64_t kayit_;
  std::string ayrac_;
  bool cok_satirli_;
  Okuyucu okuyucu_tur_;
  std::optional<bool> sozluk_;     // Secenekler::sozluk
  std::vector<std::int64_t> bos_;  // blank record numbers >= ilk_veri, when n > 1
  std::shared_ptr<const std::vector<std::int64_t>> g_;
  int is_sayisi_ = 1;   // DuckDB's configured thread count
  std::string bellek_;  // DuckDB's configured memory limit
  // The lowered limit the open page cursors share (SayfaImleci).
  mutable std::mutex bellek_kilidi_;
  mutable std::weak_ptr<SayfaImleci::BellekSiniri> bellek_siniri_;
  std::shared_ptr<duckdb_arac::Veritabani> db_;
  Imlec ana_;  // the main connection
  std::unique_ptr<Imlec> okuyucu_;
  bool dogrulandi_ = false;
  std::atomic<std::int64_t> gorunum_no_{0};
  std::atomic<std::int64_t> sonuc_sayisi_{-1};
  // The job under way: its interrupter (iptal() cuts it); depth of nested jobs.
  std::mutex is_kilidi_;
  duckdb_arac::KesiciJetonu is_kesici_;
  int is_derinligi_ = 0;
};

}  // namespace orvantis::sorgu
