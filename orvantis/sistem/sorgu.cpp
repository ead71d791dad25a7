#include "orvantis/sistem/sorgu.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "orvantis/cekirdek/dizin.h"
#include "orvantis/platform/platform.h"

namespace orvantis::sorgu {

namespace {

std::string kucuk_harf(std::string_view s) {
  std::string o(s);
  for (char& c : o)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return o;
}

// The white space of turler::kirp as an RE2 character class of code-point ranges.
const std::string& bosluk_sinifi() {
  static const std::string sinif = [] {
    auto kod = [](char32_t c) {
      static constexpr char HEX[] = "0123456789abcdef";
      std::string h;
      for (; c; c >>= 4) h.insert(h.begin(), HEX[c & 0xF]);
      return "\\x{" + h + "}";
    };
    std::string o = "[";
    for (char32_t c = 1; c <= 0x3000; ++c) {
      if (!turler::bosluk_mu(c)) continue;
      char32_t son = c;
      while (son < 0x3000 && turler::bosluk_mu(son + 1)) ++son;
      o += kod(c);
      if (son != c) o += "-" + kod(son);
      c = son;
    }
    return o + "]";
  }();
  return sinif;
}

std::string doldur(std::string_view sablon, std::string_view deger) {
  std::string o;
  const auto k = sablon.find("%s");
  o.append(sablon.substr(0, k));
  o.append(deger);
  o.append(sablon.substr(k + 2));
  return o;
}

struct HataTuru {
  duckdb_error_type tur;
  std::string_view gorunen;  // DuckDB's "<Kind> Error" prefix, lower case
  std::string_view sinif;
};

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

duckdb_error_type mesajdan_tur(std::string_view mesaj) {
  const auto k = mesaj.find(" Error:");
  if (k == std::string_view::npos) return DUCKDB_ERROR_INVALID;
  const std::string ad = kucuk_harf(mesaj.substr(0, k));
  for (const auto& h : HATA_TURLERI)
    if (h.gorunen == ad) return h.tur;
  return DUCKDB_ERROR_INVALID;
}

// DuckDB micro-seconds <-> turler::Tarih (fractions of a second dropped).
turler::Tarih tarih_cevir(duckdb_timestamp ts) {
  const duckdb_timestamp_struct s = duckdb_from_timestamp(ts);
  return turler::Tarih{s.date.year, s.date.month, s.date.day, s.time.hour, s.time.min, s.time.sec};
}

duckdb_timestamp zaman_damgasi(const turler::Tarih& t) {
  duckdb_timestamp_struct s{};
  s.date.year = t.yil;
  s.date.month = static_cast<std::int8_t>(t.ay);
  s.date.day = static_cast<std::int8_t>(t.gun);
  s.time.hour = static_cast<std::int8_t>(t.saat);
  s.time.min = static_cast<std::int8_t>(t.dakika);
  s.time.sec = static_cast<std::int8_t>(t.saniye);
  return duckdb_to_timestamp(s);
}

// Runs a statement that reads, on a cursor; DuckDB errors become "diger" with their class.
void imlecte_calistir(duckdb_connection con, const char* sql, const std::vector<std::int64_t>& params,
                      duckdb_result& r) {
  duckdb_prepared_statement ps = nullptr;
  if (duckdb_prepare(con, sql, &ps) == DuckDBError) {
    const std::string tur = duckdb_hata_turu(duckdb_prepare_error(ps) ? duckdb_prepare_error(ps) : "");
    duckdb_destroy_prepare(&ps);
    throw SorguHatasi("diger", tur);
  }
  for (std::size_t i = 0; i < params.size(); ++i) duckdb_bind_int64(ps, i + 1, params[i]);
  const bool basarili = duckdb_execute_prepared(ps, &r) == DuckDBSuccess;
  duckdb_destroy_prepare(&ps);
  if (!basarili) {
    const std::string tur = duckdb_hata_turu(duckdb_result_error_type(&r));
    duckdb_destroy_result(&r);
    throw SorguHatasi("diger", tur);
  }
}

// All BIGINT values of the first column of a result, in order.
std::vector<std::int64_t> tamsayilar(duckdb_result& r) {
  std::vector<std::int64_t> o;
  for (;;) {
    duckdb_data_chunk ch = duckdb_fetch_chunk(r);
    if (!ch) break;
    const idx_t boy = duckdb_data_chunk_get_size(ch);
    duckdb_vector v = duckdb_data_chunk_get_vector(ch, 0);
    const auto* veri = static_cast<const std::int64_t*>(duckdb_vector_get_data(v));
    o.insert(o.end(), veri, veri + boy);
    duckdb_destroy_data_chunk(&ch);
  }
  return o;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Database and cursors.

class Veritabani {
 public:
  Veritabani(int is_sayisi, const std::string& bellek, const std::filesystem::path& gecici) {
    duckdb_config ayar = nullptr;
    if (duckdb_create_config(&ayar) == DuckDBError) throw std::runtime_error("duckdb ayari kurulamadi");
    const std::string is_metin = std::to_string(is_sayisi);
    const auto u8 = gecici.u8string();  // DuckDB takes UTF-8 paths on every system
    const std::string gecici_metin(u8.begin(), u8.end());
    const std::pair<const char*, const char*> ciftler[] = {
        {"autoinstall_known_extensions", "false"},
        {"autoload_known_extensions", "false"},
        {"threads", is_metin.c_str()},
        {"memory_limit", bellek.c_str()},
        {"temp_directory", gecici_metin.c_str()},
        // A sort leaves hundreds of MB freed but still held by DuckDB's allocator; a thread of its
        // own hands them back to the system, so that an export after a view does not carry them.
        {"allocator_background_threads", "true"},
        {"allocator_bulk_deallocation_flush_threshold", "64MB"},
    };
    for (const auto& [ad, deger] : ciftler) {
      if (duckdb_set_config(ayar, ad, deger) == DuckDBError) {
        duckdb_destroy_config(&ayar);
        throw std::runtime_error(std::string("duckdb ayari reddedildi: ") + ad);
      }
    }
    char* hata = nullptr;
    const bool acildi = duckdb_open_ext(nullptr, &db_, ayar, &hata) == DuckDBSuccess;
    duckdb_destroy_config(&ayar);
    if (!acildi) {
      const std::string mesaj = hata ? hata : "";
      if (hata) duckdb_free(hata);
      throw std::runtime_error("duckdb acilamadi: " + mesaj);
    }
  }
  ~Veritabani() { duckdb_close(&db_); }
  Veritabani(const Veritabani&) = delete;
  Veritabani& operator=(const Veritabani&) = delete;

  duckdb_connection baglan() {
    duckdb_connection con = nullptr;
    if (duckdb_connect(db_, &con) == DuckDBError) throw std::runtime_error("duckdb baglantisi kurulamadi");
    return con;
  }

 private:
  duckdb_database db_ = nullptr;
};

Imlec::Imlec(std::shared_ptr<Veritabani> db) : db_(std::move(db)), con_(db_->baglan()) {}

Imlec::~Imlec() { kapat(); }

void Imlec::kapat() {
  if (con_) duckdb_disconnect(&con_);
  con_ = nullptr;
}

// ---------------------------------------------------------------------------------------------
// SQL text helpers.

const Deger* bul(const Istatistik& istatistik, std::string_view anahtar) {
  for (const auto& [k, v] : istatistik)
    if (k == anahtar) return &v;
  return nullptr;
}

bool kopya_gerekli(const dizin::Dizin& d) { return d.kodlama() != "utf-8" || d.utf8_gecersiz(); }

std::string metin(std::string_view s) {
  std::string o = "'";
  for (char c : s) {
    if (c == '\'') o += '\'';
    o += c;
  }
  return o + "'";
}

std::optional<std::string> turlu_ifade(std::string_view sutun_ifadesi, std::string_view tur) {
  // The notations of turler::sayi and turler::tarih, so that a cell is a number or a date here
  // exactly when it is one for them: DuckDB's casts alone also read "1e3", "nan", "1.23" under
  // the Turkish notation, "infinity", or an ISO hour 24. A year 0000 and an ISO hour beyond 23
  // are left out by the pattern, the other field ranges by DuckDB's own checks.
  static constexpr std::string_view YIL = "(?:[1-9][0-9]{3}|0[1-9][0-9]{2}|00[1-9][0-9]|000[1-9])";
  struct Bicim {
    std::string desen;
    std::string sablon;
  };
  // The forms of the notation with the conversion of each, for cells that fit one as they stand
  // (nearly every cell), and the whole notation with its conversion for the rest.
  std::vector<Bicim> bicimler;
  Bicim butun;
  if (tur == turler::SAYI_TR) {
    butun = {R"([+-]?(?:[0-9]{1,3}(?:\.[0-9]{3})+|[0-9]+)(?:,[0-9]+)?)",
             "TRY_CAST(replace(replace(%s, '.', ''), ',', '.') AS DOUBLE)"};
    bicimler = {butun};
  } else if (tur == turler::SAYI_EN) {
    butun = {R"([+-]?(?:[0-9]{1,3}(?:,[0-9]{3})+|[0-9]+)(?:\.[0-9]+)?)", "TRY_CAST(replace(%s, ',', '') AS DOUBLE)"};
    bicimler = {butun};
  } else if (tur == turler::TARIH_TR) {
    // try_strptime with a list of formats costs several times one format, so a cell that fits
    // one form is read with that form's format alone.
    const std::string gun = R"([0-9]{1,2}\.[0-9]{1,2}\.)" + std::string(YIL);
    bicimler = {{gun, "try_strptime(%s, '%d.%m.%Y')"},
                {gun + " [0-9]{1,2}:[0-9]{2}", "try_strptime(%s, '%d.%m.%Y %H:%M')"},
                {gun + " [0-9]{1,2}:[0-9]{2}:[0-9]{2}", "try_strptime(%s, '%d.%m.%Y %H:%M:%S')"}};
    butun = {gun + "(?: [0-9]{1,2}:[0-9]{2}(?::[0-9]{2})?)?",
             "try_strptime(%s, ['%d.%m.%Y %H:%M:%S', '%d.%m.%Y %H:%M', '%d.%m.%Y'])"};
  } else if (tur == turler::TARIH_ISO) {
    // turler::tarih drops a fraction of a second; so does the truncation.
    const std::string saat = R"((?:[01][0-9]|2[0-3]):[0-9]{2}(?::[0-9]{2}(?:\.[0-9]+)?)?)";
    butun = {std::string(YIL) + "-[0-9]{2}-[0-9]{2}(?:[ T]" + saat + ")?",
             "date_trunc('second', TRY_CAST(%s AS TIMESTAMP))"};
    bicimler = {butun};
  } else {
    return std::nullopt;
  }
  // A cell that fits no form as it stands goes through the expression that also trims the
  // white space of turler::kirp; one that still does not fit gives '', which nothing converts.
  // (The extraction alone on every cell makes a sort by the column half as slow again.)
  const std::string x(sutun_ifadesi);
  const std::string& b = bosluk_sinifi();
  std::string o = "(CASE";
  for (const auto& f : bicimler)
    o += " WHEN regexp_full_match(" + x + ", " + metin(f.desen) + ") THEN " + doldur(f.sablon, x);
  const std::string kirpilmis =
      "regexp_extract(" + x + ", " + metin("^" + b + "*(" + butun.desen + ")" + b + "*$") + ", 1)";
  return o + " ELSE " + doldur(butun.sablon, kirpilmis) + " END)";
}

std::string duckdb_yolu(const std::filesystem::path& yol) {
  std::string ham;
#ifdef _WIN32
  {
    const auto u8 = yol.u8string();
    ham.assign(u8.begin(), u8.end());
    std::replace(ham.begin(), ham.end(), '\\', '/');
  }
#else
  ham = yol.string();
#endif
  std::string o;
  for (char c : ham) {
    if (c == '*' || c == '?' || c == '[') {
      o += '[';
      o += c;
      o += ']';
    } else {
      o += c;
    }
  }
  return o;
}

std::string kaynak_metni(const std::filesystem::path& yol, std::string_view ayrac, bool baslik, bool cok_satirli,
                         std::int64_t sutun_sayisi) {
  const std::int64_t n = std::max<std::int64_t>(1, sutun_sayisi);
  std::string adlar;
  for (std::int64_t i = 0; i < n; ++i) {
    if (i) adlar += ", ";
    adlar += metin("c" + std::to_string(i));
  }
  return "read_csv(" + metin(duckdb_yolu(yol)) + ", delim=" + metin(ayrac) + ", header=" + (baslik ? "true" : "false") +
         ", quote='\"', escape='\"', all_varchar=true, null_padding=true, strict_mode=false, parallel=" +
         (cok_satirli ? "false" : "true") + ", encoding='utf-8', names=[" + adlar + "])";
}

std::vector<std::int64_t> bos_esleme(const std::vector<std::int64_t>& bos_kayitlar, std::int64_t ilk_veri) {
  std::vector<std::int64_t> g;
  for (std::int64_t k : bos_kayitlar) {
    if (k < ilk_veri) continue;
    g.push_back(k - ilk_veri - static_cast<std::int64_t>(g.size()));
  }
  return g;
}

std::int64_t kayit_no(std::int64_t dn, const std::vector<std::int64_t>& g, std::int64_t ilk_veri) {
  const auto k = std::upper_bound(g.begin(), g.end(), dn - 1) - g.begin();
  return ilk_veri + (dn - 1) + k;
}

std::string duckdb_hata_turu(duckdb_error_type tur) {
  for (const auto& h : HATA_TURLERI)
    if (h.tur == tur) return std::string(h.sinif);
  return "Exception";
}

std::string duckdb_hata_turu(std::string_view mesaj) { return duckdb_hata_turu(mesajdan_tur(mesaj)); }

SorguHatasi hata_siniflandir(duckdb_error_type tur, std::string_view mesaj) {
  const std::string sinif = duckdb_hata_turu(tur);
  if (tur == DUCKDB_ERROR_INTERRUPT) return SorguHatasi("iptal", sinif);
  const std::string m = kucuk_harf(mesaj);
  if (m.find("invalid unicode") != std::string::npos) return SorguHatasi("okunamadi", sinif);
  if (tur == DUCKDB_ERROR_OUT_OF_MEMORY || (tur == DUCKDB_ERROR_IO && m.find("space") != std::string::npos))
    return SorguHatasi("yer", sinif);
  if (m.find("csv error") != std::string::npos) return SorguHatasi("okunamadi", sinif);
  if (tur == DUCKDB_ERROR_INVALID_INPUT) return SorguHatasi("okunamadi", sinif);
  return SorguHatasi("diger", sinif);
}

int is_sayisi_kurali(std::optional<int> is_sayisi) {
  if (is_sayisi && *is_sayisi != 0) return *is_sayisi;
  return std::max(1, platform::mantiksal_islemci() - 2);
}

// ---------------------------------------------------------------------------------------------
// The query object.

struct Sorgu::Sonuc {
  duckdb_result r{};
  Sonuc() = default;
  Sonuc(Sonuc&& o) noexcept : r(o.r) { o.r = {}; }
  ~Sonuc() { duckdb_destroy_result(&r); }
};

Sorgu::Sorgu(std::shared_ptr<const dizin::Dizin> dizin, bool baslik_var, std::int64_t sutun_sayisi,
             const std::filesystem::path& gecici_klasor, std::optional<int> is_sayisi, std::string bellek,
             std::optional<std::filesystem::path> kaynak_yol)
    : d_(std::move(dizin)) {
  const auto kayit = d_->kayit();
  if (!kayit) throw std::invalid_argument("dizin bitmeden sorgu kurulmaz");
  if (kopya_gerekli(*d_) && !kaynak_yol) throw std::invalid_argument("bu dosya icin UTF-8 sorgu kopyasi gerekli");
  yol_ = (kaynak_yol && !kaynak_yol->empty()) ? *kaynak_yol : d_->yol_yolu();
  baslik_ = baslik_var;
  n_ = std::max<std::int64_t>(1, sutun_sayisi);
  ilk_veri_ = baslik_var ? 1 : 0;
  kayit_ = *kayit;
  ayrac_ = std::string(1, d_->ayrac());
  cok_satirli_ = d_->cok_satirli();

  std::filesystem::create_directories(gecici_klasor);
  is_sayisi_ = is_sayisi_kurali(is_sayisi);
  db_ = std::make_shared<Veritabani>(is_sayisi_, bellek, gecici_klasor);
  con_ = db_->baglan();
  try {
    for (std::string_view s : {std::string_view("SET enable_progress_bar = true"),
                               std::string_view("SET enable_progress_bar_print = false"), TRK}) {
      duckdb_result r;
      const bool ok = duckdb_query(con_, std::string(s).c_str(), &r) == DuckDBSuccess;
      const std::string hata = ok ? "" : duckdb_result_error(&r);
      duckdb_destroy_result(&r);
      if (!ok) throw std::runtime_error("duckdb kurulamadi: " + hata);
    }
    okuyucu_ = std::make_unique<Imlec>(db_);
  } catch (...) {
    duckdb_disconnect(&con_);
    throw;
  }
  // DuckDB skips blank records only when the file has more than one column.
  std::vector<std::int64_t> g;
  if (n_ > 1) {
    const std::vector<std::int64_t> bos = d_->bos_kayitlar();
    for (std::int64_t k : bos)
      if (k >= ilk_veri_) bos_.push_back(k);
    g = bos_esleme(bos, ilk_veri_);
  }
  g_ = std::make_shared<const std::vector<std::int64_t>>(std::move(g));
}

Sorgu::~Sorgu() { kapat(); }

std::optional<std::int64_t> Sorgu::sonuc_sayisi() const {
  const std::int64_t s = sonuc_sayisi_.load();
  if (s < 0) return std::nullopt;
  return s;
}

std::string Sorgu::kaynak() const { return kaynak_metni(yol_, ayrac_, baslik_, cok_satirli_, n_); }

std::string Sorgu::ham(std::int64_t i) const {
  if (i < 0 || i >= n_) throw std::out_of_range("sutun disi");
  return "c" + std::to_string(i);
}

std::optional<std::string> Sorgu::turlu(std::int64_t i, std::string_view tur) const { return turlu_ifade(ham(i), tur); }

void Sorgu::iptal_bak() {
  if (iptal_istendi_.load() || (is_iptal_ && *is_iptal_ && (*is_iptal_)()))
    throw SorguHatasi("iptal", "InterruptException");
}

namespace {
// Marks one job of the worker: the cancel flag of iptal() holds until the job that it hit
// ends, so a cancel between two statements, or before the first, is never lost.
struct IsKapsami {
  int& derinlik;
  std::atomic<bool>& bayrak;
  const std::function<bool()>*& geri;
  const std::function<bool()>* onceki;
  IsKapsami(int& d, std::atomic<bool>& b, const std::function<bool()>*& g, const std::function<bool()>& f)
      : derinlik(d), bayrak(b), geri(g), onceki(g) {
    ++derinlik;
    if (f) geri = &f;
  }
  ~IsKapsami() {
    geri = onceki;
    if (--derinlik == 0) bayrak.store(false);
  }
};
}  // namespace

Sorgu::Sonuc Sorgu::calistir(const std::string& sql, const std::vector<Parametre>& params) {
  iptal_bak();
  duckdb_prepared_statement ps = nullptr;
  if (duckdb_prepare(con_, sql.c_str(), &ps) == DuckDBError) {
    const std::string mesaj = duckdb_prepare_error(ps) ? duckdb_prepare_error(ps) : "";
    duckdb_destroy_prepare(&ps);
    throw hata_siniflandir(mesajdan_tur(mesaj), mesaj);
  }
  for (std::size_t i = 0; i < params.size(); ++i) {
    const idx_t no = i + 1;
    if (const auto* s = std::get_if<std::string>(&params[i])) {
      duckdb_bind_varchar_length(ps, no, s->data(), s->size());
    } else if (const auto* x = std::get_if<double>(&params[i])) {
      duckdb_bind_double(ps, no, *x);
    } else {
      duckdb_bind_timestamp(ps, no, zaman_damgasi(std::get<turler::Tarih>(params[i])));
    }
  }
  duckdb_pending_result bekleyen = nullptr;
  if (duckdb_pending_prepared(ps, &bekleyen) == DuckDBError) {
    const std::string mesaj = duckdb_pending_error(bekleyen) ? duckdb_pending_error(bekleyen) : "";
    duckdb_destroy_pending(&bekleyen);
    duckdb_destroy_prepare(&ps);
    throw hata_siniflandir(mesajdan_tur(mesaj), mesaj);
  }
  // DuckDB clears a connection's interrupt when a statement starts; a cancel that came before
  // that point is repeated here, and one after it reaches the running statement.
  bool kesildi = iptal_istendi_.load() || (is_iptal_ && *is_iptal_ && (*is_iptal_)());
  if (kesildi) duckdb_interrupt(con_);
  if (is_iptal_ && *is_iptal_) {
    // The job's own cancel test is asked between DuckDB's tasks while the statement runs; once
    // it says yes the statement is interrupted and runs on only to DuckDB's interrupt error.
    for (;;) {
      const duckdb_pending_state durum = duckdb_pending_execute_task(bekleyen);
      if (durum == DUCKDB_PENDING_ERROR) {
        // The pending result keeps the error; executing it now would report another one.
        const std::string mesaj = duckdb_pending_error(bekleyen) ? duckdb_pending_error(bekleyen) : "";
        duckdb_destroy_pending(&bekleyen);
        duckdb_destroy_prepare(&ps);
        throw hata_siniflandir(mesajdan_tur(mesaj), mesaj);
      }
      if (duckdb_pending_execution_is_finished(durum)) break;
      if (!kesildi && (*is_iptal_)()) {
        duckdb_interrupt(con_);
        kesildi = true;
      }
    }
  }
  Sonuc s;
  const bool basarili = duckdb_execute_pending(bekleyen, &s.r) == DuckDBSuccess;
  duckdb_destroy_pending(&bekleyen);
  duckdb_destroy_prepare(&ps);
  if (!basarili) {
    const char* m = duckdb_result_error(&s.r);
    throw hata_siniflandir(duckdb_result_error_type(&s.r), m ? m : "");
  }
  return s;
}

Sorgu::Sonuc Sorgu::calistir_yer_yoksa_tek_is(const std::string& sql, const std::vector<Parametre>& params) {
  // Only DuckDB's own out-of-memory error: a full spill disk stays full with fewer threads.
  const auto bellek_yetmedi = [](const SorguHatasi& e) { return e.kod == "yer" && e.tur == "OutOfMemoryException"; };
  std::exception_ptr ilk;
  try {
    return calistir(sql, params);
  } catch (const SorguHatasi& e) {
    if (is_sayisi_ <= 1 || !bellek_yetmedi(e)) throw;
    ilk = std::current_exception();
  }
  // A sort's or hash table's memory grows with the threads, but not steadily (one thread may need
  // more than three): half the threads first, then one.
  std::vector<int> adaylar;
  if (is_sayisi_ / 2 > 1) adaylar.push_back(is_sayisi_ / 2);
  adaylar.push_back(1);
  for (std::size_t i = 0; i < adaylar.size(); ++i) {
    if (!is_sayisi_ayarla(adaylar[i])) std::rethrow_exception(ilk);
    try {
      Sonuc s = calistir(sql, params);
      is_sayisi_ayarla(is_sayisi_);
      return s;
    } catch (const SorguHatasi& e) {
      is_sayisi_ayarla(is_sayisi_);
      if (i + 1 == adaylar.size() || !bellek_yetmedi(e)) throw;
    } catch (...) {
      is_sayisi_ayarla(is_sayisi_);
      throw;
    }
  }
  std::rethrow_exception(ilk);
}

// Not through calistir, so that a cancel never keeps the thread count from being set back. A
// count that cannot be set back only leaves later statements slower.
bool Sorgu::is_sayisi_ayarla(int is_sayisi) {
  duckdb_result r;
  const bool ok = duckdb_query(con_, ("SET threads = " + std::to_string(is_sayisi)).c_str(), &r) == DuckDBSuccess;
  duckdb_destroy_result(&r);
  return ok;
}

void Sorgu::dogrula() {
  static const std::function<bool()> bos;
  IsKapsami is(is_derinligi_, iptal_istendi_, is_iptal_, bos);
  if (dogrulandi_) return;
  const std::int64_t beklenen = kayit_ - ilk_veri_ - static_cast<std::int64_t>(g_->size());
  std::int64_t bulunan = 0;
  try {
    Sonuc s = calistir("SELECT count(*) FROM " + kaynak(), {});
    bulunan = duckdb_value_int64(&s.r, 0, 0);
  } catch (const SorguHatasi& e) {
    // DuckDB also takes a lone CR for a line end, which the index does not: to its parallel
    // reader a quoted field holding one is a line end inside quotes, and it refuses the file
    // (no null padding then). Such a file is read by one thread, like one whose quoted fields
    // hold line feeds.
    if (cok_satirli_ || e.tur != "ParameterNotAllowedException") throw;
    cok_satirli_ = true;
    Sonuc s = calistir("SELECT count(*) FROM " + kaynak(), {});
    bulunan = duckdb_value_int64(&s.r, 0, 0);
  }
  if (bulunan != beklenen) throw SorguHatasi("tutarsiz", "sayi");
  dogrulandi_ = true;
}

Sorgu::TurluDeger Sorgu::deger(std::string_view deger, std::string_view tur) {
  if (turler::sayi_turu_mu(tur)) {
    if (auto x = turler::sayi(deger, tur)) return *x;
  } else if (turler::tarih_turu_mu(tur)) {
    if (auto t = turler::tarih(deger, tur)) return *t;
  }
  return std::monostate{};
}

std::string Sorgu::kosul(std::int64_t sutun, std::string_view islem, std::string_view deger_, std::string_view tur,
                         std::vector<Parametre>& params) const {
  const std::string t = "t" + std::to_string(sutun);
  if (islem == "bos") return "(" + t + " IS NULL OR trim(" + t + ") = '')";
  if (islem == "bos_degil") return "(" + t + " IS NOT NULL AND trim(" + t + ") <> '')";
  if (islem == "icerir" || islem == "icermez") {
    params.emplace_back(std::string(deger_));
    const std::string terim = "contains(trk(coalesce(" + t + ", '')), trk(?))";
    return islem == "icerir" ? terim : "NOT " + terim;
  }
  if (islem != "esit" && islem != "esit_degil" && islem != "buyuk" && islem != "kucuk")
    throw std::invalid_argument("bilinmeyen islem");
  TurluDeger tv = std::monostate{};
  if (turlu(sutun, tur)) tv = Sorgu::deger(deger_, tur);
  const bool turlu_var = !std::holds_alternative<std::monostate>(tv);
  auto parametre = [&] {
    if (const auto* x = std::get_if<double>(&tv)) {
      params.emplace_back(*x);
    } else {
      params.emplace_back(std::get<turler::Tarih>(tv));
    }
  };
  const std::string v = "v" + std::to_string(sutun);
  if (islem == "esit" || islem == "esit_degil") {
    std::string terim;
    if (turlu_var) {
      terim = v + " = ?";
      parametre();
    } else {
      terim = "trk(trim(coalesce(" + t + ", ''))) = trk(?)";
      params.emplace_back(std::string(turler::kirp(deger_)));
    }
    return islem == "esit" ? terim : "NOT (" + terim + ")";
  }
  const std::string op = islem == "buyuk" ? ">" : "<";
  if (turlu_var) {
    parametre();
    return v + " " + op + " ?";
  }
  params.emplace_back(std::string(deger_));
  return t + " COLLATE tr " + op + " ?";
}

std::string Sorgu::tablo_adi(std::optional<std::int64_t> gorunum) const {
  return "sonuc_" + std::to_string(gorunum ? *gorunum : gorunum_no_.load());
}

std::int64_t Sorgu::gorunum(const std::vector<Kosul>& kosullar, const std::optional<Siralama>& siralama,
                            std::string_view baglac, const std::function<bool()>& iptal_) {
  IsKapsami is(is_derinligi_, iptal_istendi_, is_iptal_, iptal_);
  dogrula();
  std::vector<Parametre> params;
  std::vector<std::int64_t> kullanilan;
  std::vector<std::pair<std::int64_t, std::string>> turler_;
  auto tur_ata = [&](std::int64_t sutun, const std::string& tur) {
    for (auto& [s, t] : turler_)
      if (s == sutun) {
        t = tur;
        return;
      }
    turler_.emplace_back(sutun, tur);
  };
  for (const auto& k : kosullar) tur_ata(k.sutun, k.tur);
  if (siralama) tur_ata(siralama->sutun, siralama->tur);
  for (const auto& [s, t] : turler_) kullanilan.push_back(s);
  std::sort(kullanilan.begin(), kullanilan.end());

  std::string secim = "row_number() OVER () AS dn";
  for (std::int64_t s : kullanilan) {
    const std::string& tur =
        std::find_if(turler_.begin(), turler_.end(), [&](auto& p) { return p.first == s; })->second;
    secim += ", " + ham(s) + " AS t" + std::to_string(s);
    if (auto tv = turlu(s, tur)) secim += ", " + *tv + " AS v" + std::to_string(s);
  }
  std::vector<std::string> terimler;
  for (const auto& k : kosullar) terimler.push_back("(" + kosul(k.sutun, k.islem, k.deger, k.tur, params) + ")");

  std::string sira = "dn";
  if (siralama) {
    const std::string yon = siralama->artan ? "ASC" : "DESC";
    std::string anahtar = "v" + std::to_string(siralama->sutun);
    if (!turlu(siralama->sutun, siralama->tur)) {
      // Text sorts by the tr collation's ICU sort key, the order of COLLATE tr: ORDER BY ...
      // COLLATE tr runs out of 256 MB on tens of millions of rows, while the key sorts and spills.
      // The key is a column of the inner select (computed in ORDER BY, it makes the sort carry
      // the text itself beside it), and its bytes rather than their hexadecimal text (the same
      // order at half the size): both ran out of memory on a long text column of a 1 GB file.
      anahtar = "a" + std::to_string(siralama->sutun);
      secim += ", unhex(icu_sort_key(" + ham(siralama->sutun) + ", 'tr')) AS " + anahtar;
    }
    sira = anahtar + " " + yon + " NULLS LAST, dn";
  }
  if (baglac != "VE" && baglac != "VEYA") throw std::invalid_argument("baglac");
  const std::string birlestir = baglac == "VE" ? " AND " : " OR ";
  std::string where;
  for (std::size_t i = 0; i < terimler.size(); ++i) where += (i ? birlestir : " WHERE ") + terimler[i];

  // The view's rows are written in an explicit order (the sort key, then the row number), and
  // DuckDB keeps that order on insert, so a row's position is its rowid. Numbering an ordered
  // subquery with an empty window would rest on an order DuckDB does not promise, and a
  // window with ORDER BY runs out of 256 MB on tens of millions of rows where ORDER BY spills.
  const std::int64_t yeni_no = gorunum_no_.load() + 1;
  const std::string tablo = "sonuc_" + std::to_string(yeni_no);
  // Row numbers below 2^32 are stored in four bytes: the table takes half the memory while the
  // sort that fills it runs, and while an export reads it back. Readers widen them again.
  const std::string dn = kayit_ < (std::int64_t{1} << 32) ? "CAST(dn AS UINTEGER) AS dn" : "dn";
  const std::string sql = "CREATE OR REPLACE TABLE " + tablo + " AS SELECT " + dn + " FROM (SELECT " + secim +
                          " FROM " + kaynak() + ")" + where + " ORDER BY " + sira;
  calistir_yer_yoksa_tek_is(sql, params);
  std::int64_t sayi = 0;
  try {
    Sonuc s = calistir("SELECT count(*) FROM " + tablo, {});
    sayi = duckdb_value_int64(&s.r, 0, 0);
  } catch (...) {
    try {
      calistir("DROP TABLE IF EXISTS " + tablo, {});
    } catch (...) {
    }
    throw;
  }
  // The new view is in place: readers of the latest view move to it, and the view before the
  // previous one goes (the previous one stays for a caller that has not switched yet).
  const std::int64_t eski = yeni_no - 2;
  sonuc_sayisi_.store(sayi);
  gorunum_no_.store(yeni_no);
  if (eski >= 1) {
    // Not through calistir: a cancel that comes now must not undo a view that is built. A
    // table left behind costs memory only.
    duckdb_result r;
    duckdb_query(con_, ("DROP TABLE IF EXISTS sonuc_" + std::to_string(eski)).c_str(), &r);
    duckdb_destroy_result(&r);
  }
  return sayi;
}

std::vector<std::int64_t> Sorgu::sayfa(std::int64_t bas, std::int64_t n, Imlec* imlec,
                                       std::optional<std::int64_t> gorunum) const {
  if (n <= 0) return {};
  Imlec& im = imlec ? *imlec : *okuyucu_;
  if (!im.acik()) throw SorguHatasi("diger", "ConnectionException");
  if (!gorunum && gorunum_no_.load() == 0) throw SorguHatasi("diger", "CatalogException");
  const std::string sql =
      "SELECT CAST(dn AS BIGINT) FROM " + tablo_adi(gorunum) + " WHERE rowid >= ? AND rowid < ? ORDER BY rowid";
  duckdb_result r;
  imlecte_calistir(im.baglanti(), sql.c_str(), {bas, bas + n}, r);
  std::vector<std::int64_t> dnler = tamsayilar(r);
  duckdb_destroy_result(&r);
  for (auto& dn : dnler) dn = kayit_no(dn, *g_, ilk_veri_);
  return dnler;
}

std::optional<std::int64_t> Sorgu::dn_no(std::int64_t kayit) const {
  if (kayit < ilk_veri_) return std::nullopt;
  std::int64_t bos_once = 0;
  if (!g_->empty()) {
    const auto it = std::lower_bound(bos_.begin(), bos_.end(), kayit);
    if (it != bos_.end() && *it == kayit) return std::nullopt;
    bos_once = it - bos_.begin();
  }
  return kayit - ilk_veri_ + 1 - bos_once;
}

std::optional<std::int64_t> Sorgu::konum(std::int64_t kayit, Imlec& imlec, std::optional<std::int64_t> gorunum) const {
  const auto dn = dn_no(kayit);
  if (!dn) return std::nullopt;
  if (!imlec.acik()) throw SorguHatasi("diger", "ConnectionException");
  if (!gorunum && gorunum_no_.load() == 0) throw SorguHatasi("diger", "CatalogException");
  const std::string sql = "SELECT rowid FROM " + tablo_adi(gorunum) + " WHERE dn = ?";
  duckdb_result r;
  imlecte_calistir(imlec.baglanti(), sql.c_str(), {*dn}, r);
  std::vector<std::int64_t> k = tamsayilar(r);
  duckdb_destroy_result(&r);
  if (k.empty()) return std::nullopt;
  return k.front();
}

Istatistik Sorgu::istatistik(std::int64_t sutun, std::string_view tur, const std::function<bool()>& iptal_) {
  IsKapsami is(is_derinligi_, iptal_istendi_, is_iptal_, iptal_);
  dogrula();
  const std::string t = ham(sutun);
  const std::string dolu = "nullif(trim(" + t + "), '')";
  const auto tv = turlu(sutun, tur);
  const bool sayi_mi = turler::sayi_turu_mu(tur);
  std::string secim = "count(*), count(*) FILTER (WHERE " + dolu + " IS NULL), count(DISTINCT " + dolu + ")";
  if (tv) {
    secim += ", min(" + *tv + "), max(" + *tv + ")";
  } else {
    secim += ", min(" + dolu + " COLLATE tr), max(" + dolu + " COLLATE tr)";
  }
  if (sayi_mi) secim += ", sum(" + *tv + "), avg(" + *tv + "), count(" + *tv + ")";
  Sonuc s = calistir_yer_yoksa_tek_is("SELECT " + secim + " FROM " + kaynak(), {});
  auto tam = [&](idx_t c) { return static_cast<std::int64_t>(duckdb_value_int64(&s.r, c, 0)); };
  auto deger_al = [&](idx_t c) -> Deger {
    if (duckdb_value_is_null(&s.r, c, 0)) return std::monostate{};
    switch (duckdb_column_type(&s.r, c)) {
      case DUCKDB_TYPE_DOUBLE:
        return duckdb_value_double(&s.r, c, 0);
      case DUCKDB_TYPE_TIMESTAMP:
        return tarih_cevir(duckdb_value_timestamp(&s.r, c, 0));
      default: {
        char* m = duckdb_value_varchar(&s.r, c, 0);
        std::string o = m ? m : "";
        duckdb_free(m);
        return o;
      }
    }
  };
  Istatistik o;
  const std::int64_t satir = tam(0), bos = tam(1);
  o.emplace_back("satir", satir);
  o.emplace_back("bos", bos);
  o.emplace_back("dolu", satir - bos);
  o.emplace_back("benzersiz", tam(2));
  o.emplace_back("en_kucuk", deger_al(3));
  o.emplace_back("en_buyuk", deger_al(4));
  if (sayi_mi) {
    o.emplace_back("toplam", deger_al(5));
    o.emplace_back("ortalama", deger_al(6));
    o.emplace_back("sayi_olmayan", satir - bos - tam(7));
  }
  return o;
}

std::unique_ptr<Imlec> Sorgu::imlec() const { return std::make_unique<Imlec>(db_); }

void Sorgu::iptal() {
  iptal_istendi_.store(true);
  if (con_) duckdb_interrupt(con_);
}

double Sorgu::ilerleme() const {
  if (!con_) return -1.0;
  return duckdb_query_progress(con_).percentage;
}

void Sorgu::kapat() {
  if (okuyucu_) okuyucu_->kapat();
  if (con_) duckdb_disconnect(&con_);
  con_ = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Pages of one view for another thread.

// The streaming scan of a view table: rowid and dn of every row, in chunks.
struct SayfaImleci::Akis {
  duckdb_result r{};
  bool acik = false;
  duckdb_data_chunk parca = nullptr;
  idx_t boy = 0;  // rows in `parca`
  idx_t yer = 0;  // next row of `parca`
  const std::int64_t* rowid = nullptr;
  const std::int64_t* dn = nullptr;
  ~Akis() {
    if (parca) duckdb_destroy_data_chunk(&parca);
    if (acik) duckdb_destroy_result(&r);
  }
};

SayfaImleci::SayfaImleci(const Sorgu& s, std::int64_t sayfa_boyu)
    : imlec_(s.imlec()), g_(s.g_), ilk_veri_(s.ilk_veri_), boy_(std::max<std::int64_t>(1, sayfa_boyu)) {
  const std::int64_t no = s.gorunum_no_.load();
  if (no == 0) throw SorguHatasi("diger", "CatalogException");
  tablo_ = "sonuc_" + std::to_string(no);
  duckdb_result r;
  try {
    imlecte_calistir(imlec_->baglanti(), ("SELECT count(*) FROM " + tablo_).c_str(), {}, r);
  } catch (...) {
    imlec_->kapat();
    throw;
  }
  toplam_ = duckdb_value_int64(&r, 0, 0);
  duckdb_destroy_result(&r);
}

SayfaImleci::~SayfaImleci() { kapat(); }

void SayfaImleci::kapat() {
  akis_.reset();  // the scan goes before its connection
  if (imlec_) imlec_->kapat();
}

// Positions bas .. bas+n-1 by a query of their own (the way Sorgu::sayfa reads), as DuckDB row
// numbers.
std::vector<std::int64_t> SayfaImleci::sayfa_oku(std::int64_t bas, std::int64_t n) {
  const std::string sql = "SELECT CAST(dn AS BIGINT) FROM " + tablo_ + " WHERE rowid >= ? AND rowid < ? ORDER BY rowid";
  duckdb_result r;
  imlecte_calistir(imlec_->baglanti(), sql.c_str(), {bas, bas + n}, r);
  std::vector<std::int64_t> o = tamsayilar(r);
  duckdb_destroy_result(&r);
  return o;
}

std::optional<std::vector<std::int64_t>> SayfaImleci::sonraki() {
  if (bas_ >= toplam_ || !imlec_->acik()) {
    kapat();
    return std::nullopt;
  }
  std::vector<std::int64_t> o;
  try {
    const std::int64_t son = std::min(bas_ + boy_, toplam_);
    o.reserve(static_cast<std::size_t>(son - bas_));
    if (!akis_bitti_ && !akis_) {
      // One scan instead of one query per page: a query per page reads the table again each
      // time, which over a view of millions of rows costs far more than the export itself.
      auto a = std::make_unique<Akis>();
      const std::string sql = "SELECT rowid, CAST(dn AS BIGINT) FROM " + tablo_;
      duckdb_prepared_statement ps = nullptr;
      if (duckdb_prepare(imlec_->baglanti(), sql.c_str(), &ps) == DuckDBError) {
        const std::string tur = duckdb_hata_turu(duckdb_prepare_error(ps) ? duckdb_prepare_error(ps) : "");
        duckdb_destroy_prepare(&ps);
        throw SorguHatasi("diger", tur);
      }
      duckdb_pending_result bekleyen = nullptr;
      const bool hazir = duckdb_pending_prepared_streaming(ps, &bekleyen) == DuckDBSuccess;
      duckdb_destroy_prepare(&ps);
      if (!hazir) {
        const std::string tur = duckdb_hata_turu(duckdb_pending_error(bekleyen) ? duckdb_pending_error(bekleyen) : "");
        duckdb_destroy_pending(&bekleyen);
        throw SorguHatasi("diger", tur);
      }
      const bool basarili = duckdb_execute_pending(bekleyen, &a->r) == DuckDBSuccess;
      duckdb_destroy_pending(&bekleyen);
      a->acik = true;
      if (!basarili) throw SorguHatasi("diger", duckdb_hata_turu(duckdb_result_error_type(&a->r)));
      akis_ = std::move(a);
    }
    while (akis_ && bas_ + static_cast<std::int64_t>(o.size()) < son) {
      Akis& a = *akis_;
      if (a.yer == a.boy) {
        if (a.parca) duckdb_destroy_data_chunk(&a.parca);
        a.parca = duckdb_fetch_chunk(a.r);
        if (!a.parca) {
          if (duckdb_result_error(&a.r)) throw SorguHatasi("diger", duckdb_hata_turu(duckdb_result_error_type(&a.r)));
          akis_.reset();  // ended before the count: the rest by position
          akis_bitti_ = true;
          break;
        }
        a.boy = duckdb_data_chunk_get_size(a.parca);
        a.yer = 0;
        a.rowid = static_cast<const std::int64_t*>(duckdb_vector_get_data(duckdb_data_chunk_get_vector(a.parca, 0)));
        a.dn = static_cast<const std::int64_t*>(duckdb_vector_get_data(duckdb_data_chunk_get_vector(a.parca, 1)));
        continue;
      }
      const std::int64_t konum = bas_ + static_cast<std::int64_t>(o.size());
      const idx_t al = std::min<idx_t>(a.boy - a.yer, static_cast<idx_t>(son - konum));
      bool sirali = true;
      for (idx_t i = 0; i < al && sirali; ++i) sirali = a.rowid[a.yer + i] == konum + static_cast<std::int64_t>(i);
      if (!sirali) {
        akis_.reset();
        akis_bitti_ = true;
        break;
      }
      o.insert(o.end(), a.dn + a.yer, a.dn + a.yer + al);
      a.yer += al;
    }
    const std::int64_t eksik = son - bas_ - static_cast<std::int64_t>(o.size());
    if (eksik > 0) {
      std::vector<std::int64_t> kalan = sayfa_oku(bas_ + static_cast<std::int64_t>(o.size()), eksik);
      o.insert(o.end(), kalan.begin(), kalan.end());
    }
  } catch (...) {
    kapat();
    throw;
  }
  for (auto& dn : o) dn = kayit_no(dn, *g_, ilk_veri_);
  bas_ += boy_;
  if (bas_ >= toplam_) kapat();
  return o;
}

}  // namespace orvantis::sorgu
