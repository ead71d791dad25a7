// orvantis-bench pencere FILE: opens FILE in the real main window (offscreen, 1100 x 720) as a
// user does and measures: the open call to the first painted rows, the window's own part of
// that (from the end of the open to the first painted rows), the interface's longest pause
// during the index pass (the largest gap of a 5 ms timer), the pass itself, and closing the
// document 300 ms into a second pass. Settings and log go to a temporary data folder.
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "alt_komut.h"
#include "pencere_ortami.h"
#include "orvantis/arayuz/ana_pencere.h"
#include "orvantis/arayuz/tablo_gorunumu.h"
#include "orvantis/arayuz/tablo_modeli.h"

namespace orvantis::bench {
namespace {

// Tells when the table's cells were painted with rows in them.
class BoyaGozcusu : public QObject {
 public:
  bool boyandi = false;
  const QAbstractItemModel* model = nullptr;

 protected:
  bool eventFilter(QObject* nesne, QEvent* olay) override {
    if (olay->type() == QEvent::Paint && model && model->rowCount() > 0) boyandi = true;
    return QObject::eventFilter(nesne, olay);
  }
};

double ms(Saat::time_point bas) { return gecen(bas) * 1000.0; }

int pencere_komutu(const std::vector<std::string>& a) {
  if (a.size() != 1) throw std::invalid_argument("FILE");
  const PencereOrtami ortam("pencere");
  const QString yol = QString::fromStdString(a[0]);

  ana_pencere::AnaPencere p;
  p.resize(1100, 720);
  p.show();
  QApplication::processEvents();

  // The window's table, found by name as the window's parts are.
  auto* tablo = p.findChild<tablo_gorunumu::TabloGorunumu*>(QStringLiteral("tablo"));
  BoyaGozcusu gozcu;
  tablo->ic_tablo()->viewport()->installEventFilter(&gozcu);
  Saat::time_point acildi;
  QObject::connect(&p, &ana_pencere::AnaPencere::dosya_acildi, [&] { acildi = Saat::now(); });

  // The interface's heartbeat: the largest gap between two ticks of a 5 ms timer.
  double en_uzun = 0;
  auto son_tik = Saat::now();
  QTimer nabiz;
  nabiz.setInterval(5);
  QObject::connect(&nabiz, &QTimer::timeout, [&] {
    const auto simdi = Saat::now();
    const double bosluk = std::chrono::duration<double, std::milli>(simdi - son_tik).count();
    en_uzun = std::max(en_uzun, bosluk);
    son_tik = simdi;
  });

  nabiz.start();
  son_tik = Saat::now();
  const auto bas = Saat::now();
  if (!p.dosya_ac(yol)) return 1;
  const auto dizin_bas = Saat::now();
  gozcu.model = tablo->pencere_modeli();
  while (!gozcu.boyandi) QApplication::processEvents(QEventLoop::AllEvents, 5);
  const double acilis = ms(bas);
  const double ilk_ekran = std::chrono::duration<double, std::milli>(Saat::now() - acildi).count();
  while (p.is_durumu() == ana_pencere::IsDurumu::DIZIN) QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
  const double dizin_saniye = gecen(dizin_bas);
  nabiz.stop();
  const bool tamam = p.belge() && p.belge()->dizin_tamam();
  const std::int64_t kayit = p.belge() ? p.belge()->dizin()->bilinen() : 0;

  if (!p.dosya_ac(yol)) return 1;
  const auto bekle = Saat::now();
  while (ms(bekle) < 300) QApplication::processEvents(QEventLoop::AllEvents, 5);
  const auto kapat_bas = Saat::now();
  p.dosyayi_kapat();
  const double kapat = ms(kapat_bas);

  std::printf(
      "{\"komut\": \"pencere\", \"boyut\": %lld, \"kayit\": %lld, \"tamam\": %s, \"acilis_ms\": %s, \"ilk_ekran_ms\": "
      "%s, \"en_uzun_durus_ms\": %s, \"dizin_saniye\": %s, \"kapat_ms\": %s, \"tepe_bellek_mb\": %s}\n",
      static_cast<long long>(std::filesystem::file_size(a[0])), static_cast<long long>(kayit), tamam ? "true" : "false",
      ondalik(acilis, 1).c_str(), ondalik(ilk_ekran, 1).c_str(), ondalik(en_uzun, 1).c_str(),
      ondalik(dizin_saniye, 3).c_str(), ondalik(kapat, 1).c_str(), ondalik(tepe_bellek_mb(), 1).c_str());
  return 0;
}

}  // namespace

ALT_KOMUT("pencere", "FILE", pencere_komutu);

}  // namespace orvantis::bench
