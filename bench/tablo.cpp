// orvantis-bench tablo FILE [--sirala COLUMN]: shows FILE as a document in the real table view
// (offscreen, 1100 x 720), following the index pass as the main window does, and measures the
// first screen, the interface's longest pause during the pass, screens and repaints at random
// positions with cold caches, leaving a view, the last row's label after Ctrl+End and the
// memory the table holds. With --sirala: screens of the view sorted by COLUMN.
#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <optional>
#include <random>
#include <stdexcept>

#include "alt_komut.h"
#include "orvantis/arayuz/belge.h"
#include "orvantis/arayuz/hucre_temsilcisi.h"
#include "orvantis/arayuz/tablo_gorunumu.h"
#include "orvantis/arayuz/tablo_modeli.h"

namespace orvantis::bench {
namespace {

// Milliseconds since `bas`, from `gecen`'s seconds.
double ms(Saat::time_point bas) { return gecen(bas) * 1000.0; }

// Nearest-rank percentile on a sorted copy: the index is p·(n−1) rounded half up. For 200 samples,
// p=0.5 gives 99.5+0.5 → index 100, and p=0.99 gives 197.01+0.5 → index 197. Empty input gives 0.
double yuzdelik(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const auto i = static_cast<std::size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
  return v[std::min(i, v.size() - 1)];
}

// Display texts of every visible cell and row label at `konum`.
double ekran(tablo_gorunumu::TabloGorunumu& g, int konum) {
  const auto bas = Saat::now();
  g.ust_kur(konum);
  auto* p = g.pencere_modeli();
  std::size_t toplam = 0;
  // One row beyond a page's rows, bounded by the window model's row count.
  for (int r = 0; r < std::min(p->rowCount(), g.sayfa_satiri() + 1); ++r) {
    toplam += static_cast<std::size_t>(p->headerData(r, Qt::Vertical).toString().size());
    for (int c = 0; c < p->columnCount(); ++c) {
      // Stops at the first column whose left edge lies beyond the viewport's width, so only
      // columns the screen can show are read.
      if (g.ic_tablo()->columnViewportPosition(c) > g.ic_tablo()->viewport()->width()) break;
      toplam += static_cast<std::size_t>(p->data(p->index(r, c)).toString().size());
    }
  }
  const double sure = ms(bas);
  // Gives `toplam` a use, so the text reads have an observable result. It prints only if the sum
  // equals the largest size_t.
  if (toplam == static_cast<std::size_t>(-1)) std::puts("");
  return sure;
}

// Milliseconds: median and 99th percentile of screen reads, and median repaint.
struct Ekranlar {
  double orta = 0, p99 = 0, boya = 0;
};

Ekranlar ekranlar(tablo_gorunumu::TabloGorunumu& g, std::mt19937_64& rng) {
  std::vector<double> sureler, boyalar;
  // Highest top row at which a full page still fits, or 0 when the rows fit on one page. For 1000
  // rows and a 30-row page, positions run from 0 to 970.
  const int en_buyuk = std::max(0, g.satir_sayisi() - g.sayfa_satiri());
  // 200 random positions. Each screen read is timed apart from the repaint of the view, its inner
  // viewport and its row header.
  for (int i = 0; i < 200; ++i) {
    const int konum = static_cast<int>(rng() % static_cast<std::uint64_t>(en_buyuk + 1));
    sureler.push_back(ekran(g, konum));
    const auto bas = Saat::now();
    g.repaint();
    g.ic_tablo()->viewport()->repaint();
    g.ic_tablo()->verticalHeader()->viewport()->repaint();
    boyalar.push_back(ms(bas));
  }
  return {yuzdelik(sureler, 0.5), yuzdelik(sureler, 0.99), yuzdelik(boyalar, 0.5)};
}

int tablo_komutu(const std::vector<std::string>& a) {
  if (a.empty()) throw std::invalid_argument("kullanim: tablo FILE [--sirala COLUMN]");
  std::optional<std::int64_t> sirala;
  for (std::size_t i = 1; i < a.size(); ++i) {
    if (a[i] == "--sirala" && i + 1 < a.size())
      sirala = tamsayi(a[++i]);
    else
      throw std::invalid_argument("bilinmeyen arguman");
  }
  // Set before the QApplication is built, because the platform is chosen at its construction.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  int argc = 1;
  char ad[] = "orvantis-bench";
  char* argv[] = {ad, nullptr};
  QApplication app(argc, argv);

  tablo_gorunumu::TabloGorunumu g(22);
  g.resize(1100, 720);
  g.show();
  QApplication::processEvents();

  // Baseline resident memory before the document and model exist. `tablo_mb` is the growth from
  // here.
  const double once_mb = yerlesik_bellek_mb();
  belge::Belge b(a[0]);
  // `t0` is taken before the model is built, so `ilk_ekran` includes its construction.
  const auto t0 = Saat::now();
  tablo_modeli::TabloModeli model(b);
  hucre_temsilcisi::HizliTemsilci temsilci(model.sag_hizali());
  g.modeli_kur(&model);
  g.temsilci_kur(&temsilci);

  std::optional<double> ilk_ekran;
  auto ilk_ekrani_dene = [&] {
    // Records the first screen only once, when the rows fill a page or the index pass has finished
    // for a shorter file.
    if (ilk_ekran || (model.rowCount() < g.sayfa_satiri() && !b.dizin_tamam())) return;
    g.ic_tablo()->viewport()->repaint();
    ilk_ekran = ms(t0);
  };
  QObject::connect(&b, &belge::Belge::dizin_ilerledi, &model, [&] {
    model.dizini_izle();
    ilk_ekrani_dene();
  });
  ilk_ekrani_dene();
  double en_uzun = 0;
  auto son_tik = Saat::now();
  // Ticks every 5 ms. The longest gap between ticks is the longest stretch during the pass in
  // which the event loop did not run.
  QTimer nabiz;
  nabiz.setInterval(5);
  QObject::connect(&nabiz, &QTimer::timeout, [&] {
    en_uzun = std::max(en_uzun, ms(son_tik));
    son_tik = Saat::now();
  });
  // The spy exists before the pass starts, so a finish signal cannot be missed.
  QSignalSpy bitti(&b, &belge::Belge::dizin_bitti);
  nabiz.start();
  son_tik = Saat::now();
  b.dizini_baslat();
  while (bitti.isEmpty()) QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  nabiz.stop();
  // Delivers pending events, then takes the final rows. It retries the first screen for files
  // whose pass ended before a page filled.
  QApplication::processEvents();
  model.dizini_izle();
  ilk_ekrani_dene();

  // A fixed seed repeats the positions across runs. The sorted pass continues the same generator,
  // so its positions differ from the file's.
  std::mt19937_64 rng(17);
  const Ekranlar dosya = ekranlar(g, rng);

  // Only the removal of the 12-row view and the repaint that follows are timed.
  model.gorunum_kur(12);
  g.ic_tablo()->viewport()->repaint();
  auto bas = Saat::now();
  model.gorunumu_kaldir();
  g.ic_tablo()->viewport()->repaint();
  const double sifirla = ms(bas);

  g.gecerli_kur(0, 0);
  QKeyEvent son(QEvent::KeyPress, Qt::Key_End, Qt::ControlModifier);
  QApplication::sendEvent(g.ic_tablo(), &son);
  auto* p = g.pencere_modeli();
  // Reads the label of the window model's last row after Ctrl+End from cell (0,0). It is 0 when
  // the model is empty.
  const qlonglong etiket = p->rowCount() > 0 ? p->headerData(p->rowCount() - 1, Qt::Vertical).toLongLong() : 0;
  const double tablo_mb = yerlesik_bellek_mb() - once_mb;

  std::string sirali;
  if (sirala) {
    QSignalSpy is(&b, &belge::Belge::is_bitti);
    QSignalSpy hata(&b, &belge::Belge::is_hatasi);
    // `at` throws for a column beyond the document's types.
    const turler::Tur tur = b.sutun_turleri().at(static_cast<std::size_t>(*sirala));
    const auto sbas = Saat::now();
    // An ascending sort without filters. The loop waits for either the finished or the failed
    // signal.
    b.gorunum_iste({}, sorgu::Siralama{*sirala, true, tur});
    while (is.isEmpty() && hata.isEmpty()) QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    if (!hata.isEmpty()) throw std::runtime_error("gorunum yapilamadi");
    const double is_ms = ms(sbas);
    // The third argument of the finished signal carries the view's result, whose row count
    // installs the view.
    model.gorunum_kur(is.front().at(2).value<belge::GorunumSonucu>().satir);
    const Ekranlar s = ekranlar(g, rng);
    sirali = ", \"sirali_is_ms\": " + ondalik(is_ms, 1) + ", \"sirali_ekran_ms\": " + ondalik(s.orta, 3) +
             ", \"sirali_ekran_p99_ms\": " + ondalik(s.p99, 3) + ", \"sirali_boya_ms\": " + ondalik(s.boya, 3);
  }
  std::printf(
      "{\"komut\": \"tablo\", \"satir\": %d, \"ilk_ekran_ms\": %s, \"en_uzun_durus_ms\": %s, \"ekran_ms\": %s, "
      "\"ekran_p99_ms\": %s, \"boya_ms\": %s, \"sifirla_ms\": %s, \"son_satir_etiketi\": %lld, \"tablo_mb\": %s, "
      "\"tepe_bellek_mb\": %s%s}\n",
      model.rowCount(), ondalik(ilk_ekran.value_or(-1), 3).c_str(), ondalik(en_uzun, 1).c_str(),
      ondalik(dosya.orta, 3).c_str(), ondalik(dosya.p99, 3).c_str(), ondalik(dosya.boya, 3).c_str(),
      ondalik(sifirla, 3).c_str(), etiket, ondalik(tablo_mb, 1).c_str(), ondalik(tepe_bellek_mb(), 1).c_str(),
      sirali.c_str());
  // Closes the document before returning, while the application still exists.
  b.kapat();
  return 0;
}

}  // namespace

ALT_KOMUT("tablo", "FILE [--sirala COLUMN]", tablo_komutu);

}  // namespace orvantis::bench
