#include "orvantis/sistem/sql.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <chrono>
#include <limits>
#include <set>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "orvantis/cekirdek/dizin.h"
#include "orvantis/cekirdek/turler.h"
#include "orvantis/platform/platform.h"
#include "orvantis/sistem/sorgu.h"

namespace orvantis::sql {

// How the page statement reads the stored result: its SQL text for each paging form.
struct SqlOturumu::SayfaBicimi {
  std::string rowid_ile;   // by row number
  std::string offset_ile;  // by LIMIT/OFFSET, when a column is named rowid
  bool rowid = true;
  std::vector<bool> diger;  // per column: read as the text form of a kind without a value type
};

namespace {

using duckdb_arac::Cikarilan;
using duckdb_arac::Hazir;
using duckdb_arac::Sonuc;
using K = SqlHatasi::Kod;

// DuckDB reads SQL as a C string: a NUL would silently cut the text.
const std::string& nulsuz(const std::string& sql) {
  if (sql.find('\0') != std::string::npos) throw std::invalid_argument("SQL metninde NUL karakteri");
  return sql;
}

// Runs one SQL text of our own; DuckDB's message passes on as it is.
void yurut_metin(duckdb_connection con, const std::string& sql) {
  if (auto h = duckdb_arac::yurut(con, nulsuz(sql))) throw std::runtime_error(h->mesaj);
}

std::string ilk_satir(std::string_view m) {
  const auto i = m.find_first_of("\r\n");
  return std::string(i == std::string_view::npos ? m : m.substr(0, i));
}

// A DuckDB failure of the user's statement as the session's code.
SqlHatasi hata(duckdb_error_type tur, std::string_view mesaj) {
  const std::string sinif = duckdb_arac::hata_turu(tur);
  if (tur == DUCKDB_ERROR_INTERRUPT) return SqlHatasi(K::iptal, {}, sinif);
  if (tur == DUCKDB_ERROR_OUT_OF_MEMORY) return SqlHatasi(K::yer, {}, sinif);
  // A failed read of the index is told in the engine's words, not DuckDB's.
  if (const auto kod = sorgu::dizin_hatasi(mesaj)) return SqlHatasi(K::sorgu, {}, std::string(*kod));
  return SqlHatasi(K::sorgu, ilk_satir(mesaj), sinif);
}

SqlHatasi hata(const duckdb_arac::DeyimHatasi& h) { return hata(h.tur, h.mesaj); }

// The same when only the message is known (a failed parse); its "<Kind> Error:" prefix names
// the type.
SqlHatasi hata(std::string_view mesaj) { return hata(duckdb_arac::mesajdan_tur(mesaj), mesaj); }

// A path as DuckDB is given it: UTF-8, with Windows' backslashes turned into slashes (elsewhere
// a backslash is part of a name and stays).
std::string yol_metni(const std::filesystem::path& yol) {
  const auto u8 = yol.u8string();
  std::string s(u8.begin(), u8.end());
#ifdef _WIN32
  std::replace(s.begin(), s.end(), '\\', '/');
#endif
  return s;
}

std::string kucuk(std::string_view s) {
  std::string o;
  icu::UnicodeString::fromUTF8(icu::StringPiece(s.data(), static_cast<std::int32_t>(s.size())))
      .toLower(icu::Locale::getRoot())
      .toUTF8String(o);
  return o;
}

// The statement kinds the session runs: queries, and changes to the session's own in-memory
// tables, views, macros and sequences. Every other kind is refused before it runs, whatever
// DuckDB's lock-down would make of it: COPY and EXPORT write files (COPY even the source file),
// ATTACH/DETACH/COPY DATABASE reach other databases, LOAD/INSTALL/UPDATE EXTENSIONS load code,
// SET/RESET/PRAGMA/CALL change settings and variables (PRAGMA even past the lock), transaction
// control would hold our own statements in the user's transaction, PREPARE/EXECUTE and EXPLAIN
// (ANALYZE) would run a statement whose kind is hidden behind their own.
bool izinli(duckdb_statement_type tur) {
  switch (tur) {
    case DUCKDB_STATEMENT_TYPE_SELECT:
    case DUCKDB_STATEMENT_TYPE_INSERT:
    case DUCKDB_STATEMENT_TYPE_UPDATE:
    case DUCKDB_STATEMENT_TYPE_DELETE:
    case DUCKDB_STATEMENT_TYPE_CREATE:
    case DUCKDB_STATEMENT_TYPE_CREATE_FUNC:
    case DUCKDB_STATEMENT_TYPE_DROP:
    case DUCKDB_STATEMENT_TYPE_ALTER:
    case DUCKDB_STATEMENT_TYPE_ANALYZE:
    case DUCKDB_STATEMENT_TYPE_VACUUM:
      return true;
    default:
      return false;
  }
}

// Table functions that act on the database instead of reading it, out of reach of DuckDB's
// lock-down: the logging functions switch logging on past lock_configuration (into files in the
// spill folder or onto standard output; a log folder the lock refuses then fails every later
// statement); checkpoint is CHECKPOINT spelt as a function; json_execute_serialized_sql runs a
// statement whose plan stays hidden inside its own.
constexpr std::string_view YASAK_ISLEVLER[] = {"enable_logging", "disable_logging",  "truncate_duckdb_logs",
                                               "checkpoint",     "force_checkpoint", "json_execute_serialized_sql"};

bool ascii_esit(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto kucult = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (kucult(a[i]) != kucult(b[i])) return false;
  }
  return true;
}

// True when a plan in DuckDB's JSON form calls one of the refused table functions.
bool yasak_islev_var(std::string_view plan) {
  constexpr std::string_view anahtar = "\"Function\": \"";
  for (std::size_t i = plan.find(anahtar); i != std::string_view::npos; i = plan.find(anahtar, i)) {
    i += anahtar.size();
    const std::size_t son = plan.find('"', i);
    if (son == std::string_view::npos) break;
    for (std::string_view y : YASAK_ISLEVLER)
      if (ascii_esit(plan.substr(i, son - i), y)) return true;
  }
  return false;
}

// The table functions that `veri` and `veri_metin` stand for over the index.
constexpr const char* TURLU_ISLEVI = "orvantis_veri";
constexpr const char* METIN_ISLEVI = "orvantis_veri_metin";

// DuckDB asks this for a table name that no table or view of the catalog bears.
void gorunum_islevi(duckdb_replacement_scan_info info, const char* tablo, void*) {
  if (!tablo) return;
  if (ascii_esit(tablo, "veri"))
    duckdb_replacement_scan_set_function_name(info, TURLU_ISLEVI);
  else if (ascii_esit(tablo, "veri_metin"))
    duckdb_replacement_scan_set_function_name(info, METIN_ISLEVI);
}

std::string dize(duckdb_string_t* s) { return std::string(duckdb_string_t_data(s), duckdb_string_t_length(*s)); }

// True when a function or macro that is not built in bears the name of a built-in one. Read
// through the catalog's own table function, named in full so that no user object can stand in.
bool yerlesik_adli_islev_var(duckdb_connection con) {
  Sonuc r;
  if (duckdb_query(con, "SELECT function_name, internal FROM system.main.duckdb_functions()", r.yaz()) == DuckDBError)
    return true;
  std::set<std::string> yerlesik, kullanici;
  for (;;) {
    duckdb_arac::Parca parca(duckdb_fetch_chunk(*r.get()));
    if (!parca) break;
    auto* adlar = static_cast<duckdb_string_t*>(duckdb_vector_get_data(duckdb_data_chunk_get_vector(parca.get(), 0)));
    auto* ic = static_cast<bool*>(duckdb_vector_get_data(duckdb_data_chunk_get_vector(parca.get(), 1)));
    for (idx_t i = 0; i < duckdb_data_chunk_get_size(parca.get()); ++i)
      (ic[i] ? yerlesik : kullanici).insert(kucuk(dize(&adlar[i])));
  }
  for (const auto& ad : kullanici)
    if (yerlesik.count(ad)) return true;
  return false;
}

// How a result column is read for a page: directly from DuckDB's vectors, or as DuckDB's text
// of the value (an ENUM as text, every kind without a value type of ours as DigerDeger).
enum class Okuma { dogrudan, metin, diger };

Okuma okuma_bicimi(duckdb_type tur) {
  switch (tur) {
    case DUCKDB_TYPE_BOOLEAN:
    case DUCKDB_TYPE_TINYINT:
    case DUCKDB_TYPE_SMALLINT:
    case DUCKDB_TYPE_INTEGER:
    case DUCKDB_TYPE_BIGINT:
    case DUCKDB_TYPE_UTINYINT:
    case DUCKDB_TYPE_USMALLINT:
    case DUCKDB_TYPE_UINTEGER:
    case DUCKDB_TYPE_UBIGINT:
    case DUCKDB_TYPE_HUGEINT:
    case DUCKDB_TYPE_UHUGEINT:
    case DUCKDB_TYPE_FLOAT:
    case DUCKDB_TYPE_DOUBLE:
    case DUCKDB_TYPE_DECIMAL:
    case DUCKDB_TYPE_DATE:
    case DUCKDB_TYPE_TIMESTAMP:
    case DUCKDB_TYPE_TIMESTAMP_S:
    case DUCKDB_TYPE_TIMESTAMP_MS:
    case DUCKDB_TYPE_TIMESTAMP_NS:
    case DUCKDB_TYPE_TIMESTAMP_TZ:
    case DUCKDB_TYPE_VARCHAR:
      return Okuma::dogrudan;
    case DUCKDB_TYPE_ENUM:
      return Okuma::metin;
    default:
      return Okuma::diger;
  }
}

// Decimal digits of the unsigned 128-bit number hi * 2^64 + lo.
std::string u128_metni(std::uint64_t hi, std::uint64_t lo) {
  if (hi == 0) return std::to_string(lo);
  std::uint32_t p[4] = {static_cast<std::uint32_t>(hi >> 32), static_cast<std::uint32_t>(hi),
                        static_cast<std::uint32_t>(lo >> 32), static_cast<std::uint32_t>(lo)};
  std::string d;
  while (p[0] | p[1] | p[2] | p[3]) {
    std::uint64_t kalan = 0;
    for (auto& parca : p) {
      const std::uint64_t x = (kalan << 32) | parca;
      parca = static_cast<std::uint32_t>(x / 10);
      kalan = x % 10;
    }
    d += static_cast<char>('0' + kalan);
  }
  std::reverse(d.begin(), d.end());
  return d;
}

// Decimal text of a signed 128-bit number.
std::string i128_metni(std::int64_t ust, std::uint64_t alt) {
  if (ust >= 0) return u128_metni(static_cast<std::uint64_t>(ust), alt);
  // Two's complement negation of the 128 bits.
  std::uint64_t lo = ~alt + 1;
  std::uint64_t hi = ~static_cast<std::uint64_t>(ust) + (lo == 0 ? 1 : 0);
  return "-" + u128_metni(hi, lo);
}

// A whole number as the narrowest value: a 64-bit integer when it fits, else its text.
Deger tamsayi(std::int64_t ust, std::uint64_t alt) {
  constexpr std::uint64_t isaret = std::uint64_t{1} << 63;
  if ((ust == 0 && alt < isaret) || (ust == -1 && alt >= isaret)) return static_cast<std::int64_t>(alt);
  return turler::BuyukTamsayi{i128_metni(ust, alt)};
}

// The exact text of a DECIMAL: digits of the unscaled value with the point `olcek` places
// from the right ("12.50", "-0.05", "3").
std::string ondalik_metni(std::string_view rakamlar, std::uint8_t olcek) {
  std::string o;
  if (rakamlar.substr(0, 1) == "-") {
    o = "-";
    rakamlar.remove_prefix(1);
  }
  if (olcek == 0) return o.append(rakamlar);
  if (rakamlar.size() <= olcek) o.append(olcek + 1 - rakamlar.size(), '0');
  o.append(rakamlar);
  o.insert(o.size() - olcek, 1, '.');
  return o;
}

Deger tarih_degeri(duckdb_date g) {
  if (!duckdb_is_finite_date(g)) return turler::DigerDeger{g.days > 0 ? "infinity" : "-infinity"};
  const duckdb_date_struct t = duckdb_from_date(g);
  turler::TarihSaat o;
  o.yil = t.year;
  o.ay = t.month;
  o.gun = t.day;
  return o;
}

// A timestamp in microseconds; `dilimli` for TIMESTAMP WITH TIME ZONE (DuckDB keeps UTC).
Deger zaman_degeri(std::int64_t mikro, bool sonlu, bool dilimli) {
  if (!sonlu) return turler::DigerDeger{mikro > 0 ? "infinity" : "-infinity"};
  const duckdb_timestamp_struct t = duckdb_from_timestamp(duckdb_timestamp{mikro});
  turler::TarihSaat o;
  o.yil = t.date.year;
  o.ay = t.date.month;
  o.gun = t.date.day;
  o.saat = t.time.hour;
  o.dakika = t.time.min;
  o.saniye = t.time.sec;
  o.mikro = t.time.micros;
  o.saatli = true;
  if (dilimli) o.dilim_dakika = 0;
  return o;
}

// Appends the rows of one result chunk, each value typed as DuckDB delivers it.
void satirlara_ekle(duckdb_data_chunk parca, const std::vector<bool>& diger, std::vector<Satir>& satirlar) {
  const idx_t sutun = duckdb_data_chunk_get_column_count(parca);
  const idx_t boy = duckdb_data_chunk_get_size(parca);
  const std::size_t ilk = satirlar.size();
  satirlar.resize(ilk + boy, Satir(sutun));
  for (idx_t c = 0; c < sutun; ++c) {
    duckdb_vector v = duckdb_data_chunk_get_vector(parca, c);
    const duckdb_arac::MantiksalTur lt(duckdb_vector_get_column_type(v));
    const duckdb_type tur = duckdb_get_type_id(lt.get());
    const bool diger_metin = c < diger.size() && diger[c];
    std::uint8_t olcek = 0;
    duckdb_type ic_tur = DUCKDB_TYPE_INVALID;
    if (tur == DUCKDB_TYPE_DECIMAL) {
      olcek = duckdb_decimal_scale(lt.get());
      ic_tur = duckdb_decimal_internal_type(lt.get());
    }
    void* veri = duckdb_vector_get_data(v);
    std::uint64_t* gecerli = duckdb_vector_get_validity(v);
    for (idx_t r = 0; r < boy; ++r) {
      Deger& d = satirlar[ilk + r][c];
      if (gecerli && !duckdb_validity_row_is_valid(gecerli, r)) continue;  // NULL stays std::monostate
      switch (tur) {
        case DUCKDB_TYPE_BOOLEAN:
          d = static_cast<const bool*>(veri)[r];
          break;
        case DUCKDB_TYPE_TINYINT:
          d = std::int64_t{static_cast<const std::int8_t*>(veri)[r]};
          break;
        case DUCKDB_TYPE_SMALLINT:
          d = std::int64_t{static_cast<const std::int16_t*>(veri)[r]};
          break;
        case DUCKDB_TYPE_INTEGER:
          d = std::int64_t{static_cast<const std::int32_t*>(veri)[r]};
          break;
        case DUCKDB_TYPE_BIGINT:
          d = static_cast<const std::int64_t*>(veri)[r];
          break;
        case DUCKDB_TYPE_UTINYINT:
          d = std::int64_t{static_cast<const std::uint8_t*>(veri)[r]};
          break;
        case DUCKDB_TYPE_USMALLINT:
          d = std::int64_t{static_cast<const std::uint16_t*>(veri)[r]};
          break;
        case DUCKDB_TYPE_UINTEGER:
          d = std::int64_t{static_cast<const std::uint32_t*>(veri)[r]};
          break;
        case DUCKDB_TYPE_UBIGINT:
          d = tamsayi(0, static_cast<const std::uint64_t*>(veri)[r]);
          break;
        case DUCKDB_TYPE_HUGEINT: {
          const auto h = static_cast<const duckdb_hugeint*>(veri)[r];
          d = tamsayi(h.upper, h.lower);
          break;
        }
        case DUCKDB_TYPE_UHUGEINT: {
          const auto h = static_cast<const duckdb_uhugeint*>(veri)[r];
          if (h.upper == 0)
            d = tamsayi(0, h.lower);
          else
            d = turler::BuyukTamsayi{u128_metni(h.upper, h.lower)};
          break;
        }
        case DUCKDB_TYPE_FLOAT:
          d = static_cast<double>(static_cast<const float*>(veri)[r]);
          break;
        case DUCKDB_TYPE_DOUBLE:
          d = static_cast<const double*>(veri)[r];
          break;
        case DUCKDB_TYPE_DECIMAL: {
          std::string rakamlar;
          switch (ic_tur) {
            case DUCKDB_TYPE_SMALLINT:
              rakamlar = std::to_string(static_cast<const std::int16_t*>(veri)[r]);
              break;
            case DUCKDB_TYPE_INTEGER:
              rakamlar = std::to_string(static_cast<const std::int32_t*>(veri)[r]);
              break;
            case DUCKDB_TYPE_BIGINT:
              rakamlar = std::to_string(static_cast<const std::int64_t*>(veri)[r]);
              break;
            default: {
              const auto h = static_cast<const duckdb_hugeint*>(veri)[r];
              rakamlar = i128_metni(h.upper, h.lower);
            }
          }
          d = turler::Ondalik{ondalik_metni(rakamlar, olcek)};
          break;
        }
        case DUCKDB_TYPE_DATE:
          d = tarih_degeri(static_cast<const duckdb_date*>(veri)[r]);
          break;
        case DUCKDB_TYPE_TIMESTAMP:
        case DUCKDB_TYPE_TIMESTAMP_TZ: {
          const auto t = static_cast<const duckdb_timestamp*>(veri)[r];
          d = zaman_degeri(t.micros, duckdb_is_finite_timestamp(t), tur == DUCKDB_TYPE_TIMESTAMP_TZ);
          break;
        }
        case DUCKDB_TYPE_TIMESTAMP_S: {
          const auto t = static_cast<const duckdb_timestamp_s*>(veri)[r];
          const bool sonlu = duckdb_is_finite_timestamp_s(t);
          d = zaman_degeri(sonlu ? t.seconds * 1000000 : t.seconds, sonlu, false);
          break;
        }
        case DUCKDB_TYPE_TIMESTAMP_MS: {
          const auto t = static_cast<const duckdb_timestamp_ms*>(veri)[r];
          const bool sonlu = duckdb_is_finite_timestamp_ms(t);
          d = zaman_degeri(sonlu ? t.millis * 1000 : t.millis, sonlu, false);
          break;
        }
        case DUCKDB_TYPE_TIMESTAMP_NS: {
          const auto t = static_cast<const duckdb_timestamp_ns*>(veri)[r];
          const bool sonlu = duckdb_is_finite_timestamp_ns(t);
          std::int64_t mikro = t.nanos / 1000;
          if (t.nanos < 0 && t.nanos % 1000 != 0) --mikro;  // floor, so that the fraction stays positive
          d = zaman_degeri(sonlu ? mikro : t.nanos, sonlu, false);
          break;
        }
        case DUCKDB_TYPE_VARCHAR:
          if (diger_metin)
            d = turler::DigerDeger{dize(&static_cast<duckdb_string_t*>(veri)[r])};
          else
            d = dize(&static_cast<duckdb_string_t*>(veri)[r]);
          break;
        default:
          // Only reached when the stored table was changed behind the session's back: the page
          // statement casts every other kind to text.
          d = turler::DigerDeger{"?"};
      }
    }
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Names.

std::string kimlik(std::string_view ad) {
  std::string o = "\"";
  for (char c : ad) {
    if (c == '"') o += '"';
    o += c;
  }
  return o + "\"";
}

std::vector<std::string> tekil_adlar(const std::vector<std::string>& adlar, const BosAdi& bos_adi) {
  std::vector<std::string> sonuc;
  std::unordered_set<std::string> verilen;
  // Per name, the last k handed out to it: every smaller k was taken then and still is, so a
  // name repeated thousands of times does not try every k from 2 again.
  std::unordered_map<std::string, std::int64_t> son_ek;
  sonuc.reserve(adlar.size());
  verilen.reserve(adlar.size());
  for (std::size_t i = 0; i < adlar.size(); ++i) {
    std::string ad;
    for (char c : turler::kirp(adlar[i])) {
      if (c == '\0')
        ad += "\xEF\xBF\xBD";
      else
        ad += c;
    }
    if (ad.empty()) {
      const auto konum = static_cast<std::int64_t>(i) + 1;
      ad = bos_adi ? bos_adi(konum) : "c" + std::to_string(konum);
    }
    std::string aday = ad;
    std::string anahtar = kucuk(aday);
    if (verilen.count(anahtar)) {
      std::int64_t& k = son_ek.try_emplace(ad, 1).first->second;
      do {
        aday = ad + "_" + std::to_string(++k);
        anahtar = kucuk(aday);
      } while (verilen.count(anahtar));
    }
    verilen.insert(std::move(anahtar));
    sonuc.push_back(std::move(aday));
  }
  return sonuc;
}

// ---------------------------------------------------------------------------------------------
// Set-up and lock-down.

SqlOturumu::SqlOturumu(const std::filesystem::path& kaynak_yol, std::string_view ayrac, bool baslik_var,
                       bool cok_satirli, const std::vector<std::string>& sutun_adlari,
                       const std::vector<turler::Tur>& sutun_turleri, const std::filesystem::path& gecici_klasor,
                       const BosAdi& bos_adi, std::optional<int> is_sayisi, const std::string& bellek) {
  kur(Kaynak{kaynak_yol, std::string(ayrac), cok_satirli, nullptr}, baslik_var, sutun_adlari, sutun_turleri,
      gecici_klasor, bos_adi, is_sayisi, bellek);
}

SqlOturumu::SqlOturumu(std::shared_ptr<const dizin::Dizin> dizin, bool baslik_var,
                       const std::vector<std::string>& sutun_adlari, const std::vector<turler::Tur>& sutun_turleri,
                       const std::filesystem::path& gecici_klasor, const BosAdi& bos_adi, std::optional<int> is_sayisi,
                       const std::string& bellek) {
  if (!dizin || !dizin->kayit()) throw std::invalid_argument("dizin bitmeden sorgu kurulmaz");
  // The user may still name the file itself (read_csv of it), as over the CSV reader.
  const std::filesystem::path yol = dizin->yol_yolu();
  kur(Kaynak{yol, {}, false, std::move(dizin)}, baslik_var, sutun_adlari, sutun_turleri, gecici_klasor, bos_adi,
      is_sayisi, bellek);
}

void SqlOturumu::kur(const Kaynak& kaynak, bool baslik_var, const std::vector<std::string>& sutun_adlari,
                     const std::vector<turler::Tur>& sutun_turleri, const std::filesystem::path& gecici_klasor,
                     const BosAdi& bos_adi, std::optional<int> is_sayisi, const std::string& bellek) {
  const std::filesystem::path& kaynak_yol = kaynak.yol;
  const std::string& ayrac = kaynak.ayrac;
  const bool cok_satirli = kaynak.cok_satirli;
  std::filesystem::create_directories(gecici_klasor);

  const int is = sorgu::is_sayisi_kurali(is_sayisi);
  std::vector<duckdb_arac::Ayar> ayarlar = duckdb_arac::temel_ayarlar(is, bellek, yol_metni(gecici_klasor));
  ayarlar.insert(ayarlar.begin() + 2, {{"allow_community_extensions", "false"},
                                       {"allow_unsigned_extensions", "false"},
                                       {"allow_persistent_secrets", "false"}});
  auto db = duckdb_arac::Veritabani::ac(ayarlar);
  Imlec ana_baglanti(db);  // closes the connection and the database again if a later step fails
  const duckdb_connection con = ana_baglanti.baglanti();
  {
    // DuckDB's limit covers its buffers, not what one value (a huge list or string) takes.
    // The ceiling must stay low enough that one such value is refused in seconds, before it is
    // built: DuckDB computes constant values while it prepares, where no interrupt reaches it.
    const auto sinir = static_cast<std::uint64_t>(std::max<std::int64_t>(0, sorgu::bellek_siniri(con).value_or(0)));
    bellek_tavani_ = sinir + (std::uint64_t{1} << 30);
    // The cap counts address space, which grows with DuckDB's threads beyond what they hold (a
    // large sort: about 30 MiB more per thread, against a few MiB more resident).
    bellek_payi_ = bellek_tavani_ + (std::uint64_t{32} << 20) * static_cast<std::uint64_t>(is);
  }

  yurut_metin(con, "SET enable_progress_bar = true");
  yurut_metin(con, "SET enable_progress_bar_print = false");
  yurut_metin(con, std::string(sorgu::TRK));

  const std::int64_t n = std::max<std::int64_t>(1, static_cast<std::int64_t>(sutun_adlari.size()));
  std::vector<std::string> adlar = sutun_adlari;
  adlar.resize(static_cast<std::size_t>(n));
  adlar_ = tekil_adlar(adlar, bos_adi);

  if (kaynak.dizin) {
    // Over the index, `veri` and `veri_metin` name two table functions over the records (through
    // a replacement scan) rather than views: DuckDB binds a view's column list at every statement
    // and prunes it in its optimizer, both in time quadratic in the columns (seconds for one
    // record of a hundred thousand fields, before a cancel can reach the statement), while a
    // table function binds only the columns a statement names. The records with their row
    // numbers stay callable as well, as over the query object.
    sorgu::kayit_islevi_kaydet(con, kaynak.dizin, baslik_var, n, is);
    sorgu::adli_kayit_islevi_kaydet(con, METIN_ISLEVI, kaynak.dizin, baslik_var, adlar_, {}, is);
    sorgu::adli_kayit_islevi_kaydet(con, TURLU_ISLEVI, kaynak.dizin, baslik_var, adlar_, sutun_turleri, is);
    duckdb_add_replacement_scan(db->tutamac(), &gorunum_islevi, nullptr, nullptr);
  } else {
    const std::string okuyucu_metni = sorgu::kaynak_metni(kaynak_yol, ayrac, baslik_var, cok_satirli, n);
    std::string metin_sutunlari;
    std::string turlu_sutunlar;
    for (std::int64_t i = 0; i < n; ++i) {
      const std::string ham = "c" + std::to_string(i);
      const std::string ad = kimlik(adlar_[static_cast<std::size_t>(i)]);
      if (i) {
        metin_sutunlari += ", ";
        turlu_sutunlar += ", ";
      }
      metin_sutunlari += ham + " AS " + ad;
      std::optional<std::string> ifade;
      if (static_cast<std::size_t>(i) < sutun_turleri.size())
        ifade = sorgu::turlu_ifade(ham, sutun_turleri[static_cast<std::size_t>(i)]);
      turlu_sutunlar += ifade.value_or(ham) + " AS " + ad;
    }
    yurut_metin(con, "CREATE VIEW veri_metin AS SELECT " + metin_sutunlari + " FROM " + okuyucu_metni);
    yurut_metin(con, "CREATE VIEW veri AS SELECT " + turlu_sutunlar + " FROM " + okuyucu_metni);
    if (!cok_satirli) {
      const std::string tek = sorgu::kaynak_metni(kaynak_yol, ayrac, baslik_var, true, n);
      tek_okuyucu_gorunumleri_ = "CREATE OR REPLACE VIEW veri_metin AS SELECT " + metin_sutunlari + " FROM " + tek +
                                 "; CREATE OR REPLACE VIEW veri AS SELECT " + turlu_sutunlar + " FROM " + tek;
    }
  }

  // Only now that the views exist: from here on the database opens the source file and nothing
  // else, and no setting can change any more.
  // The reader names the file with DuckDB's pattern characters enclosed ("a[[]1].csv"), and
  // DuckDB checks that text as well as the file it opens: both are allowed, nothing else.
  std::string izinli_yollar = sorgu::metin(yol_metni(kaynak_yol));
  if (sorgu::duckdb_yolu(kaynak_yol) != yol_metni(kaynak_yol))
    izinli_yollar += ", " + sorgu::metin(sorgu::duckdb_yolu(kaynak_yol));
  yurut_metin(con, "SET allowed_paths = [" + izinli_yollar + "]");
  yurut_metin(con, "SET enable_external_access = false");
  yurut_metin(con, "SET lock_configuration = true");

  okuyucu_ = Imlec(db);
  db_ = std::move(db);
  ana_ = std::make_shared<Imlec>(std::move(ana_baglanti));
  rowid_ = true;
}

SqlOturumu::~SqlOturumu() { kapat(); }

// ---------------------------------------------------------------------------------------------
// Statements.

// Runs a prepared statement on the main connection through the run loop. With a token, a cancel
// stops it and the memory ceiling applies; without one (the steps after a result is stored)
// nothing interrupts it.
Sonuc SqlOturumu::yurut(duckdb_connection con, duckdb_prepared_statement hazir, duckdb_arac::Kesici* jeton) {
  duckdb_arac::Kosu kosu;
  kosu.kesici = jeton;
  if (jeton) kosu.bellek_tavani = bellek_tavani_;
  auto c = duckdb_arac::calistir(con, hazir, kosu);
  if (c.hata) throw hata(*c.hata);
  return std::move(c.sonuc);
}

std::shared_ptr<Imlec> SqlOturumu::ana() const {
  std::lock_guard kilit(con_kilidi_);
  return ana_;
}

SqlSonucu SqlOturumu::calistir(std::string_view sql, KesiciJetonu jeton) {
  if (!jeton) jeton = yeni_kesici();
  {
    std::lock_guard kilit(con_kilidi_);
    jeton_ = jeton;
  }
  // The statement's token is iptal()'s until it ends.
  struct JetonBirak {
    SqlOturumu& o;
    ~JetonBirak() {
      std::lock_guard kilit(o.con_kilidi_);
      o.jeton_.reset();
    }
  } birak{*this};
  // From the prepare on: DuckDB computes constant values while it prepares, where no interrupt
  // reaches it, but an allocation refused by the cap ends it with DuckDB's own out-of-memory error.
  const platform::BellekKisiti kisit(bellek_payi_);
  try {
    return calistir_bir(sql, *jeton);
  } catch (const SqlHatasi& e) {
    // DuckDB also takes a lone CR for a line end, which the index does not: to its parallel
    // reader a quoted field holding one is a line end inside quotes, and it refuses the file.
    // Such a file is read by one reader from then on, like one whose quoted fields hold LFs.
    if (tek_okuyucu_gorunumleri_.empty() || e.tur != "ParameterNotAllowedException") throw;
  }
  const std::shared_ptr<Imlec> ana_baglanti = ana();
  if (!ana_baglanti) throw std::logic_error("SQL oturumu kapali");
  if (duckdb_arac::yurut(ana_baglanti->baglanti(), tek_okuyucu_gorunumleri_))
    throw SqlHatasi(K::sorgu, {}, "ParameterNotAllowedException");
  tek_okuyucu_gorunumleri_.clear();
  return calistir_bir(sql, *jeton);
}

SqlSonucu SqlOturumu::calistir_bir(std::string_view sql, duckdb_arac::Kesici& jeton) {
  const std::shared_ptr<Imlec> ana_baglanti = ana();
  if (!ana_baglanti) throw std::logic_error("SQL oturumu kapali");
  const duckdb_connection con = ana_baglanti->baglanti();
  // Preparing cannot be interrupted, and a statement is prepared up to three times (as given,
  // for its plan, for storing): a cancel that came meanwhile stops it before the next one.
  auto iptal_edildiyse = [&] {
    if (jeton.istendi()) throw SqlHatasi(K::iptal, {}, "InterruptException");
  };
  iptal_edildiyse();
  const std::string metin(sql);
  if (metin.find('\0') != std::string::npos)
    throw SqlHatasi(K::sorgu, "Parser Error: the statement holds a NUL character", "ParserException");

  Cikarilan ex;
  const idx_t kac = duckdb_extract_statements(con, metin.c_str(), ex.yaz());
  if (kac == 0) {
    const char* m = duckdb_extract_statements_error(ex.get());
    if (m && *m) throw hata(std::string_view(m));
    throw SqlHatasi(K::tek_ifade);
  }
  if (kac != 1) throw SqlHatasi(K::tek_ifade);

  Hazir kullanici;
  if (duckdb_prepare_extracted_statement(con, ex.get(), 0, kullanici.yaz()) == DuckDBError) {
    const char* m = kullanici ? duckdb_prepare_error(kullanici.get()) : nullptr;
    throw hata(std::string_view(m ? m : "Error: DuckDB"));
  }
  iptal_edildiyse();
  const duckdb_statement_type tur = duckdb_prepared_statement_type(kullanici.get());
  if (!izinli(tur)) throw SqlHatasi(K::sorgu, {}, std::string(YASAK));

  // A query is stored through DuckDB's query() table function, which takes the user's text as a
  // string literal and accepts exactly one SELECT: the text is never pasted into ours.
  const std::string tablo = kimlik(SONUC);
  const std::string saklama =
      "CREATE OR REPLACE TABLE " + tablo + " AS FROM system.main.query(" + sorgu::metin(metin) + ")";

  // Which table functions a statement runs shows only in its plan, where views, macros and
  // query() are resolved: every kind that can run a query is planned once more as it will run,
  // without running, and refused when the plan calls a refused function. A statement with "?"
  // parameters fails here with DuckDB's own message, since nothing binds them.
  if (tur == DUCKDB_STATEMENT_TYPE_SELECT || tur == DUCKDB_STATEMENT_TYPE_INSERT ||
      tur == DUCKDB_STATEMENT_TYPE_UPDATE || tur == DUCKDB_STATEMENT_TYPE_DELETE ||
      tur == DUCKDB_STATEMENT_TYPE_CREATE) {
    Hazir plan;
    // A query with parameters is planned as typed: query() would fail on it with an internal error.
    const bool saklanir = tur == DUCKDB_STATEMENT_TYPE_SELECT && duckdb_nparams(kullanici.get()) == 0;
    if (auto h = duckdb_arac::hazirla(con, "EXPLAIN (FORMAT json) " + (saklanir ? saklama : metin), plan)) {
      // CREATE SECRET is the one statement that EXPLAIN does not parse, and its options admit no
      // query; any other failure is the statement's own.
      if (tur != DUCKDB_STATEMENT_TYPE_CREATE || h->tur != DUCKDB_ERROR_PARSER) throw hata(*h);
    } else {
      if (duckdb_prepared_statement_type(plan.get()) != DUCKDB_STATEMENT_TYPE_EXPLAIN)
        throw SqlHatasi(K::sorgu, {}, std::string(YASAK));
      Sonuc r = yurut(con, plan.get(), &jeton);
      std::string metni;
      for (;;) {
        duckdb_arac::Parca parca(duckdb_fetch_chunk(*r.get()));
        if (!parca) break;
        if (duckdb_data_chunk_get_column_count(parca.get()) >= 2) {
          duckdb_vector v = duckdb_data_chunk_get_vector(parca.get(), 1);
          auto* d = static_cast<duckdb_string_t*>(duckdb_vector_get_data(v));
          std::uint64_t* gecerli = duckdb_vector_get_validity(v);
          for (idx_t i = 0; i < duckdb_data_chunk_get_size(parca.get()); ++i)
            if (!gecerli || duckdb_validity_row_is_valid(gecerli, i)) metni += dize(&d[i]);
        }
      }
      if (yasak_islev_var(metni)) throw SqlHatasi(K::sorgu, {}, std::string(YASAK));
    }
  }

  if (tur == DUCKDB_STATEMENT_TYPE_CREATE_FUNC || tur == DUCKDB_STATEMENT_TYPE_CREATE) {
    // The session's own statements call built-in functions by name (count(*) is count_star());
    // a user's function or macro of the same name would be called in their place. What a CREATE
    // makes is kept only when no function or macro of it bears a built-in function's name.
    yurut_metin(con, "BEGIN TRANSACTION");
    bool tamam = false;
    try {
      yurut(con, kullanici.get(), &jeton);
      tamam = !yerlesik_adli_islev_var(con);
    } catch (...) {
      duckdb_arac::yurut(con, "ROLLBACK");
      throw;
    }
    if (!tamam) {
      duckdb_arac::yurut(con, "ROLLBACK");
      throw SqlHatasi(K::sorgu, {}, std::string(YASAK));
    }
    if (auto h = duckdb_arac::yurut(con, "COMMIT")) throw hata(*h);
    return SqlSonucu{{}, 0, true};
  }
  if (tur != DUCKDB_STATEMENT_TYPE_SELECT) {
    yurut(con, kullanici.get(), &jeton);
    return SqlSonucu{{}, 0, true};
  }
  // The prepared query holds what its binding read (the CSV reader keeps its first buffers);
  // it is not run itself, so let it go before the result is built.
  kullanici.birak();

  iptal_edildiyse();
  {
    Hazir sakla;
    if (auto h = duckdb_arac::hazirla(con, saklama, sakla)) throw hata(*h);
    yurut(con, sakla.get(), &jeton);
  }
  // Stored: from here on a cancel no longer applies, the new result stands.
  auto sonuc = sonucu_oku(con);
  if (!sonuc) throw SqlHatasi(K::sorgu, {}, "CatalogException");
  return *sonuc;
}

std::optional<SqlSonucu> SqlOturumu::sonucu_oku(duckdb_connection con) {
  const std::string tablo = kimlik(SONUC);
  auto bicim = std::make_shared<SayfaBicimi>();
  SqlSonucu sonuc;
  std::string liste;
  {
    Hazir adlar;
    if (auto h = duckdb_arac::hazirla(con, "SELECT * FROM " + tablo + " LIMIT 0", adlar)) {
      if (h->tur == DUCKDB_ERROR_CATALOG) {
        std::lock_guard kilit(bicim_kilidi_);
        bicim_.reset();
        return std::nullopt;
      }
      throw hata(*h);
    }
    Sonuc r = yurut(con, adlar.get(), nullptr);
    const idx_t sutun = duckdb_column_count(r.get());
    for (idx_t i = 0; i < sutun; ++i) {
      const char* ad = duckdb_column_name(r.get(), i);
      sonuc.sutunlar.emplace_back(ad ? ad : "");
      if (kucuk(sonuc.sutunlar.back()) == "rowid") bicim->rowid = false;
      duckdb_arac::MantiksalTur lt(duckdb_column_logical_type(r.get(), i));
      const Okuma okuma = okuma_bicimi(duckdb_get_type_id(lt.get()));
      bicim->diger.push_back(okuma == Okuma::diger);
      if (i) liste += ", ";
      liste += okuma == Okuma::dogrudan ? kimlik(sonuc.sutunlar.back())
                                        : "CAST(" + kimlik(sonuc.sutunlar.back()) + " AS VARCHAR)";
    }
  }
  if (liste.empty()) liste = "*";
  bicim->rowid_ile = "SELECT " + liste + " FROM " + tablo + " WHERE rowid >= ? AND rowid < ? ORDER BY rowid";
  bicim->offset_ile = "SELECT " + liste + " FROM " + tablo + " LIMIT ? OFFSET ?";
  {
    Hazir say;
    if (auto h = duckdb_arac::hazirla(con, "SELECT count(*) FROM " + tablo, say)) throw hata(*h);
    sonuc.satir = yurut(con, say.get(), nullptr).tamsayi();
  }
  rowid_ = bicim->rowid;
  {
    std::lock_guard kilit(bicim_kilidi_);
    bicim_ = std::move(bicim);
  }
  return sonuc;
}

std::optional<SqlSonucu> SqlOturumu::sonucu_yenile() {
  const std::shared_ptr<Imlec> ana_baglanti = ana();
  if (!ana_baglanti) throw std::logic_error("SQL oturumu kapali");
  const platform::BellekKisiti kisit(bellek_payi_);
  return sonucu_oku(ana_baglanti->baglanti());
}

// ---------------------------------------------------------------------------------------------
// Pages, cursors, cancel, progress, closing.

std::vector<Satir> SqlOturumu::sayfa(std::int64_t bas, std::int64_t n, Imlec* imlec) {
  if (bas < 0 || n < 0) throw std::out_of_range("negatif satir ya da sayi");
  duckdb_connection con = imlec ? imlec->baglanti() : okuyucu_.baglanti();
  if (!con) throw std::logic_error("imlec kapali");
  std::shared_ptr<const SayfaBicimi> bicim;
  {
    std::lock_guard kilit(bicim_kilidi_);
    bicim = bicim_;
  }
  const std::string tablo = kimlik(SONUC);
  const bool rowid = bicim ? bicim->rowid : rowid_.load();
  std::string s = bicim ? (rowid ? bicim->rowid_ile : bicim->offset_ile)
                        : (rowid ? "SELECT * FROM " + tablo + " WHERE rowid >= ? AND rowid < ? ORDER BY rowid"
                                 : "SELECT * FROM " + tablo + " LIMIT ? OFFSET ?");
  Hazir h;
  if (auto e = duckdb_arac::hazirla(con, s, h)) throw std::runtime_error(e->mesaj);
  const std::int64_t son =
      n > std::numeric_limits<std::int64_t>::max() - bas ? std::numeric_limits<std::int64_t>::max() : bas + n;
  if (rowid) {
    duckdb_bind_int64(h.get(), 1, bas);
    duckdb_bind_int64(h.get(), 2, son);
  } else {
    duckdb_bind_int64(h.get(), 1, n);
    duckdb_bind_int64(h.get(), 2, bas);
  }
  Sonuc r;
  if (duckdb_execute_prepared(h.get(), r.yaz()) == DuckDBError) {
    const char* m = duckdb_result_error(r.get());
    throw std::runtime_error(m ? m : "DuckDB hatasi");
  }
  std::vector<Satir> satirlar;
  for (;;) {
    duckdb_arac::Parca parca(duckdb_fetch_chunk(*r.get()));
    if (!parca) break;
    satirlara_ekle(parca.get(), bicim ? bicim->diger : std::vector<bool>{}, satirlar);
  }
  return satirlar;
}

Imlec SqlOturumu::imlec() {
  std::lock_guard kilit(con_kilidi_);
  if (!db_) throw std::logic_error("SQL oturumu kapali");
  return Imlec(db_);
}

void SqlOturumu::iptal() {
  std::lock_guard kilit(con_kilidi_);
  if (jeton_) jeton_->kes();
}

double SqlOturumu::ilerleme() {
  std::lock_guard kilit(con_kilidi_);
  if (!ana_) return -1.0;
  const duckdb_query_progress_type p = duckdb_query_progress(ana_->baglanti());
  return p.percentage;
}

void SqlOturumu::kapat() {
  std::lock_guard kilit(con_kilidi_);
  okuyucu_.kapat();
  ana_.reset();
  db_.reset();
}

}  // namespace orvantis::sql
