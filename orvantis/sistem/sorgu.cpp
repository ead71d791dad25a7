#include "orvantis/sistem/sorgu.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstring>
#include <stdexcept>
#include <unordered_map>

#include "orvantis/cekirdek/dizin.h"
#include "orvantis/platform/platform.h"
#include "orvantis/sistem/duckdb_arac.h"

namespace orvantis::sorgu {

namespace {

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

// The name of a view's table, from its serial number.
std::string tablo_adi(std::int64_t no) { return "sonuc_" + std::to_string(no); }

// DuckDB's own out-of-memory error, which a statement may overcome another way; a full spill disk
// ("yer" too) stays full whatever runs.
bool bellek_yetmedi(const SorguHatasi& e) { return e.kod == SorguHatasi::Kod::yer && e.tur == "OutOfMemoryException"; }

// The sample a text sort's plan is chosen by: this many runs of consecutive records, spread
// evenly over the file.
constexpr std::int64_t ORNEK_KOSU = 32;
constexpr std::int64_t ORNEK_KOSU_KAYIT = 512;

// The statement that reads view positions ? .. ?-1 of a view's table as DuckDB row numbers.
std::string sayfa_sorgusu(const std::string& tablo) {
  return "SELECT CAST(dn AS BIGINT) FROM " + tablo + " WHERE rowid >= ? AND rowid < ? ORDER BY rowid";
}

// Runs a statement that reads, on a cursor; DuckDB errors become "diger" with their class.
duckdb_arac::Sonuc imlecte_calistir(duckdb_connection con, const std::string& sql,
                                    const std::vector<std::int64_t>& params) {
  duckdb_arac::Hazir ps;
  if (auto h = duckdb_arac::hazirla(con, sql, ps))
    throw SorguHatasi(SorguHatasi::Kod::diger, duckdb_arac::hata_turu(h->tur));
  for (std::size_t i = 0; i < params.size(); ++i) duckdb_bind_int64(ps.get(), i + 1, params[i]);
  duckdb_arac::Sonuc r;
  if (duckdb_execute_prepared(ps.get(), r.yaz()) == DuckDBError)
    throw SorguHatasi(SorguHatasi::Kod::diger, duckdb_arac::hata_turu(duckdb_result_error_type(r.get())));
  return r;
}

// Starts a statement that reads, on a cursor, as a stream of chunks (fetched with
// duckdb_fetch_chunk); DuckDB errors become "diger" with their class.
duckdb_arac::Sonuc imlecte_akit(duckdb_connection con, const std::string& sql) {
  duckdb_arac::Hazir ps;
  if (auto h = duckdb_arac::hazirla(con, sql, ps))
    throw SorguHatasi(SorguHatasi::Kod::diger, duckdb_arac::hata_turu(h->tur));
  duckdb_arac::Bekleyen bekleyen;
  if (duckdb_pending_prepared_streaming(ps.get(), bekleyen.yaz()) == DuckDBError) {
    const char* m = bekleyen ? duckdb_pending_error(bekleyen.get()) : nullptr;
    throw SorguHatasi(SorguHatasi::Kod::diger, duckdb_hata_turu(std::string_view(m ? m : "")));
  }
  duckdb_arac::Sonuc r;
  if (duckdb_execute_pending(bekleyen.get(), r.yaz()) == DuckDBError)
    throw SorguHatasi(SorguHatasi::Kod::diger, duckdb_hata_turu(duckdb_result_error_type(r.get())));
  return r;
}

// All BIGINT values of the first column of a result, in order.
std::vector<std::int64_t> tamsayilar(duckdb_arac::Sonuc& r) {
  std::vector<std::int64_t> o;
  for (;;) {
    duckdb_arac::Parca ch(duckdb_fetch_chunk(*r.get()));
    if (!ch) break;
    const idx_t boy = duckdb_data_chunk_get_size(ch.get());
    duckdb_vector v = duckdb_data_chunk_get_vector(ch.get(), 0);
    const auto* veri = static_cast<const std::int64_t*>(duckdb_vector_get_data(v));
    o.insert(o.end(), veri, veri + boy);
  }
  return o;
}

}  // namespace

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

std::optional<std::string> turlu_ifade(std::string_view sutun_ifadesi, turler::Tur tur) {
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
  switch (tur) {
    case turler::Tur::sayi_tr:
      butun = {R"([+-]?(?:[0-9]{1,3}(?:\.[0-9]{3})+|[0-9]+)(?:,[0-9]+)?)",
               "TRY_CAST(replace(replace(%s, '.', ''), ',', '.') AS DOUBLE)"};
      bicimler = {butun};
      break;
    case turler::Tur::sayi_en:
      butun = {R"([+-]?(?:[0-9]{1,3}(?:,[0-9]{3})+|[0-9]+)(?:\.[0-9]+)?)", "TRY_CAST(replace(%s, ',', '') AS DOUBLE)"};
      bicimler = {butun};
      break;
    case turler::Tur::tarih_tr: {
      // try_strptime with a list of formats costs several times one format, so a cell that fits
      // one form is read with that form's format alone.
      const std::string gun = R"([0-9]{1,2}\.[0-9]{1,2}\.)" + std::string(YIL);
      bicimler = {{gun, "try_strptime(%s, '%d.%m.%Y')"},
                  {gun + " [0-9]{1,2}:[0-9]{2}", "try_strptime(%s, '%d.%m.%Y %H:%M')"},
                  {gun + " [0-9]{1,2}:[0-9]{2}:[0-9]{2}", "try_strptime(%s, '%d.%m.%Y %H:%M:%S')"}};
      butun = {gun + "(?: [0-9]{1,2}:[0-9]{2}(?::[0-9]{2})?)?",
               "try_strptime(%s, ['%d.%m.%Y %H:%M:%S', '%d.%m.%Y %H:%M', '%d.%m.%Y'])"};
      break;
    }
    case turler::Tur::tarih_iso: {
      // turler::tarih drops a fraction of a second; so does the truncation.
      const std::string saat = R"((?:[01][0-9]|2[0-3]):[0-9]{2}(?::[0-9]{2}(?:\.[0-9]+)?)?)";
      butun = {std::string(YIL) + "-[0-9]{2}-[0-9]{2}(?:[ T]" + saat + ")?",
               "date_trunc('second', TRY_CAST(%s AS TIMESTAMP))"};
      bicimler = {butun};
      break;
    }
    case turler::Tur::metin:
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

TurluHucre turlu_deger(std::string_view hucre, turler::Tur tur) {
  // The expression's patterns take ASCII digits only, turler's any decimal digit.
  for (const char c : turler::kirp(hucre))
    if (static_cast<unsigned char>(c) >= 0x80) return std::monostate{};
  if (turler::sayi_turu_mu(tur)) {
    if (const auto x = turler::sayi(hucre, tur)) return *x;
  } else if (turler::tarih_turu_mu(tur)) {
    if (const auto t = turler::tarih(hucre, tur)) return *t;
  }
  return std::monostate{};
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

std::string duckdb_hata_turu(duckdb_error_type tur) { return duckdb_arac::hata_turu(tur); }

std::string duckdb_hata_turu(std::string_view mesaj) {
  return duckdb_arac::hata_turu(duckdb_arac::mesajdan_tur(mesaj));
}

std::string_view islem_metni(Islem islem) { return ISLEMLER[static_cast<std::size_t>(islem)]; }

std::optional<Islem> islem_oku(std::string_view metin) {
  for (std::size_t i = 0; i < ISLEMLER.size(); ++i)
    if (ISLEMLER[i] == metin) return static_cast<Islem>(i);
  return std::nullopt;
}

SorguHatasi hata_siniflandir(duckdb_error_type tur, std::string_view mesaj) {
  const std::string sinif = duckdb_hata_turu(tur);
  using K = SorguHatasi::Kod;
  if (tur == DUCKDB_ERROR_INTERRUPT) return SorguHatasi(K::iptal, sinif);
  if (const auto kod = dizin_hatasi(mesaj)) return SorguHatasi(K::okunamadi, std::string(*kod));
  const std::string m = duckdb_arac::kucuk_harf(mesaj);
  if (m.find("invalid unicode") != std::string::npos) return SorguHatasi(K::okunamadi, sinif);
  if (tur == DUCKDB_ERROR_OUT_OF_MEMORY || (tur == DUCKDB_ERROR_IO && m.find("space") != std::string::npos))
    return SorguHatasi(K::yer, sinif);
  if (m.find("csv error") != std::string::npos) return SorguHatasi(K::okunamadi, sinif);
  if (tur == DUCKDB_ERROR_INVALID_INPUT) return SorguHatasi(K::okunamadi, sinif);
  return SorguHatasi(K::diger, sinif);
}

std::optional<std::int64_t> bellek_siniri(duckdb_connection con) {
  duckdb_arac::Sonuc r;
  if (duckdb_query(con, "SELECT CAST(current_setting('memory_limit') AS VARCHAR)", r.yaz()) != DuckDBSuccess)
    return std::nullopt;
  char* m = duckdb_value_varchar(r.get(), 0, 0);
  const auto bayt = bellek_bayti(m ? m : "");
  duckdb_free(m);
  return bayt;
}

std::optional<std::int64_t> bellek_bayti(std::string_view metin) {
  std::size_t i = 0;
  auto bosluk = [&] {
    while (i < metin.size() && metin[i] == ' ') ++i;
  };
  bosluk();
  const std::size_t bas = i;
  while (i < metin.size() && (std::isdigit(static_cast<unsigned char>(metin[i])) || metin[i] == '.')) ++i;
  const std::string sayi(metin.substr(bas, i - bas));
  bosluk();
  const std::string birim = duckdb_arac::kucuk_harf(metin.substr(i));
  if (sayi.empty() || sayi.find('.') != sayi.rfind('.') || sayi == ".") return std::nullopt;
  struct Birim {
    std::string_view ad;
    double carpan;
  };
  static constexpr Birim BIRIMLER[] = {
      {"", 1},     {"b", 1},     {"byte", 1},     {"bytes", 1},       {"kb", 1e3},           {"mb", 1e6},
      {"gb", 1e9}, {"tb", 1e12}, {"kib", 1024.0}, {"mib", 1048576.0}, {"gib", 1073741824.0}, {"tib", 1099511627776.0}};
  for (const auto& b : BIRIMLER) {
    if (birim != b.ad) continue;
    double deger = 0;  // from_chars: the same decimal point under any locale
    if (std::from_chars(sayi.data(), sayi.data() + sayi.size(), deger).ptr != sayi.data() + sayi.size())
      return std::nullopt;
    const double bayt = deger * b.carpan;
    if (!(bayt >= 0) || bayt > 9e18) return std::nullopt;
    return static_cast<std::int64_t>(bayt);
  }
  return std::nullopt;
}

int is_sayisi_kurali(std::optional<int> is_sayisi) {
  if (is_sayisi && *is_sayisi != 0) return *is_sayisi;
  return std::max(1, platform::mantiksal_islemci() - 2);
}

// ---------------------------------------------------------------------------------------------
// The query object.

Sorgu::Sorgu(std::shared_ptr<const dizin::Dizin> dizin, bool baslik_var, std::int64_t sutun_sayisi,
             const std::filesystem::path& gecici_klasor, Secenekler secenekler)
    : d_(std::move(dizin)), okuyucu_tur_(secenekler.okuyucu), sozluk_(secenekler.sozluk) {
  const auto& kaynak_yol = secenekler.kaynak_yol;
  const auto kayit = d_->kayit();
  if (!kayit) throw std::invalid_argument("dizin bitmeden sorgu kurulmaz");
  if (okuyucu_tur_ == Okuyucu::csv && kopya_gerekli(*d_) && !kaynak_yol)
    throw std::invalid_argument("bu dosya icin UTF-8 sorgu kopyasi gerekli");
  yol_ = (kaynak_yol && !kaynak_yol->empty()) ? *kaynak_yol : d_->yol_yolu();
  baslik_ = baslik_var;
  n_ = std::max<std::int64_t>(1, sutun_sayisi);
  ilk_veri_ = baslik_var ? 1 : 0;
  kayit_ = *kayit;
  ayrac_ = std::string(1, d_->ayrac());
  cok_satirli_ = d_->cok_satirli();

  std::filesystem::create_directories(gecici_klasor);
  is_sayisi_ = is_sayisi_kurali(secenekler.is_sayisi);
  bellek_ = secenekler.bellek;
  const auto u8 = gecici_klasor.u8string();  // DuckDB takes UTF-8 paths on every system
  std::vector<duckdb_arac::Ayar> ayarlar =
      duckdb_arac::temel_ayarlar(is_sayisi_, bellek_, std::string(u8.begin(), u8.end()));
  // A sort leaves hundreds of MB freed but still held by DuckDB's allocator; a thread of its
  // own hands them back to the system, so that an export after a view does not carry them.
  ayarlar.emplace_back("allocator_background_threads", "true");
  ayarlar.emplace_back("allocator_bulk_deallocation_flush_threshold", "64MB");
  db_ = duckdb_arac::Veritabani::ac(ayarlar);
  ana_ = Imlec(db_);
  for (std::string_view s : {std::string_view("SET enable_progress_bar = true"),
                             std::string_view("SET enable_progress_bar_print = false"), TRK}) {
    if (auto h = duckdb_arac::yurut(ana_.baglanti(), std::string(s)))
      throw std::runtime_error("duckdb kurulamadi: " + h->mesaj);
  }
  if (okuyucu_tur_ == Okuyucu::dizin) {
    kayit_islevi_kaydet(ana_.baglanti(), d_, baslik_, n_, is_sayisi_, tarama_);
    dogrulandi_ = true;
  }
  okuyucu_ = std::make_unique<Imlec>(db_);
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

std::string Sorgu::kaynak(const std::vector<std::pair<std::int64_t, turler::Tur>>& turlu_sutunlar) const {
  if (okuyucu_tur_ != Okuyucu::dizin) return kaynak_metni(yol_, ayrac_, baslik_, cok_satirli_, n_);
  std::string turler_;
  for (const auto& [i, tur] : turlu_sutunlar)
    turler_ += (turler_.empty() ? "" : ",") + std::to_string(i) + ":" + std::string(turler::tur_metni(tur));
  if (turler_.empty()) return std::string(KAYIT_ISLEVI) + "()";
  return std::string(KAYIT_ISLEVI) + "(turler := '" + turler_ + "')";
}

std::optional<std::string> Sorgu::turlu_sutun(std::int64_t i, turler::Tur tur) const {
  auto tv = turlu(i, tur);
  if (tv && okuyucu_tur_ == Okuyucu::dizin) return "v" + std::to_string(i);
  return tv;
}

std::string Sorgu::ham(std::int64_t i) const {
  if (i < 0 || i >= n_) throw std::out_of_range("sutun disi");
  return "c" + std::to_string(i);
}

std::optional<std::string> Sorgu::turlu(std::int64_t i, turler::Tur tur) const { return turlu_ifade(ham(i), tur); }

void Sorgu::iptal_bak() {
  if (is_kesici_ && is_kesici_->istendi())
    throw SorguHatasi(SorguHatasi::Kod::iptal, "InterruptException");
}

void Sorgu::kaynak_bak() const {
  try {
    d_->degismedi();
  } catch (const dizin::KaynakDegisti& e) {
    throw SorguHatasi(SorguHatasi::Kod::okunamadi, e.what());  // the index's code
  }
}

// Marks one job of the worker: its interrupter, made from the caller's cancel, is the one
// iptal() cuts until the job ends; a job run inside another (dogrula inside gorunum) shares the
// outer one's.
struct Sorgu::IsKapsami {
  Sorgu& s;
  IsKapsami(Sorgu& s_, const iptal::Iptal& iptal) : s(s_) {
    if (s.is_derinligi_++ == 0) {
      std::lock_guard kilit(s.is_kilidi_);
      s.is_kesici_ = duckdb_arac::yeni_kesici(iptal);
      // A new job has scanned nothing yet, whatever the last one reached.
      s.tarama_->store(0, std::memory_order_relaxed);
    }
  }
  ~IsKapsami() {
    if (--s.is_derinligi_ == 0) {
      std::lock_guard kilit(s.is_kilidi_);
      s.is_kesici_.reset();
    }
  }
};

Sorgu::Sonuc Sorgu::calistir(const std::string& sql, const std::vector<Parametre>& params) {
  iptal_bak();
  duckdb_arac::Hazir ps;
  if (auto h = duckdb_arac::hazirla(ana_.baglanti(), sql, ps)) throw hata_siniflandir(h->tur, h->mesaj);
  for (std::size_t i = 0; i < params.size(); ++i) {
    const idx_t no = i + 1;
    if (const auto* s = std::get_if<std::string>(&params[i])) {
      duckdb_bind_varchar_length(ps.get(), no, s->data(), s->size());
    } else if (const auto* x = std::get_if<double>(&params[i])) {
      duckdb_bind_double(ps.get(), no, *x);
    } else {
      duckdb_bind_timestamp(ps.get(), no, zaman_damgasi(std::get<turler::Tarih>(params[i])));
    }
  }
  auto c = duckdb_arac::calistir(ana_.baglanti(), ps.get(), {is_kesici_.get(), std::nullopt});
  if (c.hata) throw hata_siniflandir(c.hata->tur, c.hata->mesaj);
  return std::move(c.sonuc);
}

Sorgu::Sonuc Sorgu::calistir_yer_yoksa_tek_is(const std::string& sql, const std::vector<Parametre>& params) {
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
  return !duckdb_arac::yurut(ana_.baglanti(), "SET threads = " + std::to_string(is_sayisi));
}

void Sorgu::dogrula() {
  IsKapsami is(*this, {});
  if (dogrulandi_) return;
  // An empty file has no header record to skip either.
  const std::int64_t beklenen = std::max<std::int64_t>(0, kayit_ - ilk_veri_ - static_cast<std::int64_t>(g_->size()));
  std::int64_t bulunan = 0;
  try {
    bulunan = calistir("SELECT count(*) FROM " + kaynak(), {}).tamsayi();
  } catch (const SorguHatasi& e) {
    // DuckDB also takes a lone CR for a line end, which the index does not: to its parallel
    // reader a quoted field holding one is a line end inside quotes, and it refuses the file
    // (no null padding then). Such a file is read by one thread, like one whose quoted fields
    // hold line feeds.
    if (cok_satirli_ || e.tur != "ParameterNotAllowedException") throw;
    cok_satirli_ = true;
    bulunan = calistir("SELECT count(*) FROM " + kaynak(), {}).tamsayi();
  }
  if (bulunan != beklenen) throw SorguHatasi(SorguHatasi::Kod::tutarsiz, "sayi");
  dogrulandi_ = true;
}

bool metin_olarak_karsilastirilir(const Kosul& k) {
  const bool degeri_okur =
      k.islem == Islem::esit || k.islem == Islem::esit_degil || k.islem == Islem::buyuk || k.islem == Islem::kucuk;
  const bool turlu = turler::sayi_turu_mu(k.tur) || turler::tarih_turu_mu(k.tur);
  return degeri_okur && turlu && std::holds_alternative<std::monostate>(Sorgu::deger(k.deger, k.tur));
}

Sorgu::TurluDeger Sorgu::deger(std::string_view deger, turler::Tur tur) {
  if (turler::sayi_turu_mu(tur)) {
    if (auto x = turler::sayi(deger, tur)) return *x;
  } else if (turler::tarih_turu_mu(tur)) {
    if (auto t = turler::tarih(deger, tur)) return *t;
  }
  return std::monostate{};
}

std::string Sorgu::kosul(std::int64_t sutun, Islem islem, std::string_view deger_, turler::Tur tur,
                         std::vector<Parametre>& params) const {
  const std::string t = "t" + std::to_string(sutun);
  const std::string v = "v" + std::to_string(sutun);
  TurluDeger tv = std::monostate{};
  auto parametre = [&] {
    if (const auto* x = std::get_if<double>(&tv)) {
      params.emplace_back(*x);
    } else {
      params.emplace_back(std::get<turler::Tarih>(tv));
    }
  };
  auto esit = [&] {
    if (turlu(sutun, tur)) tv = Sorgu::deger(deger_, tur);
    if (!std::holds_alternative<std::monostate>(tv)) {
      parametre();
      return v + " = ?";
    }
    params.emplace_back(std::string(turler::kirp(deger_)));
    return "trk(trim(coalesce(" + t + ", ''))) = trk(?)";
  };
  auto karsilastir = [&](std::string_view op) {
    if (turlu(sutun, tur)) tv = Sorgu::deger(deger_, tur);
    if (!std::holds_alternative<std::monostate>(tv)) {
      parametre();
      return v + " " + std::string(op) + " ?";
    }
    params.emplace_back(std::string(deger_));
    return t + " COLLATE tr " + std::string(op) + " ?";
  };
  const std::string icerir = "contains(trk(coalesce(" + t + ", '')), trk(?))";
  switch (islem) {
    case Islem::bos:
      return "(" + t + " IS NULL OR trim(" + t + ") = '')";
    case Islem::bos_degil:
      return "(" + t + " IS NOT NULL AND trim(" + t + ") <> '')";
    case Islem::icerir:
      params.emplace_back(std::string(deger_));
      return icerir;
    case Islem::icermez:
      params.emplace_back(std::string(deger_));
      return "NOT " + icerir;
    case Islem::esit:
      return esit();
    case Islem::esit_degil:
      return "NOT (" + esit() + ")";
    case Islem::buyuk:
      return karsilastir(">");
    case Islem::kucuk:
      return karsilastir("<");
  }
  throw std::invalid_argument("bilinmeyen islem");
}

std::string Sorgu::tablo_adi(std::optional<std::int64_t> gorunum) const {
  return sorgu::tablo_adi(gorunum ? *gorunum : gorunum_no_.load());
}

std::int64_t Sorgu::gorunum(const std::vector<Kosul>& kosullar, const std::optional<Siralama>& siralama,
                            Baglac baglac, const iptal::Iptal& iptal) {
  IsKapsami is(*this, iptal);
  return gorunum_yap(kosullar, siralama, baglac);
}

// A text column is sorted through a dictionary when a sample of its cells shows a closed set of
// values: few distinct ones, which recur across the file. Then the dictionary is small
// whatever the file's size, and the sort runs on small whole numbers instead of long keys. A
// column of mostly distinct values keeps the sort on the keys, which needs no memory per value.
bool Sorgu::sozlukle_siralanir(std::int64_t sutun) const {
  if (okuyucu_tur_ != Okuyucu::dizin) return false;  // the CSV reader numbers rows in read order
  if (sozluk_) return *sozluk_;
  const std::int64_t kapsam = kayit_ - ilk_veri_;
  if (kapsam <= 0) return false;
  // Each value with the number of runs it was seen in, and the last run that saw it: a value of
  // a closed set recurs across the file, while values that only repeat next to each other (an
  // order number on each of its lines) are each seen in one run.
  std::unordered_map<std::string, std::pair<std::int64_t, std::int64_t>> kosular;
  const std::int64_t kosu = std::clamp<std::int64_t>(kapsam / ORNEK_KOSU_KAYIT, 1, ORNEK_KOSU);
  try {
    for (std::int64_t i = 0; i < kosu; ++i) {
      const std::int64_t bas = ilk_veri_ + kapsam * i / kosu;
      const std::int64_t son = std::min(bas + ORNEK_KOSU_KAYIT, ilk_veri_ + kapsam * (i + 1) / kosu);
      for (const auto& satir : d_->satirlar(bas, son - bas)) {
        const auto k = static_cast<std::size_t>(sutun);
        if (k >= satir.size() || satir[k].empty()) continue;
        auto it = kosular.try_emplace(satir[k], 0, -1).first;
        if (it->second.second != i) it->second = {it->second.first + 1, i};
        if (kosular.size() > 4096) return false;
      }
    }
  } catch (const std::exception&) {
    return false;  // a file that cannot be read now fails the statement itself, as it always did
  }
  std::int64_t tek_kosuda = 0;
  for (const auto& [deger, n] : kosular) tek_kosuda += n.first == 1;
  return kosu > 1 && !kosular.empty() && tek_kosuda * 4 <= static_cast<std::int64_t>(kosular.size());
}

std::int64_t Sorgu::gorunum_yap(const std::vector<Kosul>& kosullar, const std::optional<Siralama>& siralama,
                                Baglac baglac) {
  kaynak_bak();
  dogrula();
  std::vector<Parametre> params;
  std::vector<std::int64_t> kullanilan;
  std::vector<std::pair<std::int64_t, turler::Tur>> turler_;
  auto tur_ata = [&](std::int64_t sutun, turler::Tur tur) {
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

  // The CSV reader gives no row number: numbering its rows serialises the whole statement.
  std::string secim = okuyucu_tur_ == Okuyucu::dizin ? "dn" : "row_number() OVER () AS dn";
  std::vector<std::pair<std::int64_t, turler::Tur>> turlu_sutunlar;
  for (std::int64_t s : kullanilan) {
    const turler::Tur tur = std::find_if(turler_.begin(), turler_.end(), [&](auto& p) { return p.first == s; })->second;
    secim += ", " + ham(s) + " AS t" + std::to_string(s);
    if (auto tv = turlu_sutun(s, tur)) {
      secim += ", " + *tv + " AS v" + std::to_string(s);
      turlu_sutunlar.emplace_back(s, tur);
    }
  }
  std::vector<std::string> terimler;
  for (const auto& k : kosullar) terimler.push_back("(" + kosul(k.sutun, k.islem, k.deger, k.tur, params) + ")");

  const std::int64_t yeni_no = gorunum_no_.load() + 1;
  std::string sira = "dn";
  std::string metin_sutunu, metin_anahtari;  // a text column sorted by its collation key, and the key's name
  std::string sozluk;                        // the dictionary's table, when the sort goes through one
  if (siralama) {
    const std::string yon = siralama->artan ? "ASC" : "DESC";
    std::string anahtar = "v" + std::to_string(siralama->sutun);
    if (!turlu(siralama->sutun, siralama->tur)) {
      // Text sorts by the tr collation's ICU sort key, the order of COLLATE tr: ORDER BY ...
      // COLLATE tr runs out of 256 MB on tens of millions of rows, while the key sorts and spills.
      // The key is a column of the inner select (computed in ORDER BY, it makes the sort carry
      // the text itself beside it), and its bytes rather than their hexadecimal text (the same
      // order at half the size): both ran out of memory on a long text column of a 1 GB file.
      // Through a dictionary, each distinct value gets the dense rank of its key once, and the
      // rows sort by that rank: equal keys have equal ranks and an empty cell none, so the order
      // is the key's, ties and NULLs included.
      anahtar = "a" + std::to_string(siralama->sutun);
      metin_anahtari = anahtar;
      metin_sutunu = ham(siralama->sutun);
      if (sozlukle_siralanir(siralama->sutun)) sozluk = "sozluk_" + std::to_string(yeni_no);
    }
    sira = anahtar + " " + yon + " NULLS LAST, dn";
  }
  std::string_view birlestir;
  switch (baglac) {
    case Baglac::ve:
      birlestir = " AND ";
      break;
    case Baglac::veya:
      birlestir = " OR ";
      break;
    default:  // a value cast from outside the enum
      throw std::invalid_argument("baglac");
  }
  std::string where;
  for (std::size_t i = 0; i < terimler.size(); ++i) {
    where += i ? birlestir : std::string_view(" WHERE ");
    where += terimler[i];
  }

  // The view's rows are written in an explicit order (the sort key, then the row number), and
  // DuckDB keeps that order on insert, so a row's position is its rowid. Numbering an ordered
  // subquery with an empty window would rest on an order DuckDB does not promise, and a
  // window with ORDER BY runs out of 256 MB on tens of millions of rows where ORDER BY spills.
  const std::string tablo = sorgu::tablo_adi(yeni_no);
  // Row numbers below 2^32 are stored in four bytes: the table takes half the memory while the
  // sort that fills it runs, and while an export reads it back. Readers widen them again.
  const std::string dn = kayit_ < (std::int64_t{1} << 32) ? "CAST(dn AS UINTEGER) AS dn" : "dn";
  const auto gorunum_sql = [&](bool sozluklu) {
    std::string sutunlar = secim, birlesim;
    if (!metin_sutunu.empty() && sozluklu) {
      sutunlar += ", " + sozluk + ".r AS " + metin_anahtari;
      birlesim = " LEFT JOIN " + sozluk + " ON " + metin_sutunu + " = " + sozluk + ".t";
    } else if (!metin_sutunu.empty()) {
      sutunlar += ", unhex(icu_sort_key(" + metin_sutunu + ", 'tr')) AS " + metin_anahtari;
    }
    return "CREATE OR REPLACE TABLE " + tablo + " AS SELECT " + dn + " FROM (SELECT " + sutunlar + " FROM " +
           kaynak(turlu_sutunlar) + birlesim + ")" + where + " ORDER BY " + sira;
  };
  if (sozluk.empty()) {
    calistir_yer_yoksa_tek_is(gorunum_sql(false), params);
  } else {
    // The dictionary lives only while the view is made, on this connection alone. Should the
    // sample have misjudged the column and the dictionary not fit in memory, the keys sort.
    const auto sozlugu_sil = [&] { duckdb_arac::yurut(ana_.baglanti(), "DROP TABLE IF EXISTS " + sozluk); };
    bool sigmadi = false;
    try {
      calistir_yer_yoksa_tek_is("CREATE OR REPLACE TEMP TABLE " + sozluk + " AS SELECT t, dense_rank() OVER " +
                                    "(ORDER BY unhex(icu_sort_key(t, 'tr'))) AS r FROM (SELECT DISTINCT " +
                                    metin_sutunu + " AS t FROM " + kaynak({}) + " WHERE " + metin_sutunu +
                                    " IS NOT NULL)",
                                {});
      calistir_yer_yoksa_tek_is(gorunum_sql(true), params);
    } catch (const SorguHatasi& e) {
      sozlugu_sil();
      if (!bellek_yetmedi(e)) throw;
      sigmadi = true;
    } catch (...) {
      sozlugu_sil();
      throw;
    }
    if (sigmadi) {
      calistir_yer_yoksa_tek_is(gorunum_sql(false), params);
    } else {
      sozlugu_sil();
    }
  }
  std::int64_t sayi = 0;
  try {
    sayi = calistir("SELECT count(*) FROM " + tablo, {}).tamsayi();
    // Rows read from a file that changed meanwhile are no view of the file indexed.
    kaynak_bak();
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
    duckdb_arac::yurut(ana_.baglanti(), "DROP TABLE IF EXISTS " + sorgu::tablo_adi(eski));
  }
  return sayi;
}

std::vector<std::int64_t> Sorgu::sayfa(std::int64_t bas, std::int64_t n, Imlec* imlec,
                                       std::optional<std::int64_t> gorunum) const {
  if (n <= 0) return {};
  Imlec& im = imlec ? *imlec : *okuyucu_;
  if (!im.acik()) throw SorguHatasi(SorguHatasi::Kod::diger, "ConnectionException");
  if (!gorunum && gorunum_no_.load() == 0) throw SorguHatasi(SorguHatasi::Kod::diger, "CatalogException");
  auto r = imlecte_calistir(im.baglanti(), sayfa_sorgusu(tablo_adi(gorunum)), {bas, bas + n});
  std::vector<std::int64_t> dnler = tamsayilar(r);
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
  if (!imlec.acik()) throw SorguHatasi(SorguHatasi::Kod::diger, "ConnectionException");
  if (!gorunum && gorunum_no_.load() == 0) throw SorguHatasi(SorguHatasi::Kod::diger, "CatalogException");
  auto r = imlecte_calistir(imlec.baglanti(), "SELECT rowid FROM " + tablo_adi(gorunum) + " WHERE dn = ?", {*dn});
  std::vector<std::int64_t> k = tamsayilar(r);
  if (k.empty()) return std::nullopt;
  return k.front();
}

bool Sorgu::kayitlari_gez(Imlec& imlec, std::optional<std::int64_t> gorunum,
                          const std::function<bool(const std::vector<std::int64_t>&)>& al) const {
  if (!imlec.acik()) throw SorguHatasi(SorguHatasi::Kod::diger, "ConnectionException");
  if (!gorunum && gorunum_no_.load() == 0) throw SorguHatasi(SorguHatasi::Kod::diger, "CatalogException");
  auto r = imlecte_akit(imlec.baglanti(), "SELECT CAST(dn AS BIGINT) FROM " + tablo_adi(gorunum));
  std::vector<std::int64_t> kayitlar;
  for (;;) {
    duckdb_arac::Parca ch(duckdb_fetch_chunk(*r.get()));
    if (!ch) {
      if (duckdb_result_error(r.get()))
        throw SorguHatasi(SorguHatasi::Kod::diger, duckdb_hata_turu(duckdb_result_error_type(r.get())));
      return true;
    }
    const idx_t boy = duckdb_data_chunk_get_size(ch.get());
    const auto* dn = static_cast<const std::int64_t*>(duckdb_vector_get_data(duckdb_data_chunk_get_vector(ch.get(), 0)));
    kayitlar.resize(boy);
    for (idx_t i = 0; i < boy; ++i) kayitlar[i] = kayit_no(dn[i], *g_, ilk_veri_);
    if (!al(kayitlar)) return false;
  }
}

std::string istatistik_secimi(const std::string& ham, const std::optional<std::string>& turlu, bool sayi) {
  const std::string dolu = "nullif(trim(" + ham + "), '')";
  std::string secim = "count(*), count(*) FILTER (WHERE " + dolu + " IS NULL), count(DISTINCT " + dolu + ")";
  if (turlu) {
    secim += ", min(" + *turlu + "), max(" + *turlu + ")";
  } else {
    secim += ", min(" + dolu + " COLLATE tr), max(" + dolu + " COLLATE tr)";
  }
  // The compensated sum and mean: a plain running sum of doubles loses the last shown digit over
  // millions of rows, and by how much depends on how the rows were shared among threads, so the
  // same column could show a different total on each run.
  if (sayi && turlu) secim += ", fsum(" + *turlu + "), favg(" + *turlu + "), count(" + *turlu + ")";
  return secim;
}

Istatistik Sorgu::istatistik(std::int64_t sutun, turler::Tur tur, const iptal::Iptal& iptal) {
  IsKapsami is(*this, iptal);
  return istatistik_yap(sutun, tur);
}

Istatistik Sorgu::istatistik_yap(std::int64_t sutun, turler::Tur tur) {
  kaynak_bak();
  dogrula();
  const auto tv = turlu_sutun(sutun, tur);
  const bool sayi_mi = turler::sayi_turu_mu(tur) && tv.has_value();
  const std::string secim = istatistik_secimi(ham(sutun), tv, sayi_mi);
  std::vector<std::pair<std::int64_t, turler::Tur>> turlu_sutunlar;
  if (tv) turlu_sutunlar.emplace_back(sutun, tur);
  Sonuc s = calistir_yer_yoksa_tek_is("SELECT " + secim + " FROM " + kaynak(turlu_sutunlar), {});
  kaynak_bak();
  auto tam = [&](idx_t c) { return static_cast<std::int64_t>(duckdb_value_int64(s.get(), c, 0)); };
  auto deger_al = [&](idx_t c) -> Deger {
    if (duckdb_value_is_null(s.get(), c, 0)) return std::monostate{};
    switch (duckdb_column_type(s.get(), c)) {
      case DUCKDB_TYPE_DOUBLE:
        return duckdb_value_double(s.get(), c, 0);
      case DUCKDB_TYPE_TIMESTAMP:
        return tarih_cevir(duckdb_value_timestamp(s.get(), c, 0));
      default: {
        char* m = duckdb_value_varchar(s.get(), c, 0);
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
  std::lock_guard kilit(is_kilidi_);
  if (is_kesici_) is_kesici_->kes();
}

double Sorgu::ilerleme() const {
  if (!ana_.acik()) return -1.0;
  return duckdb_query_progress(ana_.baglanti()).percentage;
}

double Sorgu::tarama_ilerlemesi() const {
  if (okuyucu_tur_ != Okuyucu::dizin) return -1.0;
  const std::int64_t toplam = d_->kayit().value_or(0) - ilk_veri_;
  if (toplam <= 0) return 100.0;
  const std::int64_t sunulan = std::min(tarama_->load(std::memory_order_relaxed), toplam);
  return 100.0 * static_cast<double>(sunulan) / static_cast<double>(toplam);
}

void Sorgu::kapat() {
  if (okuyucu_) okuyucu_->kapat();
  ana_.kapat();
}

// ---------------------------------------------------------------------------------------------
// Pages of one view for another thread.

// The streaming scan of a view table: rowid and dn of every row, in chunks.
struct SayfaImleci::Akis {
  duckdb_arac::Sonuc r;
  duckdb_arac::Parca parca;
  idx_t boy = 0;  // rows in `parca`
  idx_t yer = 0;  // next row of `parca`
  const std::int64_t* rowid = nullptr;
  const std::int64_t* dn = nullptr;
};

// The lowered memory limit while page cursors of one query object read: the first cursor lowers
// it, and the last one to close sets the query object's limit again, through a connection of its
// own (whichever cursor that is, its connection is going).
struct SayfaImleci::BellekSiniri {
  Imlec imlec;
  std::string bellek;
  ~BellekSiniri() { duckdb_arac::yurut(imlec.baglanti(), "SET memory_limit = " + metin(bellek)); }
};

SayfaImleci::SayfaImleci(const Sorgu& s, std::int64_t sayfa_boyu, std::int64_t bas, std::optional<std::int64_t> son)
    : imlec_(s.imlec()),
      g_(s.g_),
      ilk_veri_(s.ilk_veri_),
      boy_(std::max<std::int64_t>(1, sayfa_boyu)),
      bas_(std::max<std::int64_t>(0, bas)) {
  const std::int64_t no = s.gorunum_no_.load();
  if (no == 0) throw SorguHatasi(SorguHatasi::Kod::diger, "CatalogException");
  tablo_ = tablo_adi(no);
  try {
    toplam_ = imlecte_calistir(imlec_->baglanti(), "SELECT count(*) FROM " + tablo_, {}).tamsayi();
    son_ = std::min(toplam_, son.value_or(toplam_));
  } catch (...) {
    imlec_->kapat();
    throw;
  }
  // A limit DuckDB refuses (pinned pages that cannot go now) is only a cost: the pages are read
  // all the same.
  std::lock_guard<std::mutex> k(s.bellek_kilidi_);
  bellek_siniri_ = s.bellek_siniri_.lock();
  const auto bayt = bellek_bayti(s.bellek_);
  if (!bellek_siniri_ && bayt && *bayt > OKUMA_BELLEGI) {
    auto sinir = std::make_shared<BellekSiniri>();
    sinir->imlec = std::move(*s.imlec());
    sinir->bellek = s.bellek_;
    if (!duckdb_arac::yurut(sinir->imlec.baglanti(),
                            "SET memory_limit = '" + std::to_string(OKUMA_BELLEGI >> 20) + "MiB'")) {
      bellek_siniri_ = std::move(sinir);
      s.bellek_siniri_ = bellek_siniri_;
    }
  }
}

SayfaImleci::~SayfaImleci() { kapat(); }

void SayfaImleci::kapat() {
  akis_.reset();  // the scan goes before its connection
  bellek_siniri_.reset();
  if (imlec_) imlec_->kapat();
}

// Positions bas .. bas+n-1 by a query of their own (the way Sorgu::sayfa reads), as DuckDB row
// numbers.
std::vector<std::int64_t> SayfaImleci::sayfa_oku(std::int64_t bas, std::int64_t n) {
  auto r = imlecte_calistir(imlec_->baglanti(), sayfa_sorgusu(tablo_), {bas, bas + n});
  return tamsayilar(r);
}

std::optional<std::vector<std::int64_t>> SayfaImleci::sonraki() {
  if (bas_ >= son_ || !imlec_->acik()) {
    kapat();
    return std::nullopt;
  }
  std::vector<std::int64_t> o;
  try {
    const std::int64_t son = std::min(bas_ + boy_, son_);
    o.reserve(static_cast<std::size_t>(son - bas_));
    if (!akis_bitti_ && !akis_) {
      // One scan instead of one query per page: a query per page reads the table again each
      // time, which over a view of millions of rows costs far more than the export itself.
      auto a = std::make_unique<Akis>();
      // Row numbers are the view positions: a scan filtered on them reads only the row groups
      // of the positions covered.
      std::string sql = "SELECT rowid, CAST(dn AS BIGINT) FROM " + tablo_;
      if (bas_ > 0 || son_ < toplam_)
        sql += " WHERE rowid >= " + std::to_string(bas_) + " AND rowid < " + std::to_string(son_);
      a->r = imlecte_akit(imlec_->baglanti(), sql);
      akis_ = std::move(a);
    }
    while (akis_ && bas_ + static_cast<std::int64_t>(o.size()) < son) {
      Akis& a = *akis_;
      if (a.yer == a.boy) {
        a.parca = duckdb_arac::Parca(duckdb_fetch_chunk(*a.r.get()));
        if (!a.parca) {
          if (duckdb_result_error(a.r.get()))
            throw SorguHatasi(SorguHatasi::Kod::diger, duckdb_hata_turu(duckdb_result_error_type(a.r.get())));
          akis_.reset();  // ended before the count: the rest by position
          akis_bitti_ = true;
          break;
        }
        a.boy = duckdb_data_chunk_get_size(a.parca.get());
        a.yer = 0;
        a.rowid =
            static_cast<const std::int64_t*>(duckdb_vector_get_data(duckdb_data_chunk_get_vector(a.parca.get(), 0)));
        a.dn = static_cast<const std::int64_t*>(duckdb_vector_get_data(duckdb_data_chunk_get_vector(a.parca.get(), 1)));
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
  if (bas_ >= son_) kapat();
  return o;
}

}  // namespace orvantis::sorgu
