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
// (signals emitted after a close returned, counted where they are emitted), "tepe_bellek_mb", and
// "gorunum_ilerleme_adim" and "istatistik_ilerleme_adim": how many distinct whole percentages
// strictly between 0 and 100 the document's job progress showed, sampled every 20 ms, while a
// sort by the second column and then the statistics of that column ran to their end (both
// before the sort that is closed).
// --ilk: only the open, the first rows and the close during the pass.
//
// orvantis-bench belge FILE --disari TARGET [--excel] [--sirala COLUMN [--azalan]]
//     [--filtre COLUMN OPERATION VALUE]... [--kodlama K] [--ayrac A|tab] [--satir-sonu crlf|lf]
// The window's export command on the document's engine session, without an event loop: opens
// FILE, indexes it, exports the whole file to TARGET in its own format (the byte copy, then TARGET
// is deleted), builds the view (the filters, then the sort) and exports it through the session's
// export job, as CSV in the given format (the source's where none is given) or with --excel as a
// workbook, the scope being the sorted view with --sirala, the filtered view with filters alone,
// else the whole file. Prints one JSON line: "kayit" (rows written), "saniye" (the export),
// "gorunum_saniye" (the view), "bayt_kopya_saniye" (the byte copy), "tepe_bellek_mb"; or "hata"
// and "ayrinti".
//
// orvantis-bench belge FILE --ara TEXT [--filtre COLUMN OPERATION VALUE]... [--sirala COLUMN [--azalan]]
// The search inside a view as Find next runs it with no current cell, on the document's engine
// session without an event loop: opens FILE, indexes it, builds the view (the filters joined by
// AND, then the sort), then searches TEXT (case ignored) forwards from before the first data
// record in view mode. Then, in the same run, a whole-file search for a text that occurs nowhere:
// one full pass over the file. Prints one JSON line: "arama_saniye", "bulunan" (the row in the
// view, -1 for none), "gorunum_satir" (the view's rows) and "tarama_saniye" (the full pass); or
// "hata".
#include "orvantis/arayuz/belge.h"

#include <QCoreApplication>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "alt_komut.h"
#include "orvantis/cekirdek/arama.h"
#include "orvantis/sistem/belge_oturumu.h"

namespace orvantis::bench {
namespace {

using belge::Belge;

double ms(Saat::time_point bas) { return gecen(bas) * 1000.0; }

// Counts the signals a document emits once its close has returned (the document emits on the
// interface thread, so what a late thread posted is counted when it would be emitted).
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

// The view the options ask for, its columns typed as the document typed them.
belge_oturumu::GorunumIstegi gorunum(const belge_oturumu::BelgeOturumu& o, const GorunumSecenekleri& s) {
  const auto& turler = o.sutun_turleri();
  auto tur = [&](std::int64_t sutun) { return turler.at(static_cast<std::size_t>(sutun)); };
  belge_oturumu::GorunumIstegi g{s.kosullar, std::nullopt};
  for (auto& k : g.kosullar) k.tur = tur(k.sutun);
  if (s.sirala) g.siralama = sorgu::Siralama{*s.sirala, !s.azalan, tur(*s.sirala)};
  return g;
}

// The export of a document as the window's command asks it of the document's session, each
// step once the one before ended.
int disari_komutu(const std::vector<std::string>& a) {
  std::string hedef;
  bool excel = false;
  GorunumSecenekleri secenek;
  for (std::size_t i = 1; i < a.size(); ++i) {
    if (gorunum_secenegi(a, i, secenek)) continue;
    if (a[i] == "--disari" && i + 1 < a.size()) {
      hedef = a[++i];
    } else if (a[i] == "--excel") {
      excel = true;
    } else {
      throw std::invalid_argument("bilinmeyen secenek " + a[i]);
    }
  }
  const auto& [kodlama, ayrac, satir_sonu, sirala, azalan, kosullar_] = secenek;
  if (hedef.empty()) throw std::invalid_argument("kullanim: belge FILE --disari TARGET [secenekler]");

  using belge_oturumu::Kapsam;
  belge_oturumu::BelgeOturumu o(disari::yol_yap(a[0]));
  const Kapsam kapsam = sirala ? Kapsam::SIRALI : kosullar_.empty() ? Kapsam::DOSYA : Kapsam::GORUNUM;
  double bayt_kopya_saniye = -1, gorunum_saniye = 0, saniye = -1;
  std::string hata, ayrinti;
  disari::Sonuc sonuc;

  // One job; false (with the error kept) when it failed.
  auto is = [&](const belge_oturumu::Istek& istek, double& sure) {
    const auto t0 = Saat::now();
    auto r = o.yap(istek);
    sure = gecen(t0);
    if (const auto* h = std::get_if<is_sonucu::Hata>(&r)) {
      hata = std::string(orvantis::hata::kod_metni(h->kod));
      ayrinti = h->ayrinti;
      return false;
    }
    if (const auto* d = std::get_if<disari::Sonuc>(&std::get<belge_oturumu::Biten>(r).sonuc)) sonuc = *d;
    return true;
  };
  [&] {
    if (o.dizini_olustur() != belge_oturumu::DizinSonu::TAMAM) {
      hata = "dizin";
      return;
    }
    const disari::CsvBicimi kendi = kaynak_bicimi(*o.dizin());  // the source's own format: a byte copy
    disari::CsvBicimi bicim = kendi;
    if (kodlama) bicim.kodlama = *kodlama;
    if (ayrac) bicim.ayrac = *ayrac;
    bicim.satir_sonu = satir_sonu;
    if (!is(belge_oturumu::CsvIstegi{Kapsam::DOSYA, hedef, kendi}, bayt_kopya_saniye)) return;
    std::filesystem::remove(disari::yol_yap(hedef));
    if (kapsam != Kapsam::DOSYA && !is(gorunum(o, secenek), gorunum_saniye)) return;
    if (excel)
      is(belge_oturumu::ExcelIstegi{kapsam, hedef, disari::yol_metni(disari::yol_yap(hedef).stem())}, saniye);
    else
      is(belge_oturumu::CsvIstegi{kapsam, hedef, bicim}, saniye);
  }();
  o.kapat();

  if (!hata.empty()) {
    std::printf("{\"komut\": \"belge\", \"hata\": %s, \"ayrinti\": %s}\n", json_metin(hata).c_str(),
                json_metin(ayrinti).c_str());
    return 1;
  }
  std::printf(
      "{\"komut\": \"belge\", \"kapsam\": \"%s\", \"kayit\": %lld, \"saniye\": %s, \"gorunum_saniye\": %s, "
      "\"bayt_kopya_saniye\": %s, \"tepe_bellek_mb\": %s}\n",
      belge_oturumu::kapsam_metni(kapsam), static_cast<long long>(sonuc.kayit), ondalik(saniye).c_str(),
      ondalik(gorunum_saniye).c_str(), ondalik(bayt_kopya_saniye).c_str(), ondalik(tepe_bellek_mb(), 1).c_str());
  return 0;
}

// The search inside a view as Find next asks it of the document's session, then one full pass
// over the file.
int arama_komutu(const std::vector<std::string>& a) {
  std::string ifade;
  GorunumSecenekleri secenek;
  for (std::size_t i = 1; i < a.size(); ++i) {
    if (a[i] != "--kodlama" && a[i] != "--ayrac" && a[i] != "--satir-sonu" && gorunum_secenegi(a, i, secenek))
      continue;
    if (a[i] == "--ara" && i + 1 < a.size()) {
      ifade = a[++i];
    } else {
      throw std::invalid_argument("bilinmeyen secenek " + a[i]);
    }
  }
  if (ifade.empty()) throw std::invalid_argument("kullanim: belge FILE --ara TEXT [secenekler]");

  belge_oturumu::BelgeOturumu o(disari::yol_yap(a[0]));
  double arama_saniye = -1, tarama_saniye = -1;
  std::int64_t bulunan = -1, gorunum_satir = -1;
  std::string hata;
  [&] {
    if (o.dizini_olustur() != belge_oturumu::DizinSonu::TAMAM) {
      hata = "dizin";
      return;
    }
    const auto r = o.yap(gorunum(o, secenek));
    if (const auto* h = std::get_if<is_sonucu::Hata>(&r)) {
      hata = std::string(orvantis::hata::kod_metni(h->kod));
      return;
    }
    const auto& g = std::get<belge_oturumu::GorunumSonucu>(std::get<belge_oturumu::Biten>(r).sonuc);
    gorunum_satir = g.satir;
    auto t0 = Saat::now();
    const auto h = o.ara({ifade, false, true, o.ilk_veri() - 1, arama::SUTUN_BASI, true, g.gorunum_no});
    arama_saniye = gecen(t0);
    bulunan = h ? h->satir : -1;
    t0 = Saat::now();
    (void)o.ara({"#yok#qzq#", false, true, o.ilk_veri() - 1, arama::SUTUN_BASI, false, std::nullopt});
    tarama_saniye = gecen(t0);
  }();
  o.kapat();

  if (!hata.empty()) {
    std::printf("{\"komut\": \"belge\", \"hata\": %s}\n", json_metin(hata).c_str());
    return 1;
  }
  std::printf(
      "{\"komut\": \"belge\", \"arama_saniye\": %s, \"bulunan\": %lld, \"gorunum_satir\": %lld, "
      "\"tarama_saniye\": %s}\n",
      ondalik(arama_saniye).c_str(), static_cast<long long>(bulunan), static_cast<long long>(gorunum_satir),
      ondalik(tarama_saniye).c_str());
  return 0;
}

int belge_komutu(const std::vector<std::string>& a) {
  if (a.size() >= 2 && a[1] == "--disari") return disari_komutu(a);
  if (a.size() >= 2 && a[1] == "--ara") return arama_komutu(a);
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
  std::set<int> gorunum_adim, istatistik_adim;
  std::set<int>* ornekler = nullptr;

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
  const double acilis_mb = yerlesik_bellek_mb();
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
    bellek_mb = yerlesik_bellek_mb() - acilis_mb;
    kayit = b->dizin()->kayit().value_or(-1);
    if (!tamam) {
      app.quit();
      return;
    }
    const std::int64_t sutun = std::min<std::int64_t>(1, b->sutun_sayisi() - 1);
    ornekler = &gorunum_adim;
    b->gorunum_iste({}, sorgu::Siralama{sutun, false, b->sutun_turleri()[static_cast<std::size_t>(sutun)]});
  });
  // The progress as the window's indicator would show it, every 20 ms while a sampled job runs.
  QTimer ornekleyici;
  ornekleyici.setTimerType(Qt::PreciseTimer);
  ornekleyici.setInterval(20);
  QObject::connect(&ornekleyici, &QTimer::timeout, &app, [&] {
    const double y = b ? b->is_ilerlemesi() : -1.0;
    if (ornekler && y > 0 && y < 100) ornekler->insert(static_cast<int>(std::floor(y)));
  });
  ornekleyici.start();
  auto kapanis_sirasi = [&] {
    const std::int64_t sutun = std::min<std::int64_t>(1, b->sutun_sayisi() - 1);
    b->gorunum_iste({}, sorgu::Siralama{sutun, true, b->sutun_turleri()[static_cast<std::size_t>(sutun)]});
    QTimer::singleShot(300, &app, [&] {
      const auto t = Saat::now();
      b->kapat();
      kapat_is_ms = ms(t);
      gec1.kapandi = true;
      ikinciyi_ac();
    });
  };
  auto sonraki = [&] {
    if (ornekler == &gorunum_adim) {
      ornekler = &istatistik_adim;
      b->istatistik_iste(std::min<std::int64_t>(1, b->sutun_sayisi() - 1));
    } else if (ornekler == &istatistik_adim) {
      ornekler = nullptr;
      ornekleyici.stop();
      kapanis_sirasi();
    }
  };
  QObject::connect(b.get(), &Belge::is_bitti, &app, [&] { sonraki(); });
  QObject::connect(b.get(), &Belge::is_hatasi, &app, [&] { sonraki(); });
  dizin_bas = Saat::now();
  b->dizini_baslat();
  app.exec();
  b.reset();
  ikinci.reset();

  std::printf(
      "{\"komut\": \"belge\", \"kayit\": %lld, \"kurulum_ms\": %s, \"ilk_satir_ms\": %s, \"dizin_saniye\": %s, "
      "\"nabiz_p99_ms\": %s, \"nabiz_maks_ms\": %s, \"bellek_mb\": %s, \"kapat_is_ms\": %s, \"kapat_dizin_ms\": %s, "
      "\"kapat_sonrasi_sinyal\": %d, \"tepe_bellek_mb\": %s, \"gorunum_ilerleme_adim\": %d, "
      "\"istatistik_ilerleme_adim\": %d}\n",
      static_cast<long long>(kayit), ondalik(kurulum_ms, 1).c_str(), ondalik(ilk_satir_ms, 1).c_str(),
      ondalik(dizin_saniye).c_str(), ondalik(yuzdelik(gecikmeler, 0.99), 2).c_str(),
      ondalik(gecikmeler.empty() ? 0 : *std::max_element(gecikmeler.begin(), gecikmeler.end()), 2).c_str(),
      ondalik(bellek_mb, 1).c_str(), ondalik(kapat_is_ms, 1).c_str(), ondalik(kapat_dizin_ms, 1).c_str(),
      gec1.sayi.load() + gec2.sayi.load(), ondalik(tepe_bellek_mb(), 1).c_str(), static_cast<int>(gorunum_adim.size()),
      static_cast<int>(istatistik_adim.size()));
  return 0;
}

}  // namespace

ALT_KOMUT("belge",
          "FILE [--ilk] | FILE --disari TARGET [--excel] [--sirala COLUMN [--azalan]] "
          "[--filtre COLUMN OPERATION VALUE]... [--kodlama K] [--ayrac A|tab] [--satir-sonu crlf|lf] "
          "| FILE --ara TEXT [--filtre COLUMN OPERATION VALUE]... [--sirala COLUMN [--azalan]]",
          belge_komutu);

}  // namespace orvantis::bench
