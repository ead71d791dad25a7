#pragma once
// The search in the open document's table, as the search bar asks for it. The search runs on the
// document's search thread; this picks the record and column it starts from (the current cell,
// or an end of the file) and shows where it ended.
//
// A search answers in the order of the table it started in. A view set or removed while it ran
// changes that order (the model resets): its row would belong to the old order, so the same
// search runs again from its start in the order shown now.
#include <QObject>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <optional>

#include "orvantis/arayuz/arama_cubugu.h"
#include "orvantis/arayuz/belge.h"

namespace orvantis::tablo_modeli {
class TabloModeli;
}
namespace orvantis::tablo_gorunumu {
class TabloGorunumu;
}

namespace orvantis::tablo_aramasi {

class TabloAramasi : public QObject, public arama_cubugu::AramaDestegi {
  Q_OBJECT

 public:
  TabloAramasi(arama_cubugu::AramaCubugu* cubuk, tablo_gorunumu::TabloGorunumu* tablo, QObject* ebeveyn);

  // The document searched and its table's model; none while no document is open.
  void belge_kur(belge::Belge* belge, tablo_modeli::TabloModeli* model);

  void ara(const QString& ifade, bool duyarli, bool ileri, bool bastan) override;
  void iptal_et() override;

 signals:
  // A search's answer was handed to the bar.
  void yanitlandi();
  // A search failed because the file is no longer the one indexed; the sentence to show.
  void basarisiz(const QString& metin);

 private:
  void bitti(quint64 no, const std::optional<belge::Hucre>& sonuc);
  void baslat();
  // Counts the model's changes of order (each view set or removed is one reset).
  std::uint64_t gorunum_etiketi();

  struct Istek {
    QString ifade;
    bool duyarli = false;
    bool ileri = true;
    std::int64_t kayit = 0;
    std::int64_t sutun = 0;
    std::uint64_t gorunum = 0;
  };
  arama_cubugu::AramaCubugu* cubuk_;
  tablo_gorunumu::TabloGorunumu* tablo_;
  QPointer<belge::Belge> belge_;
  QPointer<tablo_modeli::TabloModeli> model_;
  std::optional<Istek> son_;
  std::uint64_t kusak_ = 0;
  QPointer<tablo_modeli::TabloModeli> izlenen_;
};

}  // namespace orvantis::tablo_aramasi
