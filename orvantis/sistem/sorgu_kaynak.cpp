// The table function through which DuckDB reads the open file's records: the index hands out
// ranges of records to DuckDB's threads, each decodes its own (any encoding) and splits them
// into fields exactly as the table shows them.
#include <algorithm>
#include <atomic>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "orvantis/cekirdek/dizin.h"
#include "orvantis/cekirdek/turler.h"
#include "orvantis/sistem/sorgu.h"

namespace orvantis::sorgu {

namespace {

// Records a thread takes from the shared counter at a time: a few index blocks, so that the
// index's lock is taken rarely and neighbouring records are decoded by one thread.
constexpr std::int64_t PARCA = 8192;

// What one of DuckDB's threads sets aside per column it carries through a sort or a top-n
// (a block for the column's texts and its share of the rows), with room to spare: with hundreds
// of text columns, a thread each of the processors would pass the memory limit on a file of a
// few rows.
constexpr std::int64_t SUTUN_PAYI = 384 * 1024;

// How a field column is given to DuckDB: as text, or typed under a tag (turlu_deger).
enum class Cikti : std::uint8_t { metin, sayi, tarih };

struct Kaynak {
  std::shared_ptr<const dizin::Dizin> d;
  std::int64_t n = 1;
  std::int64_t ilk_veri = 0;
  std::int64_t kayit = 0;
  std::vector<std::int64_t> bos;  // blank records that give no row, ascending
  Tarama tarama;                  // records handed out in the scan under way, when counted
  int is_sayisi = 1;
  std::int64_t bellek = 0;  // the database's memory limit in bytes; 0: unknown
  bool utf8_denetle = true;  // the indexing pass found some record not valid UTF-8
  // Column 0 is the row number dn, the fields follow as c0 .. c(n-1); otherwise the fields alone,
  // under `adlar`, each given as `cikti` and `etiketler` (type tags) say (both empty: text).
  bool dn = true;
  std::vector<std::string> adlar;
  std::vector<Cikti> cikti;
  std::vector<turler::Tur> etiketler;
};

constexpr std::size_t YOK = static_cast<std::size_t>(-1);  // no field: every row NULL

// One column a statement reads: the row number, or a field given as text or typed under a tag.
struct Sutun {
  bool dn = false;
  std::size_t alan = 0;
  Cikti cikti = Cikti::metin;
  turler::Tur etiket = turler::Tur::metin;
};

// What one statement's call binds: the function's columns in DuckDB's order. On KAYIT_ISLEVI the
// named argument `turler` ("i:tag,...") adds a typed column v<i> after the fields.
struct Baglam {
  std::vector<Sutun> sutunlar;
};

struct Genel {
  std::atomic<std::int64_t> sonraki{0};
  std::vector<Sutun> sutunlar;  // the columns asked for, in the order of the chunk
};

struct Yerel {
  dizin::KayitDilimi dilim;
  std::int64_t bas = 0;  // record number of dilim.kayitlar[0]
  std::size_t yer = 0;   // next record of the slice
  // The rows of the chunk being filled: their numbers and, when a text column is asked for,
  // the first `genislik` fields of each (row r's at r * genislik; empty: NULL). The views point
  // into the slice's blocks or, for a record that had to be decoded, into `cozulen`.
  std::vector<std::int64_t> dnler;
  std::vector<std::string_view> alanlar;
  std::vector<dizin::Satir> cozulen;  // reserved once: its strings never move while in use
};

template <class T>
void sil(void* p) {
  delete static_cast<T*>(p);
}

// DuckDB puts its own "Invalid Input Error: " before the message.
constexpr std::string_view DIZIN_HATASI = "index read failed: ";
constexpr std::string_view KAYNAK_DEGISTI = "kaynak_degisti";
constexpr std::string_view OKUNAMADI = "okunamadi";

// A slice shorter than asked for: the file shrank since it was indexed.
class KisaOkuma : public std::exception {};

// Ends the statement with the engine's code of the exception being handled.
void hata_ver(duckdb_function_info info) {
  std::string_view kod = OKUNAMADI;
  try {
    throw;
  } catch (const dizin::KaynakDegisti&) {
    kod = KAYNAK_DEGISTI;
  } catch (const KisaOkuma&) {
    kod = KAYNAK_DEGISTI;
  } catch (...) {
  }
  duckdb_function_set_error(info, (std::string(DIZIN_HATASI) + std::string(kod)).c_str());
}

Cikti ciktisi(turler::Tur etiket) {
  if (turler::sayi_turu_mu(etiket)) return Cikti::sayi;
  if (turler::tarih_turu_mu(etiket)) return Cikti::tarih;
  return Cikti::metin;
}

// The typed columns of "i:tag,..." over n fields: each field at most once, each tag a number or
// date tag; none when the text is anything else.
std::optional<std::vector<Sutun>> turleri_oku(std::string_view metin, std::int64_t n) {
  std::vector<Sutun> o;
  while (!metin.empty()) {
    const std::size_t son = std::min(metin.find(','), metin.size());
    const std::string_view parca = metin.substr(0, son);
    metin.remove_prefix(std::min(metin.size(), son + 1));
    const std::size_t iki = parca.find(':');
    if (iki == std::string_view::npos || iki == 0) return std::nullopt;
    std::size_t alan = 0;
    for (char c : parca.substr(0, iki)) {
      if (c < '0' || c > '9' || alan > static_cast<std::size_t>(n)) return std::nullopt;
      alan = alan * 10 + static_cast<std::size_t>(c - '0');
    }
    const turler::Tur etiket = turler::tur_oku(parca.substr(iki + 1));
    const Cikti c = ciktisi(etiket);
    if (alan >= static_cast<std::size_t>(n) || c == Cikti::metin) return std::nullopt;
    for (const Sutun& u : o)
      if (u.alan == alan) return std::nullopt;
    o.push_back({false, alan, c, etiket});
  }
  return o;
}

void bagla(duckdb_bind_info info) {
  const auto* k = static_cast<const Kaynak*>(duckdb_bind_get_extra_info(info));
  auto b = std::make_unique<Baglam>();
  if (k->dn) b->sutunlar.push_back({true, 0, Cikti::metin, turler::Tur::metin});
  for (std::int64_t i = 0; i < k->n; ++i) {
    const auto u = static_cast<std::size_t>(i);
    const Cikti c = u < k->cikti.size() ? k->cikti[u] : Cikti::metin;
    b->sutunlar.push_back({false, u, c, c == Cikti::metin ? turler::Tur::metin : k->etiketler[u]});
  }
  std::vector<Sutun> turlu;
  if (k->dn) {
    duckdb_value v = duckdb_bind_get_named_parameter(info, "turler");
    if (v) {
      std::optional<std::vector<Sutun>> okunan;
      if (char* m = duckdb_is_null_value(v) ? nullptr : duckdb_get_varchar(v)) {
        okunan = turleri_oku(m, k->n);
        duckdb_free(m);
      }
      duckdb_destroy_value(&v);
      if (!okunan) {
        duckdb_bind_set_error(info, "turler: i:tur,... bekleniyor");
        return;
      }
      turlu = std::move(*okunan);
    }
  }
  duckdb_arac::MantiksalTur tam(duckdb_create_logical_type(DUCKDB_TYPE_BIGINT));
  duckdb_arac::MantiksalTur metin_(duckdb_create_logical_type(DUCKDB_TYPE_VARCHAR));
  duckdb_arac::MantiksalTur ondalik(duckdb_create_logical_type(DUCKDB_TYPE_DOUBLE));
  duckdb_arac::MantiksalTur zaman(duckdb_create_logical_type(DUCKDB_TYPE_TIMESTAMP));
  auto tur = [&](Cikti c) { return c == Cikti::sayi ? ondalik.get() : c == Cikti::tarih ? zaman.get() : metin_.get(); };
  for (const Sutun& u : b->sutunlar) {
    if (u.dn)
      duckdb_bind_add_result_column(info, "dn", tam.get());
    else if (k->adlar.empty())
      duckdb_bind_add_result_column(info, ("c" + std::to_string(u.alan)).c_str(), tur(u.cikti));
    else
      duckdb_bind_add_result_column(info, k->adlar[u.alan].c_str(), tur(u.cikti));
  }
  for (Sutun& u : turlu) {
    duckdb_bind_add_result_column(info, ("v" + std::to_string(u.alan)).c_str(), tur(u.cikti));
    b->sutunlar.push_back(std::move(u));
  }
  const std::int64_t satir =
      std::max<std::int64_t>(0, k->kayit - k->ilk_veri - static_cast<std::int64_t>(k->bos.size()));
  duckdb_bind_set_cardinality(info, static_cast<idx_t>(satir), true);
  duckdb_bind_set_bind_data(info, b.release(), &sil<Baglam>);
}

void kur(duckdb_init_info info) {
  const auto* k = static_cast<const Kaynak*>(duckdb_init_get_extra_info(info));
  const auto* b = static_cast<const Baglam*>(duckdb_init_get_bind_data(info));
  // Every scan reads only the file indexed: tested as it starts, and by each thread once it has
  // read its last records (doldur), so that a change before or during the scan fails the
  // statement that reads it, and only such a statement.
  try {
    k->d->degismedi();
  } catch (const dizin::KaynakDegisti&) {
    duckdb_init_set_error(info, (std::string(DIZIN_HATASI) + std::string(KAYNAK_DEGISTI)).c_str());
    return;
  }
  auto g = std::make_unique<Genel>();
  g->sonraki.store(k->ilk_veri);
  if (k->tarama) k->tarama->store(0, std::memory_order_relaxed);
  const idx_t say = duckdb_init_get_column_count(info);
  for (idx_t i = 0; i < say; ++i) {
    const idx_t s = duckdb_init_get_column_index(info, i);
    // A column the function does not have (the row id DuckDB asks for when it needs none) is NULL.
    g->sutunlar.push_back(s < b->sutunlar.size() ? b->sutunlar[s] : Sutun{false, YOK, Cikti::metin, {}});
  }
  // More threads than ranges of records would find nothing to read, and every thread costs a
  // statement its buffers per column: as many as the records and the columns asked for allow.
  const std::int64_t araliklar = (k->kayit - k->ilk_veri + PARCA - 1) / PARCA;
  std::int64_t is = std::min<std::int64_t>(k->is_sayisi, araliklar);
  const auto sutun = static_cast<std::int64_t>(g->sutunlar.size());
  if (k->bellek > 0 && sutun > 0) is = std::min(is, k->bellek / (sutun * SUTUN_PAYI));
  duckdb_init_set_max_threads(info, static_cast<idx_t>(std::max<std::int64_t>(1, is)));
  duckdb_init_set_init_data(info, g.release(), &sil<Genel>);
}

void yerel_kur(duckdb_init_info info) { duckdb_init_set_init_data(info, new Yerel(), &sil<Yerel>); }

// Takes the next records of the thread's slice (refilled from the shared counter) into `y.satirlar`,
// decoded and split, with their row numbers in `y.dnler`: at most `kapasite` rows.
void doldur(const Kaynak& k, Genel& g, Yerel& y, idx_t kapasite, std::size_t genislik) {
  const std::string& kodlama = k.d->kodlama();
  const bool utf8 = kodlama == "utf-8";
  const char ayrac = k.d->ayrac();
  y.dnler.clear();
  y.alanlar.clear();
  y.cozulen.clear();
  if (y.cozulen.capacity() < kapasite) y.cozulen.reserve(kapasite);
  while (y.dnler.size() < kapasite) {
    if (y.yer == y.dilim.kayitlar.size()) {
      // The rows taken so far point into the slice: they go out before it is refilled.
      if (!y.dnler.empty()) break;
      y.dilim.temizle();
      y.yer = 0;
      const std::int64_t bas = g.sonraki.fetch_add(PARCA);
      if (bas >= k.kayit) {
        k.d->degismedi();  // after this thread's last read
        break;
      }
      const std::int64_t adet = std::min(PARCA, k.kayit - bas);
      if (k.d->kayitlar(bas, adet, y.dilim) != adet) throw KisaOkuma();
      if (k.tarama) k.tarama->fetch_add(adet, std::memory_order_relaxed);
      y.bas = bas;
      continue;
    }
    const std::int64_t no = y.bas + static_cast<std::int64_t>(y.yer);
    std::string_view ham = y.dilim.kayitlar[y.yer++];
    std::int64_t bos_once = 0;
    if (!k.bos.empty()) {
      const auto it = std::lower_bound(k.bos.begin(), k.bos.end(), no);
      if (it != k.bos.end() && *it == no) continue;
      bos_once = it - k.bos.begin();
    }
    y.dnler.push_back(no - k.ilk_veri + 1 - bos_once);
    if (genislik == 0) continue;
    const std::size_t ilk = y.alanlar.size();
    y.alanlar.resize(ilk + genislik);
    if (!ham.empty() && ham.back() == '\r') ham.remove_suffix(1);
    // A valid UTF-8 record without quotes or line-end bytes in the fields asked for splits at
    // the delimiters as it stands (exactly as dizin::alanlara_bol splits it); any other is
    // decoded and split by it. Validity is tested only when the indexing pass met an invalid
    // record somewhere.
    std::string_view* alanlar = y.alanlar.data() + ilk;
    if (utf8 && dizin::ilk_duz_alanlar(ham, ayrac, genislik, alanlar) && (!k.utf8_denetle || dizin::utf8_gecerli(ham)))
      continue;
    const dizin::Satir& satir =
        y.cozulen.emplace_back(dizin::alanlara_bol(dizin::metin(ham, kodlama), ayrac, genislik));
    for (std::size_t i = 0; i < genislik; ++i)
      alanlar[i] = i < satir.size() ? std::string_view(satir[i]) : std::string_view();
  }
}

void oku(duckdb_function_info info, duckdb_data_chunk cikti) {
  const auto* k = static_cast<const Kaynak*>(duckdb_function_get_extra_info(info));
  auto* g = static_cast<Genel*>(duckdb_function_get_init_data(info));
  auto* y = static_cast<Yerel*>(duckdb_function_get_local_init_data(info));
  const std::size_t sutun_sayisi = g->sutunlar.size();
  std::size_t genislik = 0;
  for (const Sutun& u : g->sutunlar)
    if (!u.dn && u.alan != YOK) genislik = std::max<std::size_t>(genislik, u.alan + 1);
  // Only the index's own failures are caught here; DuckDB's (out of memory while it stores a
  // string) pass on with their own type.
  try {
    doldur(*k, *g, *y, duckdb_vector_size(), genislik);
  } catch (...) {
    hata_ver(info);
    return;
  }
  const idx_t satir_sayisi = y->dnler.size();
  for (std::size_t j = 0; j < sutun_sayisi; ++j) {
    duckdb_vector v = duckdb_data_chunk_get_vector(cikti, j);
    const Sutun& u = g->sutunlar[j];
    if (u.dn) {
      std::copy(y->dnler.begin(), y->dnler.end(), static_cast<std::int64_t*>(duckdb_vector_get_data(v)));
      continue;
    }
    duckdb_vector_ensure_validity_writable(v);
    std::uint64_t* gecerli = duckdb_vector_get_validity(v);
    const std::size_t i = u.alan;
    for (idx_t r = 0; r < satir_sayisi; ++r) {
      // DuckDB's CSV reader gives an empty field, quoted or not, and a missing one as NULL.
      const std::string_view alan = i < genislik ? y->alanlar[r * genislik + i] : std::string_view();
      if (alan.empty()) {
        duckdb_validity_set_row_invalid(gecerli, r);
      } else if (u.cikti == Cikti::metin) {
        duckdb_vector_assign_string_element_len(v, r, alan.data(), alan.size());
      } else {
        const TurluHucre deger = turlu_deger(alan, u.etiket);
        if (const auto* x = std::get_if<double>(&deger)) {
          static_cast<double*>(duckdb_vector_get_data(v))[r] = *x;
        } else if (const auto* t = std::get_if<turler::Tarih>(&deger)) {
          duckdb_timestamp_struct z{};
          z.date.year = t->yil;
          z.date.month = static_cast<std::int8_t>(t->ay);
          z.date.day = static_cast<std::int8_t>(t->gun);
          z.time.hour = static_cast<std::int8_t>(t->saat);
          z.time.min = static_cast<std::int8_t>(t->dakika);
          z.time.sec = static_cast<std::int8_t>(t->saniye);
          static_cast<duckdb_timestamp*>(duckdb_vector_get_data(v))[r] = duckdb_to_timestamp(z);
        } else {
          duckdb_validity_set_row_invalid(gecerli, r);
        }
      }
    }
  }
  duckdb_data_chunk_set_size(cikti, satir_sayisi);
}

void kaydet(duckdb_connection con, std::string_view ad, std::unique_ptr<Kaynak> k,
            std::shared_ptr<const dizin::Dizin> d, bool baslik, int is_sayisi, Tarama tarama = nullptr) {
  k->tarama = std::move(tarama);
  k->ilk_veri = baslik ? 1 : 0;
  k->kayit = d->kayit().value_or(0);
  // DuckDB's reader skips blank records only when the file has more than one column; the view
  // keeps its row numbers.
  if (k->n > 1)
    for (std::int64_t b : d->bos_kayitlar())
      if (b >= k->ilk_veri) k->bos.push_back(b);
  k->utf8_denetle = d->utf8_gecersiz();
  k->d = std::move(d);
  k->is_sayisi = is_sayisi;
  k->bellek = bellek_siniri(con).value_or(0);

  duckdb_table_function f = duckdb_create_table_function();
  duckdb_table_function_set_name(f, std::string(ad).c_str());
  if (k->dn) {
    duckdb_arac::MantiksalTur metin_(duckdb_create_logical_type(DUCKDB_TYPE_VARCHAR));
    duckdb_table_function_add_named_parameter(f, "turler", metin_.get());
  }
  duckdb_table_function_set_extra_info(f, k.release(), &sil<Kaynak>);
  duckdb_table_function_set_bind(f, &bagla);
  duckdb_table_function_set_init(f, &kur);
  duckdb_table_function_set_local_init(f, &yerel_kur);
  duckdb_table_function_set_function(f, &oku);
  duckdb_table_function_supports_projection_pushdown(f, true);
  const duckdb_state durum = duckdb_register_table_function(con, f);
  duckdb_destroy_table_function(&f);
  if (durum == DuckDBError) throw std::runtime_error("duckdb kayit islevi kaydedilemedi");
}

}  // namespace

std::optional<std::string_view> dizin_hatasi(std::string_view mesaj) {
  const auto k = mesaj.find(DIZIN_HATASI);
  if (k == std::string_view::npos) return std::nullopt;
  const std::string_view kod = mesaj.substr(k + DIZIN_HATASI.size());
  for (std::string_view bilinen : {KAYNAK_DEGISTI, OKUNAMADI})
    if (kod.substr(0, bilinen.size()) == bilinen) return bilinen;
  return std::nullopt;
}

void kayit_islevi_kaydet(duckdb_connection con, std::shared_ptr<const dizin::Dizin> d, bool baslik,
                         std::int64_t sutun_sayisi, int is_sayisi, Tarama tarama) {
  auto k = std::make_unique<Kaynak>();
  k->n = std::max<std::int64_t>(1, sutun_sayisi);
  kaydet(con, KAYIT_ISLEVI, std::move(k), std::move(d), baslik, is_sayisi, std::move(tarama));
}

void adli_kayit_islevi_kaydet(duckdb_connection con, std::string_view ad, std::shared_ptr<const dizin::Dizin> d,
                              bool baslik, const std::vector<std::string>& adlar,
                              const std::vector<turler::Tur>& turler_, int is_sayisi) {
  if (adlar.empty()) throw std::invalid_argument("sutun adi yok");
  auto k = std::make_unique<Kaynak>();
  k->n = static_cast<std::int64_t>(adlar.size());
  k->dn = false;
  k->adlar = adlar;
  k->etiketler.assign(adlar.size(), turler::Tur::metin);
  k->cikti.assign(adlar.size(), Cikti::metin);
  for (std::size_t i = 0; i < adlar.size() && i < turler_.size(); ++i) {
    k->cikti[i] = ciktisi(turler_[i]);
    if (k->cikti[i] != Cikti::metin) k->etiketler[i] = turler_[i];
  }
  kaydet(con, ad, std::move(k), std::move(d), baslik, is_sayisi);
}

}  // namespace orvantis::sorgu
