#pragma once
// Column widths of the open document's table from the column names and the sample: the columns
// on screen at once, the rest in slices of DILIM_MS across turns of the event loop, so that a
// file of a hundred thousand columns opens without a long pause.
#include <QObject>
#include <QPointer>
#include <cstdint>
#include <optional>

class QTimer;

namespace orvantis::belge {
class Belge;
}
namespace orvantis::tablo_modeli {
class TabloModeli;
}
namespace orvantis::tablo_gorunumu {
class TabloGorunumu;
}

namespace orvantis::genislik_olcumu {

// Time measuring column widths may take in one turn of the event loop.
inline constexpr int DILIM_MS = 10;

class GenislikOlcumu : public QObject {
  Q_OBJECT

 public:
  GenislikOlcumu(tablo_gorunumu::TabloGorunumu* tablo, QObject* ebeveyn);

  // Starts measuring the document's columns: the first `ekran` pixels' worth now.
  void baslat(belge::Belge* belge, tablo_modeli::TabloModeli* model, int ekran);
  void durdur();

 private:
  // Measures the next columns for at least `ekran` pixels or DILIM_MS.
  void dilim(int ekran);

  tablo_gorunumu::TabloGorunumu* tablo_;
  QTimer* zamanlayici_;
  QPointer<belge::Belge> belge_;
  QPointer<tablo_modeli::TabloModeli> model_;
  int sonraki_ = 0;         // the first column not measured yet
  int sayi_genisligi_ = 0;  // a numeric column's room for the file's record count
};

}  // namespace orvantis::genislik_olcumu
