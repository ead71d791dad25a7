#pragma once
// The virtual table model of one open document. It reads only the rows the view asks for,
// through the document's record index, in file order (row r is record ilk_veri + r, the row
// count following the index while it grows) or in the order of a filtered or sorted view (row
// r is position r of the view, its record number read by pages through the document). Two
// first-in-first-out caches keep what was read: rows (at most ONBELLEK rows and
// ONBELLEK_BAYT bytes of field text) and view pages (at most AZAMI_SAYFA pages); a hit moves
// nothing, a replaced key keeps its place, an empty value is a hit, and both are emptied by
// each change of mode and only then. A read that fails is logged once and cached as empty
// rows, so an unreadable file shows empty cells instead of ending the program.
#include <QAbstractTableModel>
#include <QString>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "orvantis/arayuz/satir_basligi.h"
#include "orvantis/cekirdek/dizin.h"

namespace orvantis::belge {
class Belge;
}

namespace orvantis::tablo_modeli {

inline constexpr std::int64_t PARTI = 256;      // records per index read in file order
inline constexpr std::int64_t SAYFA = 1024;     // view positions per page
inline constexpr std::size_t ONBELLEK = 20000;  // most cached rows
inline constexpr std::size_t AZAMI_SAYFA = 64;  // most cached view pages
inline constexpr std::size_t AZAMI_GOSTERIM = 500;
inline constexpr std::size_t AZAMI_IPUCU = 2000;
// Cells longer than this (or holding a line feed) get a tooltip.
inline constexpr std::size_t IPUCU_ESIGI = 60;
// Most bytes of field text the row cache holds: 20,000 rows of 1 MB records would be 20 GB.
inline constexpr std::size_t ONBELLEK_BAYT = 64u << 20;
inline constexpr std::string_view ISARET = " \u23CE ";
inline constexpr std::string_view KESIK = "\u2026";

// The one-line form of a cell or column name: CR LF, then LF, then CR become ISARET; over
// AZAMI_GOSTERIM code points, the first AZAMI_GOSTERIM and KESIK. Walks at most
// AZAMI_GOSTERIM + 1 code points of the input, so a 60 MB field costs nothing.
std::string tek_satir(std::string_view metin);
QString tek_satir(const QString& metin);

class TabloModeli : public QAbstractTableModel, public satir_basligi::SatirNumarali {
  Q_OBJECT
 public:
  explicit TabloModeli(belge::Belge& belge, QObject* ebeveyn = nullptr);

  bool gorunum_var() const { return gorunum_.has_value(); }
  // The largest file row number the row header can show (file rows, also in a view).
  qint64 en_buyuk_satir_no() const override;
  // File order: exposes the rows the growing index has made readable, in one insertion.
  void dizini_izle();
  // View order with `sayi` rows; one reset, both caches emptied.
  void gorunum_kur(std::int64_t sayi);
  // File order again; one reset, both caches emptied.
  void gorunumu_kaldir();
  // The record shown in a table row; none for a row of a view without a record.
  std::optional<std::int64_t> kayit_no(std::int64_t satir);
  // The fields of a row (UTF-8), through the row cache; empty for a row without a record.
  const dizin::Satir& alanlar(std::int64_t satir);
  // The full text of a cell; empty when the row has no such field.
  QString hucre(std::int64_t satir, std::int64_t sutun);

  // Per-column right alignment (number columns), fixed at construction.
  const std::vector<bool>& sag_hizali() const { return sag_hizali_; }

  int rowCount(const QModelIndex& ebeveyn = {}) const override;
  int columnCount(const QModelIndex& ebeveyn = {}) const override;
  QVariant data(const QModelIndex& idx, int rol = Qt::DisplayRole) const override;
  QVariant headerData(int bolum, Qt::Orientation yon, int rol = Qt::DisplayRole) const override;

  // For tests and measurements: cached rows, their bytes of field text, cached pages.
  std::size_t onbellekteki_satir() const { return satirlar_.sira.size(); }
  std::size_t onbellekteki_bayt() const { return satir_bayti_; }
  std::size_t onbellekteki_sayfa() const { return sayfalar_.sira.size(); }

 signals:
  // A read of rows found the file no longer the one indexed (its rows are shown empty).
  void kaynak_degisti();

 private:
  // Insertion-ordered map: eviction from the oldest end, no reordering on hits.
  template <class V>
  struct Fifo {
    std::unordered_map<std::int64_t, V> harita;
    std::deque<std::int64_t> sira;
    const V* bul(std::int64_t k) const {
      auto it = harita.find(k);
      return it == harita.end() ? nullptr : &it->second;
    }
    void bosalt() {
      harita.clear();
      sira.clear();
    }
  };

  std::int64_t dosya_satiri() const;
  void satir_koy(std::int64_t satir, dizin::Satir alanlar);
  void satirlari_buda(std::int64_t korunan);
  void onbellekleri_bosalt();

  belge::Belge* b_;
  Fifo<dizin::Satir> satirlar_;
  Fifo<std::vector<std::int64_t>> sayfalar_;
  std::optional<std::int64_t> gorunum_;
  std::int64_t gorunen_;
  std::vector<bool> sag_hizali_;
  std::size_t satir_bayti_ = 0;
  dizin::Satir bos_;
};

}  // namespace orvantis::tablo_modeli
