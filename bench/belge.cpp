// orvantis-bench belge FILE [--ilk]
// The open document as the main window drives it, on an event loop of its own: opens FILE,
// starts the index pass and decodes records 0 to 99 at the first progress signal; during the
// pass a precise 20 ms timer decodes the 100 records at the known end per tick, as a table
// following the pass does; once the pass is complete it queues a sort by the second column and
// closes the document 300 ms later; then it opens the file again and closes it 100 ms into the
// pass. Prints one JSON line: "kayit", "kurulum_ms" (construction), "ilk_satir_ms" (construction
// to the first rows in hand), "dizin_saniye", "nabiz_p99_ms" and "nabiz_maks_ms" (lateness of
// the ticks), "bellek_mb" (resident growth from open to the end of the pass), "kapat_is_ms"
// (close during the sort), "kapat_dizin_ms" (close during the pass), "kapat_sonrasi_sinyal"
// (signals emitted after a close returned, counted where they are emitted) and "tepe_bellek_mb".
// --ilk: only the open, the first rows and the close during the pass.
#include "orvantis/arayuz/belge.h"

#include <QCoreApplication>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "alt_komut.h"

namespace orvantis::bench {
namespace {

using belge::Belge;

double rss_mb() {
  double mb = -1;
#ifdef __linux__
  if (std::FILE* f = std::fopen("/proc/self/status", "r")) {
    char satir[256];
    while (std::fgets(satir, sizeof satir, f)) {
      if (std::strncmp(satir, "VmRSS:", 6) == 0) {
        const char* p = satir + 6;
        while (*p == ' ' || *p == '\t') ++p;
        long long kb = 0;
        std::from_chars(p, satir + std::strlen(satir), kb);
        mb = static_cast<double>(kb) / 1024.0;
      }
    }
    std::fclose(f);
  }
#endif
  return mb;
}

double ms(Saat::time_point bas) { return gecen(bas) * 1000.0; }

// Counts the signals a document emits once its close has returned (direct connections run on
// the emitting thread, so late threads are counted as they emit).
struct GecSayaci {
  std::atomic<bool> kapandi{false};
  std::atomic<int> sayi{0};
  void bagla(Belge& b) {
    auto say = [this] {
      if (kapandi.load()) sayi.fetch_add(1);
    };
    QObject::connect(&b, &Belge::dizin_ilerledi, &b, say, Qt::DirectConnection);
    QObject::connect(&b, &Belge::dizin_bitti, &b, say, Qt::DirectConnection);
    QObject::connect(&b, &Belge::is_bitti, &b, say, Qt::DirectConnection);
    QObject::connect(&b, &Belge::is_hatasi, &b, say, Qt::DirectConnection);
    QObject::connect(&b, &Belge::arama_bitti, &b, say, Qt::DirectConnection);
  }
};

double yuzdelik(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const auto i = static_cast<std::size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
  return v[std::min(i, v.size() - 1)];
}

int belge_komutu(const std::vector<std::string>& a) {
  if (a.empty() || a.size() > 2 || (a.size() == 2 && a[1] != "--ilk"))
    throw std::invalid_argument("kullanim: belge FILE [--ilk]");
  const bool ilk = a.size() == 2;
  int argc = 1;
  char ad[] = "orvantis-bench";
  char* argv[] = {ad, nullptr};
  QCoreApplication app(argc, argv);
  const auto yol = disari::yol_yap(a[0]);

  GecSayaci gec1, gec2;
  double kurulum_ms = 0, ilk_satir_ms = -1, dizin_saniye = -1, bellek_mb = -1, kapat_is_ms = -1, kapat_dizin_ms = -1;
  std::int64_t kayit = -1;
  std::vector<double> gecikmeler;

  // Second document: opened once the first is closed, closed 100 ms into its pass.
  std::unique_ptr<Belge> ikinci;
  auto ikinciyi_ac = [&] {
    ikinci = std::make_unique<Belge>(yol, QString("b"));
    gec2.bagla(*ikinci);
    ikinci->dizini_baslat();
    QTimer::singleShot(100, &app, [&] {
      const auto t = Saat::now();
      ikinci->kapat();
      kapat_dizin_ms = ms(t);
      gec2.kapandi = true;
      QTimer::singleShot(500, &app, [&] { app.quit(); });
    });
  };

  const auto t0 = Saat::now();
  auto b = std::make_unique<Belge>(yol, QString("b"));
  kurulum_ms = ms(t0);
  const double acilis_mb = rss_mb();
  gec1.bagla(*b);

  QTimer tik;
  tik.setTimerType(Qt::PreciseTimer);
  tik.setInterval(20);
  auto onceki = Saat::now();
  QObject::connect(&tik, &QTimer::timeout, &app, [&] {
    const auto simdi = Saat::now();
    gecikmeler.push_back(std::max(0.0, std::chrono::duration<double, std::milli>(simdi - onceki).count() - 20.0));
    onceki = simdi;
    const std::int64_t bilinen = b->dizin()->bilinen();
    (void)b->dizin()->satirlar(std::max<std::int64_t>(0, bilinen - 100), 100);
  });

  Saat::time_point dizin_bas;
  QObject::connect(b.get(), &Belge::dizin_ilerledi, &app, [&] {
    if (ilk_satir_ms >= 0) return;
    (void)b->dizin()->satirlar(0, 100);
    ilk_satir_ms = ms(t0);
    if (ilk) {
      const auto t = Saat::now();
      b->kapat();
      kapat_dizin_ms = ms(t);
      gec1.kapandi = true;
      QTimer::singleShot(500, &app, [&] { app.quit(); });
      return;
    }
    onceki = Saat::now();
    tik.start();
  });
  QObject::connect(b.get(), &Belge::dizin_bitti, &app, [&](quint64, bool tamam) {
    tik.stop();
    dizin_saniye = gecen(dizin_bas);
    bellek_mb = rss_mb() - acilis_mb;
    kayit = b->dizin()->kayit().value_or(-1);
    if (!tamam) {
      app.quit();
      return;
    }
    const std::int64_t sutun = std::min<std::int64_t>(1, b->sutun_sayisi() - 1);
    b->gorunum_iste({}, sorgu::Siralama{sutun, true, b->sutun_turleri()[static_cast<std::size_t>(sutun)]});
    QTimer::singleShot(300, &app, [&] {
      const auto t = Saat::now();
      b->kapat();
      kapat_is_ms = ms(t);
      gec1.kapandi = true;
      ikinciyi_ac();
    });
  });
  dizin_bas = Saat::now();
  b->dizini_baslat();
  app.exec();
  b.reset();
  ikinci.reset();

  std::printf(
      "{\"komut\": \"belge\", \"kayit\": %lld, \"kurulum_ms\": %s, \"ilk_satir_ms\": %s, \"dizin_saniye\": %s, "
      "\"nabiz_p99_ms\": %s, \"nabiz_maks_ms\": %s, \"bellek_mb\": %s, \"kapat_is_ms\": %s, \"kapat_dizin_ms\": %s, "
      "\"kapat_sonrasi_sinyal\": %d, \"tepe_bellek_mb\": %s}\n",
      static_cast<long long>(kayit), ondalik(kurulum_ms, 1).c_str(), ondalik(ilk_satir_ms, 1).c_str(),
      ondalik(dizin_saniye).c_str(), ondalik(yuzdelik(gecikmeler, 0.99), 2).c_str(),
      ondalik(gecikmeler.empty() ? 0 : *std::max_element(gecikmeler.begin(), gecikmeler.end()), 2).c_str(),
      ondalik(bellek_mb, 1).c_str(), ondalik(kapat_is_ms, 1).c_str(), ondalik(kapat_dizin_ms, 1).c_str(),
      gec1.sayi.load() + gec2.sayi.load(), ondalik(tepe_bellek_mb(), 1).c_str());
  return 0;
}

}  // namespace

ALT_KOMUT("belge", "FILE [--ilk]", belge_komutu);

}  // namespace orvantis::bench
