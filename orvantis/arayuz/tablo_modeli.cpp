/*
 * Serves a document's records as a Qt table model, reading rows in batches from the document's
 * index and keeping them in caches bounded by count and bytes. With no view set (gorunum_ empty),
 * row r is record ilk_veri() + r, and the row count grows through dizini_izle as the index learns
 * more rows. With a view, rows map to records through pages from b_->sayfa, cached in sayfalar_.
 * alanlar is the only read path: it fills satirlar_ and then prunes it. data turns fields into
 * one-line display text, tooltips and right alignment for number columns.
 */
#include "orvantis/arayuz/tablo_modeli.h"

#include <algorithm>
#include <exception>

#include "orvantis/arayuz/belge.h"
#include "orvantis/arayuz/metinler.h"
#include "orvantis/cekirdek/turler.h"
#include "orvantis/cekirdek/utf8.h"
#include "orvantis/diller.h"
#include "orvantis/gunluk.h"

namespace orvantis::tablo_modeli {

using metinler::D;

namespace {

// Length in bytes of the character at `i` (an ill-formed byte counts as one character).
std::size_t karakter_boyu(std::string_view s, std::size_t i) {
  char32_t c;
  std::size_t uz;
  utf8::oku(s, i, c, uz);
  return uz;
}

// The byte length of the first `n` characters of `s`, or none when `s` has at most `n`.
std::optional<std::size_t> ilk_karakterler(std::string_view s, std::size_t n) {
  // "abcd" with n 2 gives 2; with n 4 it gives none, because nothing follows the fourth character.
  std::size_t i = 0;
  for (std::size_t k = 0; k < n; ++k) {
    if (i >= s.size()) return std::nullopt;
    i += karakter_boyu(s, i);
  }
  if (i >= s.size()) return std::nullopt;
  return i;
}

// True when `s` holds only white space (U+0009-000D, U+001C-0020, U+0085, U+00A0, U+1680,
// U+2000-200A, U+2028, U+2029, U+202F, U+205F, U+3000) or nothing.
bool bosluk_mu(std::string_view s) {
  // An unreadable UTF-8 sequence makes the text count as not blank.
  for (std::size_t i = 0; i < s.size();) {
    char32_t c;
    std::size_t uz;
    if (!utf8::oku(s, i, c, uz)) return false;
    const bool bosluk = (c >= 0x09 && c <= 0x0D) || (c >= 0x1C && c <= 0x20) || c == 0x85 || c == 0xA0 || c == 0x1680 ||
                        (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
                        c == 0x3000;
    if (!bosluk) return false;
    i += uz;
  }
  return true;
}

// Sums only the field bytes, which is what the cache budget counts.
std::size_t satir_bayti(const dizin::Satir& alanlar) {
  std::size_t n = 0;
  for (const std::string& a : alanlar) n += a.size();
  return n;
}

// The length is passed explicitly, so a view that is not NUL-terminated is read correctly and
// embedded NUL bytes are kept.
QString ui(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

}  // namespace

// Each CR, LF or CRLF becomes ISARET. Output stops at AZAMI_GOSTERIM characters and then KESIK is
// added, but a text of exactly that many characters gets no KESIK, since yaz fails only when one
// more character comes.
std::string tek_satir(std::string_view metin) {
  std::string o;
  std::size_t sayi = 0;  // characters written
  const auto yaz = [&](std::string_view parca) -> bool {
    if (sayi == AZAMI_GOSTERIM) return false;
    o.append(parca);
    ++sayi;
    return true;
  };
  std::size_t i = 0;
  while (i < metin.size()) {
    const char c = metin[i];
    if (c == '\r' || c == '\n') {
      // CRLF counts as a single line break.
      i += (c == '\r' && i + 1 < metin.size() && metin[i + 1] == '\n') ? 2 : 1;
      // The mark is three characters; a cut may fall inside it.
      for (std::size_t k = 0; k < ISARET.size(); k += karakter_boyu(ISARET, k)) {
        if (!yaz(ISARET.substr(k, karakter_boyu(ISARET, k)))) return o.append(KESIK);
      }
      continue;
    }
    const std::size_t uz = karakter_boyu(metin, i);
    if (!yaz(metin.substr(i, uz))) return o.append(KESIK);
    i += uz;
  }
  return o;
}

// Goes through UTF-8 so that both overloads cut at the same character.
QString tek_satir(const QString& metin) {
  const QByteArray b = metin.toUtf8();
  return ui(tek_satir(std::string_view(b.constData(), static_cast<std::size_t>(b.size()))));
}

// Starts out showing every row the index already knows; sag_hizali_ holds one flag per column
// type.
TabloModeli::TabloModeli(belge::Belge& belge, QObject* ebeveyn) : QAbstractTableModel(ebeveyn), b_(&belge) {
  gorunen_ = dosya_satiri();
  for (const turler::Tur tur : b_->sutun_turleri()) sag_hizali_.push_back(turler::sayi_turu_mu(tur));
}

// Rows the index knows, minus those before the first data record: 1001 known with ilk_veri 1 gives
// 1000. Never negative.
std::int64_t TabloModeli::dosya_satiri() const {
  return std::max<std::int64_t>(0, b_->dizin()->bilinen() - b_->ilk_veri());
}

qint64 TabloModeli::en_buyuk_satir_no() const { return dosya_satiri(); }

// Only grows, and only without a view. It is announced as an insert so that attached views keep
// their state.
void TabloModeli::dizini_izle() {
  if (gorunum_) return;
  const std::int64_t n = dosya_satiri();
  if (n <= gorunen_) return;
  beginInsertRows({}, static_cast<int>(gorunen_), static_cast<int>(n - 1));
  gorunen_ = n;
  endInsertRows();
}

// Both caches and the byte total are dropped together, so satir_bayti_ stays equal to the bytes of
// the cached rows.
void TabloModeli::onbellekleri_bosalt() {
  satirlar_.bosalt();
  sayfalar_.bosalt();
  satir_bayti_ = 0;
}

// Uses a reset because every row number now names a different record.
void TabloModeli::gorunum_kur(std::int64_t sayi) {
  beginResetModel();
  gorunum_ = sayi;
  gorunen_ = sayi;
  onbellekleri_bosalt();
  endResetModel();
}

void TabloModeli::gorunumu_kaldir() {
  beginResetModel();
  gorunum_.reset();
  gorunen_ = dosya_satiri();
  onbellekleri_bosalt();
  endResetModel();
}

// Row r is entry r % SAYFA of the page starting at r - r % SAYFA. Pages are evicted oldest first
// beyond AZAMI_SAYFA, and a row past the end of a short or failed page has no record.
std::optional<std::int64_t> TabloModeli::kayit_no(std::int64_t satir) {
  if (!gorunum_) return b_->ilk_veri() + satir;
  const std::int64_t bas = satir - satir % SAYFA;
  const std::vector<std::int64_t>* sayfa = sayfalar_.bul(bas);
  if (!sayfa) {
    std::vector<std::int64_t> okunan;
    try {
      okunan = b_->sayfa(bas, SAYFA);
    } catch (const std::exception& e) {
      // Cached empty like a page the query engine could not read: no retry until a reset.
      gunluk::get().warning("tablo okunamadi tur=%s", gunluk::tur_adi(e));
    }
    // Guards against a second order entry for the same page.
    if (!sayfalar_.harita.count(bas)) sayfalar_.sira.push_back(bas);
    sayfalar_.harita[bas] = std::move(okunan);
    while (sayfalar_.sira.size() > AZAMI_SAYFA) {
      sayfalar_.harita.erase(sayfalar_.sira.front());
      sayfalar_.sira.pop_front();
    }
    sayfa = sayfalar_.bul(bas);
  }
  const std::int64_t i = satir - bas;
  if (i < static_cast<std::int64_t>(sayfa->size())) return (*sayfa)[static_cast<std::size_t>(i)];
  return std::nullopt;
}

// Keeps satir_bayti_ equal to the field bytes of all cached rows by taking a replaced row's bytes
// off first.
void TabloModeli::satir_koy(std::int64_t satir, dizin::Satir alanlar) {
  const std::size_t bayt = satir_bayti(alanlar);
  auto it = satirlar_.harita.find(satir);
  if (it != satirlar_.harita.end()) {
    satir_bayti_ -= satir_bayti(it->second);
    it->second = std::move(alanlar);
  } else {
    satirlar_.harita.emplace(satir, std::move(alanlar));
    satirlar_.sira.push_back(satir);
  }
  satir_bayti_ += bayt;
}

void TabloModeli::satirlari_buda(std::int64_t korunan) {
  // Oldest first; the row being asked for stays even when it alone is over the byte budget.
  while (satirlar_.sira.size() > ONBELLEK || (satir_bayti_ > ONBELLEK_BAYT && satirlar_.sira.size() > 1)) {
    std::int64_t k = satirlar_.sira.front();
    satirlar_.sira.pop_front();
    // When the oldest row is the protected one, it goes back to the front and the next oldest row
    // is evicted instead.
    if (k == korunan) {
      const std::int64_t sonraki = satirlar_.sira.front();
      satirlar_.sira.pop_front();
      satirlar_.sira.push_front(korunan);
      k = sonraki;
    }
    auto it = satirlar_.harita.find(k);
    satir_bayti_ -= satir_bayti(it->second);
    satirlar_.harita.erase(it);
  }
}

// Without a view, reads the whole PARTI-aligned batch around the row and caches each row; with a
// view, reads one record through kayit_no. Failures are logged and cached as empty rows, so the
// same rows are not read again on every paint, and a KaynakDegisti error also emits
// kaynak_degisti.
const dizin::Satir& TabloModeli::alanlar(std::int64_t satir) {
  if (const dizin::Satir* v = satirlar_.bul(satir)) return *v;
  const dizin::Satir* sonuc = nullptr;
  if (!gorunum_) {
    const std::int64_t bas = satir - satir % PARTI;
    const std::int64_t ilk = b_->ilk_veri() + bas;
    // Rows the index says are readable; fewer back means the file shrank under it.
    const std::int64_t beklenen = std::clamp<std::int64_t>(dosya_satiri() - bas, 0, PARTI);
    std::vector<dizin::Satir> okunan;
    const char* hata = nullptr;
    try {
      okunan = b_->dizin()->satirlar(ilk, PARTI);
    } catch (const std::exception& e) {
      hata = gunluk::tur_adi(e);
      if (dynamic_cast<const dizin::KaynakDegisti*>(&e)) emit kaynak_degisti();
    }
    if (!hata && static_cast<std::int64_t>(okunan.size()) < beklenen) hata = "eksik_kayit";
    if (hata) gunluk::get().warning("tablo okunamadi tur=%s", hata);
    // On error the batch is padded with empty rows up to the expected count: with beklenen 40 and
    // 25 rows read, the batch has 40 rows, 15 of them empty.
    const std::int64_t adet = std::max<std::int64_t>(static_cast<std::int64_t>(okunan.size()), hata ? beklenen : 0);
    okunan.resize(static_cast<std::size_t>(adet));
    std::size_t parti_bayti = 0;
    for (const dizin::Satir& a : okunan) parti_bayti += satir_bayti(a);
    if (parti_bayti <= ONBELLEK_BAYT) {
      for (std::int64_t i = 0; i < adet; ++i) satir_koy(bas + i, std::move(okunan[static_cast<std::size_t>(i)]));
    } else {
      // A batch of huge records that the budget cannot hold: keep the asked row and those
      // after it (the rest of the screen) as far as the budget reaches, instead of keeping
      // the batch's last rows and reading the whole batch again for every row on screen.
      std::size_t tutulan = 0;
      for (std::int64_t j = 0; j < adet; ++j) {
        // Starts at the asked row and wraps around within the batch. The first row is kept even
        // when it alone is over budget.
        const std::int64_t i = (satir - bas + j) % adet;
        const std::size_t b = satir_bayti(okunan[static_cast<std::size_t>(i)]);
        if (j > 0 && tutulan + b > ONBELLEK_BAYT) break;
        tutulan += b;
        satir_koy(bas + i, std::move(okunan[static_cast<std::size_t>(i)]));
      }
    }
  } else {
    dizin::Satir alan;
    if (const std::optional<std::int64_t> k = kayit_no(satir)) {
      try {
        std::vector<dizin::Satir> okunan = b_->dizin()->satirlar(*k, 1);
        if (okunan.empty()) throw std::out_of_range("kayit yok");
        alan = std::move(okunan.front());
      } catch (const std::exception& e) {
        gunluk::get().warning("tablo okunamadi tur=%s", gunluk::tur_adi(e));
        if (dynamic_cast<const dizin::KaynakDegisti*>(&e)) emit kaynak_degisti();
      }
    }
    // Cached even when empty, so a failed record is not retried on every paint.
    satir_koy(satir, std::move(alan));
  }
  // Pruning spares the asked row, so the lookup below normally finds it.
  satirlari_buda(satir);
  sonuc = satirlar_.bul(satir);
  return sonuc ? *sonuc : bos_;
}

QString TabloModeli::hucre(std::int64_t satir, std::int64_t sutun) {
  const dizin::Satir& a = alanlar(satir);
  // A column past the record's fields gives an empty string.
  if (sutun < 0 || sutun >= static_cast<std::int64_t>(a.size())) return {};
  return ui(a[static_cast<std::size_t>(sutun)]);
}

int TabloModeli::rowCount(const QModelIndex& ebeveyn) const {
  return ebeveyn.isValid() ? 0 : static_cast<int>(gorunen_);
}

int TabloModeli::columnCount(const QModelIndex& ebeveyn) const {
  return ebeveyn.isValid() ? 0 : static_cast<int>(b_->sutun_sayisi());
}

QVariant TabloModeli::data(const QModelIndex& idx, int rol) const {
  if (!idx.isValid()) return {};
  auto* m = const_cast<TabloModeli*>(this);  // the caches fill on reads
  const auto alan = [&]() -> std::string_view {
    const dizin::Satir& a = m->alanlar(idx.row());
    const auto c = static_cast<std::size_t>(idx.column());
    return c < a.size() ? std::string_view(a[c]) : std::string_view();
  };
  switch (rol) {
    case Qt::DisplayRole:
      return ui(tek_satir(alan()));
    // A tooltip appears only for text longer than IPUCU_ESIGI characters or text with a line feed.
    // Past AZAMI_IPUCU characters it is cut and KESIK is added.
    case Qt::ToolTipRole: {
      const std::string_view s = alan();
      const std::optional<std::size_t> esik = ilk_karakterler(s, IPUCU_ESIGI);
      if (!esik && s.find('\n') == std::string_view::npos) return {};
      if (const std::optional<std::size_t> kes = ilk_karakterler(s, AZAMI_IPUCU)) {
        return ui(std::string(s.substr(0, *kes)).append(KESIK));
      }
      return ui(s);
    }
    case Qt::TextAlignmentRole: {
      const auto c = static_cast<std::size_t>(idx.column());
      if (c < sag_hizali_.size() && sag_hizali_[c]) return static_cast<int>(Qt::AlignRight | Qt::AlignVCenter);
      return {};
    }
    default:
      return {};
  }
}

QVariant TabloModeli::headerData(int bolum, Qt::Orientation yon, int rol) const {
  if (yon == Qt::Horizontal) {
    if (bolum < 0) return {};
    const auto i = static_cast<std::size_t>(bolum);
    if (rol == Qt::DisplayRole) {
      const auto& adlar = b_->basliklar();
      const std::string ad = i < adlar.size() ? adlar[i] : std::string();
      // A blank or whitespace-only name falls back to the tablo.sutun text with n = bolum + 1.
      if (!bosluk_mu(ad)) return ui(tek_satir(ad));
      return D("tablo.sutun", {{"n", bolum + 1}});
    }
    if (rol == Qt::ToolTipRole && i < b_->sutun_turleri().size()) {
      return D("tur." + std::string(turler::tur_metni(b_->sutun_turleri()[i])));
    }
    return {};
  }
  if (rol != Qt::DisplayRole) return {};
  // Row labels count records from the first data record, so under a view they show each row's
  // place in the file: record ilk_veri() + 41 is labeled 42.
  const std::optional<std::int64_t> k = const_cast<TabloModeli*>(this)->kayit_no(bolum);
  if (!k) return {};
  return static_cast<qlonglong>(*k - b_->ilk_veri() + 1);
}

}  // namespace orvantis::tablo_modeli
