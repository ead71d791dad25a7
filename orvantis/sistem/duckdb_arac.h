#pragma once
// The DuckDB toolkit of the query engine and the SQL session: handles that free themselves, a
// database built from a list of settings, the cursor (a connection of its own for one thread),
// the cancel token of one job, and the run loop that executes a statement task by task.
//
// Threads: a handle belongs to one thread. A cancel token may be set from any thread; the run
// loop that carries it interrupts its connection from the canceller's thread.
#include <duckdb.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "orvantis/cekirdek/iptal.h"

namespace orvantis::duckdb_arac {

// A DuckDB handle that is a pointer and is freed by `SIL(&h)`.
template <class T, void (*SIL)(T*)>
class Tutamak {
 public:
  Tutamak() = default;
  explicit Tutamak(T h) : h_(h) {}
  ~Tutamak() { birak(); }
  Tutamak(Tutamak&& o) noexcept : h_(std::exchange(o.h_, nullptr)) {}
  Tutamak& operator=(Tutamak&& o) noexcept {
    if (this != &o) {
      birak();
      h_ = std::exchange(o.h_, nullptr);
    }
    return *this;
  }
  Tutamak(const Tutamak&) = delete;
  Tutamak& operator=(const Tutamak&) = delete;

  T get() const { return h_; }
  // For DuckDB's out-parameters: frees what is held, then hands out the slot. DuckDB may fill
  // the slot even when the call fails (an error to read); it is freed all the same.
  T* yaz() {
    birak();
    return &h_;
  }
  explicit operator bool() const { return h_ != nullptr; }
  void birak() {
    if (h_) SIL(&h_);
    h_ = nullptr;
  }

 private:
  T h_ = nullptr;
};

using Hazir = Tutamak<duckdb_prepared_statement, duckdb_destroy_prepare>;
using Bekleyen = Tutamak<duckdb_pending_result, duckdb_destroy_pending>;
using Cikarilan = Tutamak<duckdb_extracted_statements, duckdb_destroy_extracted>;
using Parca = Tutamak<duckdb_data_chunk, duckdb_destroy_data_chunk>;
using MantiksalTur = Tutamak<duckdb_logical_type, duckdb_destroy_logical_type>;

// Ends the statement still open on the connection (a stream read part way), then disconnects.
// DuckDB ends it itself only when the connection goes while no exception propagates; closed
// during an unwind, the connection is freed while DuckDB's threads still run the statement.
void baglantiyi_kes(duckdb_connection* con);
using Baglanti = Tutamak<duckdb_connection, baglantiyi_kes>;

// A result, freed once it was handed to DuckDB (which fills it even on failure).
class Sonuc {
 public:
  Sonuc() = default;
  ~Sonuc() { birak(); }
  Sonuc(Sonuc&& o) noexcept : r_(o.r_), dolu_(std::exchange(o.dolu_, false)) { o.r_ = {}; }
  Sonuc& operator=(Sonuc&& o) noexcept {
    if (this != &o) {
      birak();
      r_ = o.r_;
      dolu_ = std::exchange(o.dolu_, false);
      o.r_ = {};
    }
    return *this;
  }
  Sonuc(const Sonuc&) = delete;
  Sonuc& operator=(const Sonuc&) = delete;

  duckdb_result* yaz() {
    birak();
    dolu_ = true;
    return &r_;
  }
  duckdb_result* get() { return &r_; }
  void birak() {
    if (dolu_) duckdb_destroy_result(&r_);
    dolu_ = false;
    r_ = {};
  }
  // The first column of the first row as a whole number (a count).
  std::int64_t tamsayi() { return duckdb_value_int64(&r_, 0, 0); }

 private:
  duckdb_result r_{};
  bool dolu_ = false;
};

// One DuckDB setting: name and value.
using Ayar = std::pair<std::string, std::string>;

// An in-memory database. Lives as long as any cursor on it.
class Veritabani {
 public:
  // Opens a database with these settings, in order. std::runtime_error "duckdb ayari
  // reddedildi: <name>" or "duckdb acilamadi: <DuckDB's message>".
  static std::shared_ptr<Veritabani> ac(const std::vector<Ayar>& ayarlar);
  ~Veritabani();
  Veritabani(const Veritabani&) = delete;
  Veritabani& operator=(const Veritabani&) = delete;

  // A new connection; std::runtime_error "duckdb baglantisi kurulamadi".
  Baglanti baglan();
  // DuckDB's handle of the database, for settings made on the database itself (a replacement
  // scan); it lives as long as this object.
  duckdb_database tutamac() const { return db_; }

 private:
  Veritabani() = default;
  duckdb_database db_ = nullptr;
};

// The settings every database of this program starts with: no extension is installed or loaded
// behind the program's back, and DuckDB's threads, memory limit and spill folder.
std::vector<Ayar> temel_ayarlar(int is_sayisi, const std::string& bellek, const std::string& gecici_klasor);

// A connection of its own to a database, for one thread. Closing (or destroying) it is the
// owning thread's job; the database lives as long as any cursor does.
class Imlec {
 public:
  Imlec() = default;
  explicit Imlec(std::shared_ptr<Veritabani> db) : db_(std::move(db)), con_(db_->baglan()) {}
  ~Imlec() { kapat(); }
  Imlec(Imlec&& o) noexcept = default;
  Imlec& operator=(Imlec&& o) noexcept {
    if (this != &o) {
      kapat();
      con_ = std::move(o.con_);
      db_ = std::move(o.db_);
    }
    return *this;
  }
  Imlec(const Imlec&) = delete;
  Imlec& operator=(const Imlec&) = delete;

  void kapat() {
    con_.birak();
    db_.reset();
  }
  bool acik() const { return static_cast<bool>(con_); }
  duckdb_connection baglanti() const { return con_.get(); }

 private:
  std::shared_ptr<Veritabani> db_;
  Baglanti con_;
};

// The interrupter of one job's statements. It stops the job when the job's cancel (the Iptal it
// was made with, asked between DuckDB's tasks) says so, and adds what a test between steps
// cannot: kes() interrupts the statement under way at once from any thread, and a statement not
// yet started never runs. One belongs to one job; a later job takes a new one, so a cut never
// reaches it.
class Kesici {
 public:
  explicit Kesici(iptal::Iptal iptal = {}) : iptal_(std::move(iptal)) {}
  // From any thread, any number of times.
  void kes();
  bool istendi() const { return kesildi_.load(std::memory_order_acquire) || iptal::istendi(iptal_); }

 private:
  friend class Calisma;
  iptal::Iptal iptal_;
  std::atomic<bool> kesildi_{false};
  std::mutex kilit_;
  duckdb_connection calisan_ = nullptr;  // the connection of the statement running under it
};
using KesiciJetonu = std::shared_ptr<Kesici>;
inline KesiciJetonu yeni_kesici(iptal::Iptal iptal = {}) { return std::make_shared<Kesici>(std::move(iptal)); }

// Marks `con` as running under `kesici` while it lives: a cut then interrupts the connection
// from the cutter's thread. Made by the run loop.
class Calisma {
 public:
  Calisma(Kesici* kesici, duckdb_connection con);
  ~Calisma();
  Calisma(const Calisma&) = delete;
  Calisma& operator=(const Calisma&) = delete;

 private:
  Kesici* kesici_;
};

// ASCII lower case, for reading DuckDB's messages whatever the C locale.
std::string kucuk_harf(std::string_view s);

// The class name of a DuckDB error type ("InterruptException", "OutOfMemoryException",
// "IOException", "InvalidInputException", "BinderException", ...).
std::string hata_turu(duckdb_error_type tur);
// The type from a message that starts with DuckDB's "<Kind> Error: " prefix (a failed prepare
// or pending result gives no type of its own); DUCKDB_ERROR_INVALID when the prefix is unknown.
duckdb_error_type mesajdan_tur(std::string_view mesaj);

// How a statement ended when it did not succeed.
struct DeyimHatasi {
  duckdb_error_type tur = DUCKDB_ERROR_INVALID;
  std::string mesaj;  // DuckDB's own message (may hold a path: never logged)
  // The process's resident memory passed the run's ceiling and the statement was interrupted
  // for it (tur is then DUCKDB_ERROR_OUT_OF_MEMORY).
  bool bellek_tavani = false;
};

// What the run loop is given besides the statement.
struct Kosu {
  // The job's interrupter; none: the statement runs to its end.
  Kesici* kesici = nullptr;
  // While the statement runs, the process's resident memory is sampled a few times a second;
  // past this many bytes the statement is interrupted and ends as out of memory.
  std::optional<std::uint64_t> bellek_tavani;
};

// Runs a prepared statement on `con` task by task, so that a cancel is seen also when it came
// before DuckDB started (DuckDB clears a connection's interrupt when a statement starts): while
// the cancel stands, each step interrupts the connection again, and the statement ends through
// DuckDB's own interrupt error. A cancel given before the call makes it end at once with an
// interrupt error. A statement that finished before the interrupt took hold has run and counts
// as done. The result on success; the error otherwise.
struct Calistirma {
  Sonuc sonuc;
  std::optional<DeyimHatasi> hata;
};
Calistirma calistir(duckdb_connection con, duckdb_prepared_statement hazir, const Kosu& kosu = {});

// Prepares `sql` on `con`; the error (with the type from its message) when DuckDB refuses it.
std::optional<DeyimHatasi> hazirla(duckdb_connection con, const std::string& sql, Hazir& hazir);

// Runs a statement of the program's own without parameters, at once; the error on failure.
std::optional<DeyimHatasi> yurut(duckdb_connection con, const std::string& sql);

}  // namespace orvantis::duckdb_arac
