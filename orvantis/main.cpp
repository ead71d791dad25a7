// Entry point: the start-up sequence of the whole program. Four paths, decided in this order:
// the self-check (no window, no lock, no settings), a second instance (hands its command line
// to the running one and ends), the close command with nothing running, and the running
// instance with its window.
#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLibraryInfo>
#include <QLocalServer>
#include <QLocale>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <QTranslator>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "orvantis/arayuz/ana_pencere.h"
#include "orvantis/arayuz/gorunum.h"
#include "orvantis/arayuz/tessarwind_tema/bilesenler.h"
#include "orvantis/arayuz/tessarwind_tema/tema.h"
#include "orvantis/ayar.h"
#include "orvantis/diller.h"
#include "orvantis/gunluk.h"
#include "orvantis/is_parcacigi.h"
#include "orvantis/oz_denetim.h"
#include "orvantis/platform/platform.h"
#include "orvantis/tek_ornek.h"
#include "orvantis/urun.h"
#include "orvantis/yollar.h"

namespace {

using namespace orvantis;

// How long a second instance keeps trying to deliver its message, and its pause between tries.
constexpr int ILETIM_SURESI_MS = 10000;
constexpr unsigned long ARA_MS = 250;

bool var(const std::vector<std::string>& argv, std::string_view secenek) {
  return std::find(argv.begin() + 1, argv.end(), secenek) != argv.end();
}

// `--oz-denetim FOLDER`: the engine's end-to-end check without a window, lock or settings.
// The argument after the switch is the folder whatever it looks like; without one the code is 2.
int oz_denetim_calistir(const std::vector<std::string>& argv, std::size_t konum) {
  int kod = 2;
  if (konum + 1 < argv.size()) {
    try {
      kod = oz_denetim::calistir(argv[konum + 1]);
    } catch (...) {
      // The folder is a file, the sample cannot be written, ...: logged by type, never a crash.
      gunluk::yakalanmamis_istisna();
      kod = 1;
    }
  }
  gunluk::cikis("oz_denetim");
  return kod;
}

// A second start: one message to the running instance, retried for ILETIM_SURESI_MS. Relative
// paths are made absolute here, since the running instance works in another folder.
int ikinci_ornek(int& argc, char** argv_c, const std::vector<std::string>& argv) {
  std::unique_ptr<QCoreApplication> uygulama;
  if (QCoreApplication::instance() == nullptr) uygulama = std::make_unique<QCoreApplication>(argc, argv_c);
  std::string veri;
  if (var(argv, "--kapat")) {
    veri = tek_ornek::mesaj("kapat");
  } else if (auto dosyalar = tek_ornek::argv_dosyalari(argv); !dosyalar.empty()) {
    veri = tek_ornek::mesaj("ac", tek_ornek::mutlak_yollar(dosyalar));
  } else {
    veri = tek_ornek::mesaj("one_getir");
  }
  QDeadlineTimer son(ILETIM_SURESI_MS);
  while (!tek_ornek::ilet(veri)) {
    if (son.hasExpired()) {
      gunluk::get().warning("calisan ornege ulasilamadi");
      break;
    }
    QThread::msleep(ARA_MS);
  }
  gunluk::cikis("tek_ornek");
  return 0;
}

// The toolkit's default locale and its own translation of its standard texts (Yes, No, ...).
QTranslator* qt_ceviri(QApplication& app, const std::string& dil) {
  QLocale::setDefault(QLocale(QString::fromStdString(dil)));
  if (dil == "en") return nullptr;
  auto* ceviri = new QTranslator(&app);
  const QString ad = QStringLiteral("qtbase_") + QString::fromStdString(dil);
  for (const QString& klasor : {QLibraryInfo::path(QLibraryInfo::TranslationsPath),
                                QLibraryInfo::path(QLibraryInfo::LibrariesPath) + QStringLiteral("/translations")}) {
    if (ceviri->load(ad, klasor)) {
      app.installTranslator(ceviri);
      return ceviri;
    }
  }
  delete ceviri;
  gunluk::get().warning("qt cevirisi yok: %s", dil);
  return nullptr;
}

int calis(int& argc, char** argv_c, std::vector<std::string> argv) {
  for (std::size_t i = 1; i < argv.size(); ++i)
    if (argv[i] == "--oz-denetim") return oz_denetim_calistir(argv, i);

  // Only a lock held by another process makes a second instance; any other failure (no runtime
  // folder, a file system without locks) lets this one run alone, without emptying the
  // temporary folder that another instance might be using.
  tek_ornek::Kilit kilit;
  const auto kilit_durumu = kilit.al();
  if (kilit_durumu == tek_ornek::Kilit::Durum::BASKASINDA) return ikinci_ornek(argc, argv_c, argv);
  if (kilit_durumu == tek_ornek::Kilit::Durum::HATA) gunluk::get().warning("tek ornek kilidi alinamadi");

  if (var(argv, "--kapat")) {
    gunluk::cikis("kapat_komutu");
    return 0;
  }

  // Installed before any window shows, so a SIGTERM from then on ends the session normally.
  const int sonlandirma_fd = platform::sonlandirma_tanitici();

  ayar::yukle();
  if (kilit_durumu == tek_ornek::Kilit::Durum::ALINDI) {
    if (int kalan = yollar::gecici_temizle(); kalan != 0)
      gunluk::get().warning("gecici dosya silinemedi sayi=%d", kalan);
  }

  QApplication app(argc, argv_c);
  QApplication::setApplicationName(QString::fromUtf8(urun::URUN_ADI.data(), urun::URUN_ADI.size()));
  QApplication::setApplicationVersion(QString::fromUtf8(SURUM.data(), SURUM.size()));
  QApplication::setOrganizationName(QStringLiteral("Tessarwind"));
#ifndef _WIN32
  QGuiApplication::setDesktopFileName(QStringLiteral("Tessarwind.Orvantis"));
#endif
  QFont yazi = tessarwind_tema::bilesenler::genel_yazi();
  yazi.setStyleStrategy(QFont::PreferNoShaping);
  QApplication::setFont(yazi);

  qt_ceviri(app, diller::aktif_dil());

  tessarwind_tema::tema::uygula(app);
  gorunum::renk_semasi_uygula(app, ayar::metin("tema").value_or("sistem"));

  ana_pencere::AnaPencere pencere;
  pencere.show();

  auto sunucu = tek_ornek::sunucu_kur([&pencere](const tek_ornek::Mesaj& m) { pencere.dis_mesaj(m); });

  QObject::connect(&app, &QGuiApplication::commitDataRequest, &app,
                   [](QSessionManager&) { gunluk::cikis("oturum_kapanisi"); });
  // SIGTERM and SIGHUP end the session as a log-off does: the exit reason, then the normal close.
  std::unique_ptr<QSocketNotifier> sonlandirma;
  if (sonlandirma_fd != -1) {
    sonlandirma = std::make_unique<QSocketNotifier>(sonlandirma_fd, QSocketNotifier::Read);
    QObject::connect(sonlandirma.get(), &QSocketNotifier::activated, &pencere, [&pencere] {
      platform::sonlandirma_oku();
      gunluk::cikis("oturum_kapanisi");
      pencere.kapat(QStringLiteral("oturum_kapanisi"));
    });
  }

  // Absolute as a second start's are: the recent-files list must still name the file when a
  // later start runs in another folder.
  const auto dosyalar = tek_ornek::mutlak_yollar(tek_ornek::argv_dosyalari(argv));
  if (!dosyalar.empty()) {
    const QString ilk = QString::fromStdString(dosyalar.front());
    QTimer::singleShot(0, &pencere, [&pencere, ilk] { pencere.ilk_dosyayi_ac(ilk); });
  }

  gunluk::get().info("hazir surum=%s dil=%s stil=%s", SURUM, diller::aktif_dil(),
                     tessarwind_tema::tema::secilecek_stil().toStdString());
  const int kod = app.exec();
  gunluk::cikis(kod != 0 ? "hata" : "pencere_kapat");
  return kod;
}

}  // namespace

int main(int argc, char** argv) {
  platform::uygulama_kimligi_ayarla("Tessarwind.Orvantis");
  // The log comes first on every path. A data folder that cannot hold it does not stop the
  // program: it runs without a file log, and gunluk::dosyasiz() lets the interface say so.
  try {
    gunluk::kur();
  } catch (const std::system_error&) {
  }
  std::vector<std::string> argumanlar = platform::komut_satiri();
  if (argumanlar.empty()) argumanlar.assign(argv, argv + argc);
  try {
    // A thread left running past its owner's wait (a conversion, a job past its limit) ends
    // with the process, never under static destructors (the log has written its exit line).
    return is_parcacigi::cikis(calis(argc, argv, std::move(argumanlar)));
  } catch (...) {
    // An error that escapes a start-up step ends the process with 1; the exit line is "atexit".
    gunluk::yakalanmamis_istisna();
    return 1;
  }
}
