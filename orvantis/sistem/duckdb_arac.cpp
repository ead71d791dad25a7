/*
 * Implements the DuckDB helpers: opening a database from settings, disconnecting after ending an
 * open statement, and mapping error messages to error types through one table. It also holds the
 * run loop that drives a pending statement task by task while a Kesici or the memory watcher may
 * interrupt it. Kesici and Calisma share `calisan_` under Kesici's mutex. While a Calisma lives,
 * it registers the running connection so that kes() can interrupt it from another thread.
 */
#include "orvantis/sistem/duckdb_arac.h"

#include <chrono>
#include <condition_variable>
#include <stdexcept>
#include <thread>

#include "orvantis/platform/platform.h"

namespace orvantis::duckdb_arac {

// Only A–Z change; bytes of 0x80 and above pass through untouched.
std::string kucuk_harf(std::string_view s) {
  std::string o(s);
  for (char& c : o)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return o;
}

namespace {

// One DuckDB error type with the lower-case prefix of its messages and its class name.
struct HataTuru {
  duckdb_error_type tur;
  std::string_view gorunen;  // DuckDB's "<Kind> Error" prefix, lower case
  std::string_view sinif;
};

// Both lookups take the first match. DUCKDB_ERROR_INVALID comes first and shares the class name
// "Exception" with the fallback. A message starting "TransactionContext Error:" lowers to
// "transactioncontext" and matches its row.
constexpr HataTuru HATA_TURLERI[] = {
    {DUCKDB_ERROR_INVALID, "invalid", "Exception"},
    {DUCKDB_ERROR_OUT_OF_RANGE, "out of range", "OutOfRangeException"},
    {DUCKDB_ERROR_CONVERSION, "conversion", "ConversionException"},
    {DUCKDB_ERROR_UNKNOWN_TYPE, "unknown type", "UnknownTypeException"},
    {DUCKDB_ERROR_DECIMAL, "decimal", "DecimalException"},
    {DUCKDB_ERROR_MISMATCH_TYPE, "mismatch type", "TypeMismatchException"},
    {DUCKDB_ERROR_DIVIDE_BY_ZERO, "divide by zero", "DivideByZeroException"},
    {DUCKDB_ERROR_OBJECT_SIZE, "object size", "ObjectSizeException"},
    {DUCKDB_ERROR_INVALID_TYPE, "invalid type", "InvalidTypeException"},
    {DUCKDB_ERROR_SERIALIZATION, "serialization", "SerializationException"},
    {DUCKDB_ERROR_TRANSACTION, "transactioncontext", "TransactionException"},
    {DUCKDB_ERROR_NOT_IMPLEMENTED, "not implemented", "NotImplementedException"},
    {DUCKDB_ERROR_EXPRESSION, "expression", "ExpressionException"},
    {DUCKDB_ERROR_CATALOG, "catalog", "CatalogException"},
    {DUCKDB_ERROR_PARSER, "parser", "ParserException"},
    {DUCKDB_ERROR_PLANNER, "planner", "PlannerException"},
    {DUCKDB_ERROR_SCHEDULER, "scheduler", "SchedulerException"},
    {DUCKDB_ERROR_EXECUTOR, "executor", "ExecutorException"},
    {DUCKDB_ERROR_CONSTRAINT, "constraint", "ConstraintException"},
    {DUCKDB_ERROR_INDEX, "index", "IndexException"},
    {DUCKDB_ERROR_STAT, "stat", "StatException"},
    {DUCKDB_ERROR_CONNECTION, "connection", "ConnectionException"},
    {DUCKDB_ERROR_SYNTAX, "syntax", "SyntaxException"},
    {DUCKDB_ERROR_SETTINGS, "settings", "SettingsException"},
    {DUCKDB_ERROR_BINDER, "binder", "BinderException"},
    {DUCKDB_ERROR_NETWORK, "network", "NetworkException"},
    {DUCKDB_ERROR_OPTIMIZER, "optimizer", "OptimizerException"},
    {DUCKDB_ERROR_NULL_POINTER, "nullpointer", "NullPointerException"},
    {DUCKDB_ERROR_IO, "io", "IOException"},
    {DUCKDB_ERROR_INTERRUPT, "interrupt", "InterruptException"},
    {DUCKDB_ERROR_FATAL, "fatal", "FatalException"},
    {DUCKDB_ERROR_INTERNAL, "internal", "InternalException"},
    {DUCKDB_ERROR_INVALID_INPUT, "invalid input", "InvalidInputException"},
    {DUCKDB_ERROR_OUT_OF_MEMORY, "out of memory", "OutOfMemoryException"},
    {DUCKDB_ERROR_PERMISSION, "permission", "PermissionException"},
    {DUCKDB_ERROR_PARAMETER_NOT_RESOLVED, "parameter not resolved", "ParameterNotResolvedException"},
    {DUCKDB_ERROR_PARAMETER_NOT_ALLOWED, "parameter not allowed", "ParameterNotAllowedException"},
    {DUCKDB_ERROR_DEPENDENCY, "dependency", "DependencyException"},
    {DUCKDB_ERROR_HTTP, "http", "HTTPException"},
    {DUCKDB_ERROR_MISSING_EXTENSION, "missing extension", "MissingExtensionException"},
    {DUCKDB_ERROR_AUTOLOAD, "extension autoloading", "AutoloadException"},
    {DUCKDB_ERROR_SEQUENCE, "sequence", "SequenceException"},
};

// A null message becomes "Error: DuckDB". That has no " Error:" with a leading space, so its type
// is DUCKDB_ERROR_INVALID.
DeyimHatasi mesajdan(const char* m) {
  const std::string mesaj = m ? m : "Error: DuckDB";
  return DeyimHatasi{mesajdan_tur(mesaj), mesaj};
}

// Samples the process's resident memory while a statement runs and interrupts the statement
// once it passes the ceiling. DuckDB's own limit covers its buffers, not what a single value
// (a huge list or string) takes.
class BellekBekcisi {
 public:
  // Without a ceiling no thread starts, `is_` stays unjoinable, and the destructor returns at
  // once.
  BellekBekcisi(duckdb_connection con, std::optional<std::uint64_t> tavan) {
    if (!tavan) return;
    // The thread holds the mutex except while waiting. Every 200 ms it samples memory and
    // interrupts again for as long as memory stays above the ceiling.
    is_ = std::thread([this, con, t = *tavan] {
      std::unique_lock kilit(kilit_);
      while (!bitti_) {
        if (platform::yerlesik_bellek() > t) {
          asildi_ = true;
          duckdb_interrupt(con);
        }
        uyan_.wait_for(kilit, std::chrono::milliseconds(200));
      }
    });
  }
  // `bitti_` is set under the mutex, then the wait is woken and the thread joined. This ensures
  // the thread ends before the connection it interrupts can go.
  ~BellekBekcisi() {
    if (!is_.joinable()) return;
    {
      std::lock_guard kilit(kilit_);
      bitti_ = true;
    }
    uyan_.notify_all();
    is_.join();
  }
  bool asildi() const { return asildi_.load(); }

 private:
  std::mutex kilit_;
  std::condition_variable uyan_;
  bool bitti_ = false;
  // Atomic because the watcher thread writes it while the caller's thread reads it.
  std::atomic<bool> asildi_{false};
  std::thread is_;
};

}  // namespace

// Settings are applied in list order, and the first one rejected throws before anything is opened.
// The config handle is freed by Tutamak on every path.
std::shared_ptr<Veritabani> Veritabani::ac(const std::vector<Ayar>& ayarlar) {
  Tutamak<duckdb_config, duckdb_destroy_config> ayar;
  if (duckdb_create_config(ayar.yaz()) == DuckDBError) throw std::runtime_error("duckdb ayari kurulamadi");
  for (const auto& [ad, deger] : ayarlar) {
    // DuckDB reads the value as a C string: a NUL would silently cut it.
    if (deger.find('\0') != std::string::npos ||
        duckdb_set_config(ayar.get(), ad.c_str(), deger.c_str()) == DuckDBError)
      throw std::runtime_error("duckdb ayari reddedildi: " + ad);
  }
  // The constructor is private, so the object is made with `new` rather than make_shared.
  std::shared_ptr<Veritabani> db(new Veritabani());
  char* hata = nullptr;
  // A null path opens an in-memory database.
  if (duckdb_open_ext(nullptr, &db->db_, ayar.get(), &hata) == DuckDBError) {
    const std::string mesaj = hata ? hata : "";
    if (hata) duckdb_free(hata);
    // Cleared so the destructor, which runs when `db` goes during the throw, does not close a
    // database that never opened.
    db->db_ = nullptr;
    throw std::runtime_error("duckdb acilamadi: " + mesaj);
  }
  return db;
}

Veritabani::~Veritabani() {
  if (db_) duckdb_close(&db_);
}

// The order matters. The interrupt stops the statement's threads, preparing ends the statement,
// and only then is the connection freed.
void baglantiyi_kes(duckdb_connection* con) {
  // The interrupt stops the open statement's threads at their next step; preparing a statement
  // then ends that statement (nothing runs).
  duckdb_interrupt(*con);
  duckdb_prepared_statement bos = nullptr;
  duckdb_prepare(*con, "SELECT 1", &bos);
  duckdb_destroy_prepare(&bos);
  duckdb_disconnect(con);
}

Baglanti Veritabani::baglan() {
  Baglanti con;
  if (duckdb_connect(db_, con.yaz()) == DuckDBError) throw std::runtime_error("duckdb baglantisi kurulamadi");
  return con;
}

std::vector<Ayar> temel_ayarlar(int is_sayisi, const std::string& bellek, const std::string& gecici_klasor) {
  return {{"autoinstall_known_extensions", "false"},
          {"autoload_known_extensions", "false"},
          {"threads", std::to_string(is_sayisi)},
          {"memory_limit", bellek},
          {"temp_directory", gecici_klasor}};
}

// The flag is stored before the lock, so a statement that starts later still sees it through
// istendi(), where the release pairs with the acquire. The interrupt reaches only a connection
// that is registered at this moment.
void Kesici::kes() {
  kesildi_.store(true, std::memory_order_release);
  std::lock_guard kilit(kilit_);
  if (calisan_) duckdb_interrupt(calisan_);
}

// With no Kesici nothing is registered. Only one connection is held, so a second Calisma on the
// same Kesici replaces the first.
Calisma::Calisma(Kesici* kesici, duckdb_connection con) : kesici_(kesici) {
  if (!kesici_) return;
  std::lock_guard kilit(kesici_->kilit_);
  kesici_->calisan_ = con;
}

// Clears the registration so that a later kes() does not interrupt the connection once the
// statement is over.
Calisma::~Calisma() {
  if (!kesici_) return;
  std::lock_guard kilit(kesici_->kilit_);
  kesici_->calisan_ = nullptr;
}

// An unlisted type gets "Exception".
std::string hata_turu(duckdb_error_type tur) {
  for (const auto& h : HATA_TURLERI)
    if (h.tur == tur) return std::string(h.sinif);
  return "Exception";
}

// "Binder Error: x" gives the prefix "Binder", lowered to "binder", which maps to
// DUCKDB_ERROR_BINDER. Only the text before the first " Error:" counts.
duckdb_error_type mesajdan_tur(std::string_view mesaj) {
  const auto k = mesaj.find(" Error:");
  if (k == std::string_view::npos) return DUCKDB_ERROR_INVALID;
  const std::string ad = kucuk_harf(mesaj.substr(0, k));
  for (const auto& h : HATA_TURLERI)
    if (h.gorunen == ad) return h.tur;
  return DUCKDB_ERROR_INVALID;
}

Calistirma calistir(duckdb_connection con, duckdb_prepared_statement hazir, const Kosu& kosu) {
  Calistirma o;
  const auto kesik = [&] { return kosu.kesici && kosu.kesici->istendi(); };
  const DeyimHatasi iptal_hatasi{DUCKDB_ERROR_INTERRUPT, "INTERRUPT Error: Interrupted!"};
  // The connection is registered before the cancel test, so a kes() that arrives between the test
  // and the start still interrupts it.
  Calisma calisma(kosu.kesici, con);
  if (kesik()) {
    o.hata = iptal_hatasi;
    return o;
  }
  BellekBekcisi bekci(con, kosu.bellek_tavani);
  Bekleyen bekleyen;
  // When DuckDB fills the pending handle despite failing, its message is used; otherwise the
  // fallback message is used.
  if (duckdb_pending_prepared(hazir, bekleyen.yaz()) == DuckDBError) {
    o.hata = mesajdan(bekleyen ? duckdb_pending_error(bekleyen.get()) : nullptr);
  } else {
    bool kesildi = false;
    for (bool bitti = false; !bitti;) {
      // Interrupting again at every step while the cancel stands: an interrupt that came before
      // DuckDB started is lost, this one is not.
      if (kesildi || kesik()) {
        kesildi = true;
        duckdb_interrupt(con);
      }
      switch (duckdb_pending_execute_task(bekleyen.get())) {
        case DUCKDB_PENDING_RESULT_READY:
          bitti = true;
          break;
        case DUCKDB_PENDING_ERROR:
          // The pending result keeps only the message; its prefix names the error's type.
          o.hata = mesajdan(duckdb_pending_error(bekleyen.get()));
          bitti = true;
          break;
        case DUCKDB_PENDING_NO_TASKS_AVAILABLE:
          // A short sleep while no task is ready keeps the loop from spinning.
          std::this_thread::sleep_for(std::chrono::microseconds(200));
          break;
        // Any other state, such as a task that ran, just loops to the next step.
        default:
          break;
      }
    }
    // Only after READY is the result fetched; its own error type is used when that fetch fails.
    if (!o.hata && duckdb_execute_pending(bekleyen.get(), o.sonuc.yaz()) == DuckDBError) {
      const char* m = duckdb_result_error(o.sonuc.get());
      o.hata = DeyimHatasi{duckdb_result_error_type(o.sonuc.get()), m ? m : ""};
    }
  }
  // Any error that ends a run in which the watcher tripped is reported as out of memory with the
  // ceiling flag set, even when a cancel also stood.
  if (o.hata && bekci.asildi()) {
    o.hata->tur = DUCKDB_ERROR_OUT_OF_MEMORY;
    o.hata->bellek_tavani = true;
  }
  // The result is released on error, so a caller gets a result only on success.
  if (o.hata) o.sonuc.birak();
  return o;
}

std::optional<DeyimHatasi> hazirla(duckdb_connection con, const std::string& sql, Hazir& hazir) {
  // c_str() would cut the statement at the NUL, so it is refused up front with a parser-type
  // error.
  if (sql.find('\0') != std::string::npos) return DeyimHatasi{DUCKDB_ERROR_PARSER, "Parser Error: NUL in statement"};
  if (duckdb_prepare(con, sql.c_str(), hazir.yaz()) == DuckDBSuccess) return std::nullopt;
  // DuckDB can fill `hazir` even on failure; its message then gives the error type.
  return mesajdan(hazir ? duckdb_prepare_error(hazir.get()) : nullptr);
}

std::optional<DeyimHatasi> yurut(duckdb_connection con, const std::string& sql) {
  if (sql.find('\0') != std::string::npos) return DeyimHatasi{DUCKDB_ERROR_PARSER, "Parser Error: NUL in statement"};
  Sonuc s;
  // Success discards the result; in every case the result is freed by Sonuc's destructor.
  if (duckdb_query(con, sql.c_str(), s.yaz()) == DuckDBSuccess) return std::nullopt;
  const char* m = duckdb_result_error(s.get());
  return DeyimHatasi{duckdb_result_error_type(s.get()), m ? m : ""};
}

}  // namespace orvantis::duckdb_arac
