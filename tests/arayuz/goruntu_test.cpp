// Screenshots for review: the settings, help and about windows, the job indicator and the special
// widgets, each light and then dark (switched while they stay open), at fixed sizes and ratio 1,
// saved as <build>/goruntuler/<ad>_acik.png and <ad>_koyu.png.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <memory>

#include "orvantis/arayuz/ayarlar_penceresi.h"
#include "orvantis/arayuz/gorunum.h"
#include "orvantis/arayuz/hakkinda.h"
#include "orvantis/arayuz/is_gostergesi.h"
#include "orvantis/arayuz/simge.h"
#include "orvantis/arayuz/tessarwind_tema/tessarwind_tema.h"
#include "orvantis/arayuz/yardim_penceresi.h"
#include "orvantis/ayar.h"
#include "orvantis/diller.h"

namespace {

using namespace orvantis;
namespace b = tessarwind_tema::bilesenler;

// Assumes the run is hosted by a QApplication, because the cast result is dereferenced at once;
// the theme and colour scheme calls below take the application by reference.
QApplication& uygulama() { return *qobject_cast<QApplication*>(QCoreApplication::instance()); }

// Puts each state the theme must draw into one picture: a card, a statistic box, check boxes that
// are checked, unchecked and disabled, and a button row with a disabled and a default primary
// button next to a plain one.
std::unique_ptr<QWidget> bilesen_paneli() {
  auto panel = std::make_unique<QWidget>();
  auto* duzen = new QVBoxLayout(panel.get());
  duzen->setContentsMargins(24, 24, 24, 24);
  duzen->setSpacing(12);
  auto* kart = new b::Kart(QString::fromUtf8("Dosya özeti"), panel.get());
  auto* aciklama = new QLabel(QString::fromUtf8("12.480.311 kayıt, 14 sütun, UTF-8, noktalı virgül"), kart);
  kart->duzen->addWidget(aciklama);
  duzen->addWidget(kart);
  auto* kutu = new b::IstatistikKutusu(QString::fromUtf8("Benzersiz değer"), panel.get());
  kutu->ayarla(QStringLiteral("1.234.567"), QStringLiteral("ipucu"));
  duzen->addWidget(kutu);
  auto* secim = new QCheckBox(QString::fromUtf8("İlk satır başlık"), panel.get());
  secim->setChecked(true);
  duzen->addWidget(secim);
  auto* secim2 = new QCheckBox(QString::fromUtf8("Büyük/küçük harfe duyarlı"), panel.get());
  duzen->addWidget(secim2);
  auto* kapali_secim = new QCheckBox(QString::fromUtf8("Devre dışı seçenek"), panel.get());
  kapali_secim->setEnabled(false);
  duzen->addWidget(kapali_secim);
  duzen->addStretch(1);
  // Created without a parent; it is owned by the panel once addLayout takes it below.
  auto* dugmeler = new QHBoxLayout;
  // The leading stretch pushes the buttons to the right edge.
  dugmeler->addStretch(1);
  auto* kapali = new b::BirincilDugme(QString::fromUtf8("Dışarı aktar"), panel.get());
  kapali->setEnabled(false);
  dugmeler->addWidget(kapali);
  auto* birincil = new b::BirincilDugme(QStringLiteral("Uygula"), panel.get());
  birincil->setDefault(true);
  dugmeler->addWidget(birincil);
  dugmeler->addWidget(new QPushButton(QString::fromUtf8("İptal"), panel.get()));
  duzen->addLayout(dugmeler);
  return panel;
}

// Started with a label and advanced to 42.7, so the indicator is drawn partly filled, next to a
// status text on the left.
std::unique_ptr<QWidget> gosterge_paneli() {
  auto panel = std::make_unique<QWidget>();
  auto* duzen = new QHBoxLayout(panel.get());
  duzen->setContentsMargins(12, 8, 12, 8);
  duzen->addWidget(new QLabel(QString::fromUtf8("Satır 1.204.518 / 12.480.311"), panel.get()));
  duzen->addStretch(1);
  auto* g = new is_gostergesi::IsGostergesi(panel.get());
  g->baslat(QString::fromUtf8("Sıralanıyor…"));
  g->ilerle(42.7);
  duzen->addWidget(g);
  return panel;
}

TEST(Goruntu, AcikVeKoyu) {
  diller::klasor_ayarla(std::filesystem::path(ORVANTIS_BIN) / "diller");
  ayar::yukle();  // fixes the language of the run first, as the start-up does
  // Set after ayar::yukle, so Turkish is in force whatever language the loaded settings chose.
  diller::ayarla_dil("tr");
  yardim_penceresi::klasor_ayarla(std::filesystem::path(ORVANTIS_BIN) / "yardim");
  tessarwind_tema::simgeler::simgeler_klasoru_ayarla(QStringLiteral(ORVANTIS_BIN "/arayuz/tessarwind_tema/simgeler"));
  simge::urun_svg_ayarla(QStringLiteral(ORVANTIS_BIN "/arayuz/urun_simgesi.svg"));
  // Pins the system scheme to light, so the first round is light whatever the desktop uses.
  tessarwind_tema::tema::_sistem_semasi_sabitle(tessarwind_tema::tema::Sema::Acik);
  tessarwind_tema::uygula(uygulama());
  // mkpath also creates missing parent folders and returns true when the folder already exists.
  ASSERT_TRUE(QDir().mkpath(ORVANTIS_GORUNTULER));

  // Parent of the three windows, so they are destroyed with it at the end of the test; the two
  // panels are owned by their unique_ptrs instead.
  QWidget ana;
  ana.resize(900, 700);
  // A height of 0 means the layout's preferred height is used: {460, 0} gives the about window a
  // width of 460 and its sizeHint height.
  const struct {
    const char* ad;
    QWidget* pencere;
    QSize boyut;
  } pencereler[] = {
      {"ayarlar", new ayarlar_penceresi::AyarlarPenceresi(&ana), {520, 260}},
      {"yardim", new yardim_penceresi::YardimPenceresi(QStringLiteral("ayarlar"), &ana), {820, 580}},
      {"hakkinda", new hakkinda::HakkindaPenceresi(&ana), {460, 0}},
  };
  const auto gosterge = gosterge_paneli();
  const auto bilesenler = bilesen_paneli();
  // Holds non-owning pointers; every widget listed outlives both loops that use this list.
  std::vector<std::pair<const char*, QWidget*>> hepsi;
  for (const auto& p : pencereler) {
    // The about window takes the height its layout asks for.
    p.pencere->resize(p.boyut.height() ? p.boyut : QSize(p.boyut.width(), p.pencere->sizeHint().height()));
    hepsi.emplace_back(p.ad, p.pencere);
  }
  gosterge->resize(640, 48);
  bilesenler->resize(480, 420);
  hepsi.emplace_back("is_gostergesi", gosterge.get());
  hepsi.emplace_back("bilesenler", bilesenler.get());
  // All widgets are shown, then events are processed, so layout and polish have run before the
  // first grab.
  for (auto& [ad, w] : hepsi) w->show();
  QCoreApplication::processEvents();

  // The widgets stay open across both rounds, so the dark pictures show whether the widgets
  // restyle while they are already showing.
  for (const char* sema : {"acik", "koyu"}) {
    // Only the dark round switches the scheme; the light round relies on the pinned light system
    // scheme.
    if (std::string_view(sema) == "koyu") gorunum::renk_semasi_uygula(uygulama(), std::string("koyu"));
    QCoreApplication::processEvents();
    for (auto& [ad, w] : hepsi) {
      // The device pixel ratio must be 1, so each PNG's size in pixels matches the widget's size.
      const QImage resim = w->grab().toImage();
      EXPECT_DOUBLE_EQ(resim.devicePixelRatio(), 1.0);
      // For example "ayarlar" in the dark round is saved as ayarlar_koyu.png.
      const QString yol = QStringLiteral(ORVANTIS_GORUNTULER "/%1_%2.png").arg(ad, sema);
      EXPECT_TRUE(resim.save(yol)) << yol.toStdString();
      // The background is the scheme's own: white in light, #0B1017 in dark.
      EXPECT_EQ(resim.pixelColor(2, 2), std::string_view(sema) == "koyu" ? QColor(0x0B, 0x10, 0x17) : QColor(Qt::white))
          << ad << " " << sema;
    }
  }
  // Puts the scheme back to following the system, so later tests in the same process do not start
  // dark.
  gorunum::renk_semasi_uygula(uygulama(), std::string("sistem"));
}

}  // namespace
