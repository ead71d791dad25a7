// The theme package: tokens, style choice, palettes, the indicator outline, and how a change of
// the colour scheme (the system's or the user's) reaches the palette, the signal, the special
// widgets and new icons.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStyleFactory>
#include <QStyleOption>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "orvantis/arayuz/gorunum.h"
#include "orvantis/arayuz/tessarwind_tema/tessarwind_tema.h"

namespace {

using namespace tessarwind_tema;
using tema::Sema;

// Returns the running application as a QApplication. The tests need a QApplication, not a bare
// QCoreApplication, to exist before they run; otherwise qobject_cast gives null and this
// dereference has nothing to point at.
QApplication& uygulama() { return *qobject_cast<QApplication*>(QCoreApplication::instance()); }

// Brings a colour to the token notation, "#RRGGBB" in upper case with alpha dropped, so it
// compares directly with token strings: QColor(43, 98, 217) becomes "#2B62D9".
QString onaltilik(const QColor& c) { return c.name(QColor::HexRgb).toUpper(); }

// Checks the shape of every colour token in both sets and pins a few token values and constants
// that other code and tests rely on.
TEST(Belirtecler, HerRenkYediKarakterBuyukHarfOnaltilik) {
  // Both sets are walked through pointers so the same twelve fields are checked in each.
  for (const Belirtecler* b : {&ACIK, &KOYU}) {
    for (std::string_view r : {b->vurgu, b->vurgu_dolgu, b->vurgu_dolgu_metin, b->vurgu_acik, b->metin, b->metin_soluk,
                               b->zemin, b->zemin_alt, b->cizgi, b->olumlu, b->uyari, b->olumsuz}) {
      // ASSERT ends this test on a wrong length, so the indexing and substr below never run on a
      // short string.
      ASSERT_EQ(r.size(), 7u) << r;
      EXPECT_EQ(r[0], '#');
      // Only upper-case hex digits pass, which is why onaltilik upper-cases before comparing with
      // tokens.
      for (char c : r.substr(1)) EXPECT_TRUE((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')) << r;
    }
  }
  EXPECT_EQ(KOYU.vurgu, "#8AB4FF");
  EXPECT_EQ(KOYU.vurgu_dolgu, "#8AB4FF");
  // In the light set, text on an accent fill uses the background colour itself.
  EXPECT_EQ(ACIK.vurgu_dolgu_metin, ACIK.zemin);
  EXPECT_EQ(KOYU.vurgu_dolgu_metin, "#0B1017");
  // Whole-set equality is what later tests use to tell which set is active.
  EXPECT_FALSE(ACIK == KOYU);
  EXPECT_TRUE(ACIK == ACIK);
  // The spacing scale must be exactly these six steps, in this order.
  EXPECT_EQ(belirtecler::BOSLUKLAR, (std::array<int, 6>{4, 8, 12, 16, 24, 32}));
  // No body point size is set, so the toolkit's default font size stays in effect.
  EXPECT_FALSE(belirtecler::PUNTO_GOVDE.has_value());
  EXPECT_EQ(SURUM, "1.2.1");
}

// The style name depends on three inputs: a build number, a system name and the list of styles on
// offer.
TEST(Stil, WindowsYapisinaVeListeyeGore) {
  const QStringList w11{"Fusion", "Windows", "windowsvista", "windows11"};
  const QStringList w11siz{"Fusion", "Windows", "windowsvista"};
  // One case: the inputs and the style name expected from them.
  const struct {
    int derleme;
    const char* sistem;
    QStringList liste;
    const char* beklenen;
  } durumlar[] = {
      {22000, "Windows", w11, "windows11"},
      {21999, "Windows", w11, "Fusion"},
      {19044, "Windows", w11, "Fusion"},
      {22631, "Windows", w11siz, "Fusion"},
      {22631, "Windows", {"Fusion", "Windows11"}, "Fusion"},
      {26100, "linux", w11, "Fusion"},
      {26100, "windows", w11, "Fusion"},
  };
  // Traced from the table: 22000 with "Windows" and a list holding "windows11" gives "windows11";
  // 21999 gives "Fusion". Matching is exact: "windows" as the system or "Windows11" in the list
  // also falls back to "Fusion".
  for (const auto& d : durumlar)
    EXPECT_EQ(tema::_stil_adi(d.derleme, d.sistem, d.liste), QString(d.beklenen)) << d.derleme << " " << d.sistem;
  // This machine: Qt 6.4 on Linux has no "windows11".
  EXPECT_EQ(secilecek_stil(), QStringLiteral("Fusion"));
}

TEST(Palet, IkiTabloDevreDisiSatirlarDahil) {
  // One palette role per row: its active and disabled colours for the light scheme, then for the
  // dark one.
  const struct {
    QPalette::ColorRole rol;
    const char* acik;
    const char* acik_kapali;
    const char* koyu;
    const char* koyu_kapali;
  } satirlar[] = {
      {QPalette::Window, "#FFFFFF", "#FFFFFF", "#0B1017", "#0B1017"},
      {QPalette::WindowText, "#0F141B", "#566171", "#EEF2F7", "#9AA7B6"},
      {QPalette::Base, "#FFFFFF", "#FFFFFF", "#121923", "#0B1017"},
      {QPalette::AlternateBase, "#F5F7FA", "#F5F7FA", "#121923", "#121923"},
      {QPalette::ToolTipBase, "#F5F7FA", "#F5F7FA", "#121923", "#121923"},
      {QPalette::ToolTipText, "#0F141B", "#0F141B", "#EEF2F7", "#EEF2F7"},
      {QPalette::Text, "#0F141B", "#566171", "#EEF2F7", "#9AA7B6"},
      {QPalette::PlaceholderText, "#566171", "#566171", "#9AA7B6", "#9AA7B6"},
      {QPalette::Button, "#F5F7FA", "#F5F7FA", "#121923", "#121923"},
      {QPalette::ButtonText, "#0F141B", "#566171", "#EEF2F7", "#9AA7B6"},
      {QPalette::BrightText, "#B4232A", "#B4232A", "#FF7B80", "#FF7B80"},
      {QPalette::Link, "#2B62D9", "#2B62D9", "#8AB4FF", "#8AB4FF"},
      {QPalette::LinkVisited, "#2B62D9", "#2B62D9", "#8AB4FF", "#8AB4FF"},
      {QPalette::Highlight, "#2B62D9", "#F5F7FA", "#8AB4FF", "#121923"},
      {QPalette::HighlightedText, "#FFFFFF", "#566171", "#0B1017", "#9AA7B6"},
  };
  const QPalette acik = tema::_palet_kur(Sema::Acik);
  const QPalette koyu = tema::_palet_kur(Sema::Koyu);
  // An unknown scheme must build the same palette as light; only the Active group is compared for
  // it.
  const QPalette bilinmiyor = tema::_palet_kur(Sema::Bilinmiyor);
  for (const auto& s : satirlar) {
    // Active and Inactive must match, so one column of expected values serves both groups.
    for (auto grup : {QPalette::Active, QPalette::Inactive}) {
      EXPECT_EQ(onaltilik(acik.color(grup, s.rol)), s.acik) << s.rol;
      EXPECT_EQ(onaltilik(koyu.color(grup, s.rol)), s.koyu) << s.rol;
      // Every colour is fully opaque, so comparing names without alpha loses nothing.
      EXPECT_EQ(acik.color(grup, s.rol).alpha(), 255);
      EXPECT_EQ(koyu.color(grup, s.rol).alpha(), 255);
    }
    EXPECT_EQ(onaltilik(acik.color(QPalette::Disabled, s.rol)), s.acik_kapali) << s.rol;
    EXPECT_EQ(onaltilik(koyu.color(QPalette::Disabled, s.rol)), s.koyu_kapali) << s.rol;
    EXPECT_EQ(bilinmiyor.color(QPalette::Active, s.rol), acik.color(QPalette::Active, s.rol)) << s.rol;
  }
}

// The indicator drawn into a 13 x 13 image by Fusion alone and by the theme's proxy style.
struct Gosterge {
  // The same indicator drawn by Fusion alone and by the theme's style, for pixel comparison.
  QImage fusion, tema;
};

// Draws one element twice with an identical option; only the enabled flag varies between calls.
Gosterge ciz(QStyle::PrimitiveElement oge, bool etkin) {
  std::unique_ptr<QStyle> fusion(QStyleFactory::create("Fusion"));
  // The proxy gets its own Fusion instance, separate from the one drawn alone.
  tema::TessarwindStili vekil(QStyleFactory::create("Fusion"));
  QStyleOptionButton secenek;
  secenek.rect = QRect(0, 0, 13, 13);
  // Unchecked, so the comparison concerns the frame rather than a check mark.
  secenek.state = QStyle::State_Off;
  if (etkin) secenek.state |= QStyle::State_Enabled;
  secenek.palette = tema::_palet_kur(Sema::Acik);
  // Both images start transparent, so every pixel compared is one a style painted.
  Gosterge g{QImage(13, 13, QImage::Format_ARGB32_Premultiplied), QImage(13, 13, QImage::Format_ARGB32_Premultiplied)};
  g.fusion.fill(Qt::transparent);
  g.tema.fill(Qt::transparent);
  {
    // The painter lives in its own block so it ends its painting before the image is returned.
    QPainter p(&g.fusion);
    fusion->drawPrimitive(oge, &secenek, &p);
  }
  {
    QPainter p(&g.tema);
    vekil.drawPrimitive(oge, &secenek, &p);
  }
  return g;
}

// Fusion's drawing with the outline drawn over it `kat` times: Fusion draws an item-view check
// through its proxy as a check box, so that one gets the outline twice.
QImage cerceveli(QImage resim, bool etkin, bool yuvarlak, int kat) {
  QPainter p(&resim);
  // The muted text colour of the light palette; disabled uses the same colour at alpha 110.
  p.setPen(QPen(QColor(0x56, 0x61, 0x71, etkin ? 255 : 110), 1));
  p.setBrush(Qt::NoBrush);
  // Antialiasing only for the round outline, so the square's edges land on whole pixels.
  if (yuvarlak) p.setRenderHint(QPainter::Antialiasing, true);
  // Each pass blends the pen again, so a translucent outline drawn twice comes out darker; kat
  // must match what the theme draws.
  for (int i = 0; i < kat; ++i) {
    if (yuvarlak)
      p.drawEllipse(QRect(0, 0, 12, 12));
    else
      p.drawRect(QRect(0, 0, 12, 12));
  }
  return resim;
}

TEST(GostergeCercevesi, SolukMetinRengindeKapalidaAlfa110) {
  const struct {
    QStyle::PrimitiveElement oge;
    bool yuvarlak;
    int kat;
  } ogeler[] = {
      {QStyle::PE_IndicatorCheckBox, false, 1},
      {QStyle::PE_IndicatorItemViewItemCheck, false, 2},
      {QStyle::PE_IndicatorRadioButton, true, 1},
  };
  // Each element is checked enabled and disabled, and the images must match pixel for pixel.
  for (const auto& o : ogeler) {
    for (bool etkin : {true, false}) {
      const Gosterge g = ciz(o.oge, etkin);
      EXPECT_EQ(g.tema, cerceveli(g.fusion, etkin, o.yuvarlak, o.kat)) << o.oge << " " << etkin;
    }
  }
  // The square's edges are exactly the outline colour when enabled, whatever Fusion drew there.
  const Gosterge kutu = ciz(QStyle::PE_IndicatorCheckBox, true);
  // Corners and the middles of three edges must hold the outline colour exactly, with no trace of
  // Fusion beneath.
  for (QPoint n : {QPoint(0, 0), QPoint(12, 12), QPoint(0, 6), QPoint(12, 6), QPoint(6, 12)})
    EXPECT_EQ(kutu.tema.pixelColor(n), QColor(0x56, 0x61, 0x71)) << n.x() << "," << n.y();
  // Disabled: the outline pixel is the colour at alpha 110 over Fusion's pixel.
  const Gosterge kapali = ciz(QStyle::PE_IndicatorCheckBox, false);
  // Disabled, the outline is blended at alpha 110 over Fusion's pixel, so the edge is not the
  // plain colour.
  EXPECT_NE(kapali.tema.pixelColor(0, 6), QColor(0x56, 0x61, 0x71));
}

TEST(GostergeCercevesi, BaskaOgelerDokunulmaz) {
  // PE_Frame without a widget: the frame of a view, not of a text field.
  for (auto oge : {QStyle::PE_PanelButtonCommand, QStyle::PE_FrameFocusRect, QStyle::PE_Frame}) {
    // For these elements the theme's drawing must equal Fusion's exactly.
    const Gosterge g = ciz(oge, true);
    EXPECT_EQ(g.tema, g.fusion) << oge;
  }
}

TEST(GostergeCercevesi, IlerlemeCubuguVurguDolgusuyla) {
  tema::TessarwindStili vekil(QStyleFactory::create("Fusion"));
  QProgressBar cubuk;
  cubuk.setStyle(&vekil);
  cubuk.setPalette(tema::_palet_kur(Sema::Acik));
  cubuk.setTextVisible(false);
  cubuk.setRange(0, 100);
  cubuk.setValue(60);
  cubuk.resize(160, 20);
  // At 60 of 100 on a 160 px bar, about 96 px are filled, so x = 40 on the middle row lies inside
  // the fill.
  const QColor dolu = cubuk.grab().toImage().pixelColor(40, 10);
  const QColor vurgu(0x2B, 0x62, 0xD9);
  // The summed channel differences from the light accent may be at most 60.
  EXPECT_LE(std::abs(dolu.red() - vurgu.red()) + std::abs(dolu.green() - vurgu.green()) +
                std::abs(dolu.blue() - vurgu.blue()),
            60)  // Fusion shades the fill slightly
      << dolu.name().toStdString();
}

// A header text wider than its label area: the theme draws what Fusion draws for the text cut
// with an ellipsis, where Fusion alone would cut the centred text at both ends. A text that
// fits is left to Fusion.
TEST(Baslik, UzunMetinUcNoktayla) {
  std::unique_ptr<QStyle> fusion(QStyleFactory::create("Fusion"));
  tema::TessarwindStili vekil(QStyleFactory::create("Fusion"));
  const QString uzun = QString::fromUtf8("Müşteri adı ve soyadı, fatura adresiyle birlikte");
  const auto ciz = [](const QStyle& stil, const QString& metin) {
    QStyleOptionHeaderV2 secenek;
    secenek.rect = QRect(0, 0, 80, 22);
    secenek.state = QStyle::State_Enabled;
    secenek.text = metin;
    secenek.textAlignment = Qt::AlignCenter;
    secenek.palette = tema::_palet_kur(Sema::Acik);
    QImage resim(80, 22, QImage::Format_ARGB32_Premultiplied);
    resim.fill(Qt::white);
    QPainter p(&resim);
    stil.drawControl(QStyle::CE_HeaderLabel, &secenek, &p);
    return resim;
  };
  // The expected text is Fusion's cut of the long label, made with the default font at the full 80
  // px.
  const QString kesik = QFontMetrics(QFont()).elidedText(uzun, Qt::ElideRight, 80);
  // Requires a real cut; without the ellipsis the first comparison would prove nothing.
  ASSERT_TRUE(kesik.endsWith(QChar(0x2026)));
  EXPECT_EQ(ciz(vekil, uzun), ciz(*fusion, kesik));
  // Shows that Fusion on its own draws the long text differently, so the theme's result is its own
  // doing.
  EXPECT_NE(ciz(*fusion, uzun), ciz(*fusion, kesik));
  EXPECT_EQ(ciz(vekil, QStringLiteral("ad")), ciz(*fusion, QStringLiteral("ad")));
}

// A push button's text keeps at least 12 px to each edge, however long; a short text keeps
// Fusion's minimum width.
TEST(Dugme, MetinKenaraDegmez) {
  tema::TessarwindStili vekil(QStyleFactory::create("Fusion"));
  for (const char* metin : {"Open log folder", "Günlük klasörünü aç", "Dosyaları birleştir…", "OK"}) {
    QPushButton d(QString::fromUtf8(metin));
    d.setStyle(&vekil);
    // Text width measured the way a button measures it, mnemonics included.
    const int yazi = d.fontMetrics().size(Qt::TextShowMnemonic, d.text()).width();
    // 24 px of size hint beyond the text means at least 12 px on each side.
    EXPECT_GE(d.sizeHint().width() - yazi, 24) << metin;
    EXPECT_GE(d.sizeHint().width(), 80) << metin;
  }
}

// WCAG 2 relative luminance and contrast ratio, written out from the definition.
double parlaklik(const QColor& c) {
  // Turns an 8-bit channel into linear light: a straight division below the 0.03928 threshold, a
  // 2.4 power curve above it.
  const auto kanal = [](int v) {
    const double s = v / 255.0;
    return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * kanal(c.red()) + 0.7152 * kanal(c.green()) + 0.0722 * kanal(c.blue());
}
double karsitlik(const QColor& a, const QColor& b) {
  const double x = parlaklik(a), y = parlaklik(b);
  // The ratio is at least 1 whichever colour is lighter; white against black gives (1 + 0.05) / (0
  // + 0.05) = 21.
  return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

TEST(Karsitlik, SecimHucrelerdenAyrilir) {
  const struct {
    QPalette::ColorRole on, arka;
    // 3.0 for a selection against its surroundings, 4.5 for text drawn on the selection.
    double en_az;
  } ciftler[] = {
      {QPalette::Highlight, QPalette::Base, 3.0},
      {QPalette::Highlight, QPalette::AlternateBase, 3.0},
      {QPalette::Highlight, QPalette::Window, 3.0},
      {QPalette::HighlightedText, QPalette::Highlight, 4.5},
  };
  for (Sema sema : {Sema::Acik, Sema::Koyu}) {
    const QPalette p = tema::_palet_kur(sema);
    for (const auto& c : ciftler)
      for (auto grup : {QPalette::Active, QPalette::Inactive})
        EXPECT_GE(karsitlik(p.color(grup, c.on), p.color(grup, c.arka)), c.en_az)
            << (sema == Sema::Koyu ? "koyu " : "acik ") << c.on << " " << c.arka;
  }
}

// Every kind of text field drawn on the window colour: the outline's strongest pixel on a line
// across its left edge stands out 3:1 from the window and from the field.
TEST(Karsitlik, YaziAlaniCercevesiGorunur) {
  tema::TessarwindStili vekil(QStyleFactory::create("Fusion"));
  // Each entry builds its field inside the given parent, which owns and later deletes it.
  const std::vector<std::pair<const char*, std::function<QWidget*(QWidget*)>>> alanlar = {
      {"QLineEdit", [](QWidget* e) { return new QLineEdit(e); }},
      {"QSpinBox", [](QWidget* e) { return new QSpinBox(e); }},
      {"QComboBox duzenlenir",
       [](QWidget* e) {
         auto* k = new QComboBox(e);
         k->setEditable(true);
         return k;
       }},
      {"QPlainTextEdit", [](QWidget* e) { return new QPlainTextEdit(e); }},
  };
  for (Sema sema : {Sema::Acik, Sema::Koyu}) {
    const QPalette palet = tema::_palet_kur(sema);
    for (const auto& [ad, yap] : alanlar) {
      SCOPED_TRACE(std::string(ad) + (sema == Sema::Koyu ? " koyu" : " acik"));
      QWidget zemin;
      zemin.setAutoFillBackground(true);
      zemin.resize(200, 60);
      QWidget* alan = yap(&zemin);
      alan->setGeometry(10, 10, 180, 40);
      // Setting a style on a widget does not reach its children, so every child, inner parts
      // included, gets the theme's style.
      for (QWidget* w : zemin.findChildren<QWidget*>()) w->setStyle(&vekil);
      zemin.setStyle(&vekil);
      zemin.setPalette(palet);
      const QImage resim = zemin.grab().toImage();
      double en_iyi = 0;
      QColor cerceve;
      // Row 30 is halfway down the field, which spans 10 to 50, and x from 4 to 16 crosses its
      // left edge at x = 10.
      for (int x = 4; x <= 16; ++x) {
        const QColor c = resim.pixelColor(x, 30);
        const double k = karsitlik(c, palet.color(QPalette::Window));
        // Keeps the pixel that stands out most from the window; that pixel is taken to be the
        // outline.
        if (k > en_iyi) en_iyi = k, cerceve = c;
      }
      EXPECT_GE(en_iyi, 3.0) << cerceve.name().toStdString();
      // The same pixel must also stand out from the field's own colour.
      EXPECT_GE(karsitlik(cerceve, palet.color(QPalette::Base)), 3.0) << cerceve.name().toStdString();
    }
  }
}

// A focused field is outlined in the accent, also 3:1 from the field and the window.
TEST(Karsitlik, OdakliAlanVurguyla) {
  tema::TessarwindStili vekil(QStyleFactory::create("Fusion"));
  for (Sema sema : {Sema::Acik, Sema::Koyu}) {
    const QPalette palet = tema::_palet_kur(sema);
    QStyleOptionFrame secenek;
    secenek.rect = QRect(0, 0, 40, 20);
    secenek.state = QStyle::State_Enabled | QStyle::State_HasFocus;
    secenek.palette = palet;
    secenek.lineWidth = 1;
    QImage resim(40, 20, QImage::Format_ARGB32_Premultiplied);
    // Filled with the field colour, so pixels the frame leaves unpainted read as the field.
    resim.fill(palet.color(QPalette::Base));
    {
      QPainter p(&resim);
      vekil.drawPrimitive(QStyle::PE_FrameLineEdit, &secenek, &p);
    }
    // Left edge at mid-height, where the outline lies.
    const QColor kenar = resim.pixelColor(0, 10);
    EXPECT_GE(karsitlik(kenar, palet.color(QPalette::Base)), 3.0) << kenar.name().toStdString();
    EXPECT_GE(karsitlik(kenar, palet.color(QPalette::Window)), 3.0) << kenar.name().toStdString();
  }
}

// A disabled menu entry is drawn flat in the muted colour: dimmer than an enabled one, and no
// pixel of it brighter than that colour (an etched copy in the palette's white would be).
TEST(Karsitlik, KapaliMenuGirdisiDuzVeSoluk) {
  tema::TessarwindStili vekil(QStyleFactory::create("Fusion"));
  for (Sema sema : {Sema::Acik, Sema::Koyu}) {
    SCOPED_TRACE(sema == Sema::Koyu ? "koyu" : "acik");
    const QPalette palet = tema::_palet_kur(sema);
    QMenu menu;
    menu.setStyle(&vekil);
    menu.setPalette(palet);
    // Identical labels, so only the enabled state differs between the two entries.
    QAction* acik = menu.addAction(QStringLiteral("Sütun istatistikleri"));
    QAction* kapali = menu.addAction(QStringLiteral("Sütun istatistikleri"));
    kapali->setEnabled(false);
    menu.resize(menu.sizeHint());
    const QImage resim = menu.grab().toImage();
    // Measures one entry: its background is sampled 2 px from the entry's right edge on the middle
    // row, then every pixel is compared with it and rated for brightness.
    const auto olc = [&](QAction* a, double& en_cok_karsitlik, double& en_parlak) {
      const QRect r = menu.actionGeometry(a);
      const QColor arka = resim.pixelColor(r.right() - 2, r.center().y());
      en_cok_karsitlik = 0;
      en_parlak = 0;
      for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
          const QColor c = resim.pixelColor(x, y);
          en_cok_karsitlik = std::max(en_cok_karsitlik, karsitlik(c, arka));
          en_parlak = std::max(en_parlak, parlaklik(c));
        }
    };
    double etkin_k, etkin_p, kapali_k, kapali_p;
    olc(acik, etkin_k, etkin_p);
    olc(kapali, kapali_k, kapali_p);
    EXPECT_LT(kapali_k, etkin_k);
    // Dark: no pixel may outshine the disabled text colour. Light: the entry must still reach 3:1.
    if (sema == Sema::Koyu)
      EXPECT_LE(kapali_p, parlaklik(palet.color(QPalette::Disabled, QPalette::Text)) + 1e-6);
    else
      EXPECT_GE(kapali_k, 3.0);  // dimmer, still readable on the light menu
  }
}

// Follows the whole run: start light, the system goes dark, then the user's choices.
TEST(SemaDegisimi, PaletSinyalVeAliciTakipEder) {
  QApplication& app = uygulama();
  // Icons are read from the build tree, so new icons can be checked for the text colour.
  simgeler::simgeler_klasoru_ayarla(QStringLiteral(ORVANTIS_BIN "/arayuz/tessarwind_tema/simgeler"));
  // Before uygula the light set is active.
  EXPECT_EQ(etkin_belirtecler(), ACIK);  // before uygula

  QSignalSpy sinyal(tema_degisti_sinyali(), &tema::TemaSinyalleri::degisti);
  // Pinning the system scheme before uygula emits nothing, since nothing follows the scheme yet.
  tema::_sistem_semasi_sabitle(Sema::Acik);
  EXPECT_EQ(sinyal.count(), 0);  // nothing tracks the scheme before uygula
  uygula(app);
  EXPECT_EQ(sinyal.count(), 1);
  // uygula installs the theme's own style on the application.
  EXPECT_NE(qobject_cast<tema::TessarwindStili*>(app.style()), nullptr);
  EXPECT_EQ(onaltilik(app.palette().color(QPalette::Window)), "#FFFFFF");

  // What a receiver sees inside its slot: already the new set and the new palette.
  std::vector<std::pair<QString, QString>> gorulen;
  // Context object: the connection below ends with it at the end of the test.
  QObject baglam;
  // Records the tokens and the palette as seen inside the slot, to prove both are already updated
  // when the signal arrives.
  QObject::connect(tema_degisti_sinyali(), &tema::TemaSinyalleri::degisti, &baglam, [&] {
    gorulen.emplace_back(belirtecler::metin(etkin_belirtecler().zemin),
                         onaltilik(qApp->palette().color(QPalette::Window)));
  });
  // A card whose style sheet must pick up the active set's tokens after every change.
  bilesenler::Kart kart(QStringLiteral("Baslik"));
  // Colour of the first fully opaque pixel of a freshly made icon, or an empty string when there
  // is none.
  const auto renk_ornegi = [] {
    const QImage resim = simge(QStringLiteral("dismiss"), 48).pixmap(48, 48).toImage();
    for (int y = 0; y < resim.height(); ++y)
      for (int x = 0; x < resim.width(); ++x)
        if (resim.pixelColor(x, y).alpha() == 255) return onaltilik(resim.pixelColor(x, y));
    return QString();
  };
  EXPECT_EQ(renk_ornegi(), "#0F141B");

  const auto sistem = [](Sema s) { return [s] { tema::_sistem_semasi_sabitle(s); }; };
  const auto secim = [&app](std::optional<std::string> s) {
    return [&app, s] { orvantis::gorunum::renk_semasi_uygula(app, s); };
  };
  // Each step has a name, an action, whether the dark set should follow, and how many signals it
  // should emit.
  const struct {
    const char* ad;
    std::function<void()> eylem;
    bool koyu;
    int sinyal;
  } adimlar[] = {
      {"sistem koyuya", sistem(Sema::Koyu), true, 1},
      {"acik", secim("acik"), false, 1},
      {"acik iken sistem aciga", sistem(Sema::Acik), false, 0},
      {"acik iken sistem koyuya", sistem(Sema::Koyu), false, 0},
      {"koyu", secim("koyu"), true, 1},
      {"koyu yine", secim("koyu"), true, 0},
      {"sistem, sistem koyu", secim("sistem"), true, 0},
      {"koyu", secim("koyu"), true, 0},
      {"sistem aciga, koyu seciliyken", sistem(Sema::Acik), true, 0},
      {"sistem, sistem acik", secim("sistem"), false, 1},
      {"Koyu harf farki", secim("Koyu"), false, 0},
      {"dark", secim("dark"), false, 0},
      {"bos", secim(""), false, 0},
      {"yok", secim(std::nullopt), false, 0},
      {"sistem koyuya, secim yok", sistem(Sema::Koyu), true, 1},
      {"sistem bilinmiyor", sistem(Sema::Bilinmiyor), false, 1},
  };
  // An explicit choice outranks the system until "sistem" is chosen again; repeats and changes
  // that leave the set as it is emit nothing; after no choice, a system change takes effect again.
  for (const auto& a : adimlar) {
    // Cleared before each step so counts and records belong to that step alone.
    sinyal.clear();
    gorulen.clear();
    a.eylem();
    EXPECT_EQ(sinyal.count(), a.sinyal) << a.ad;
    const Belirtecler& b = a.koyu ? KOYU : ACIK;
    EXPECT_EQ(etkin_belirtecler(), b) << a.ad;
    EXPECT_EQ(onaltilik(app.palette().color(QPalette::Window)), belirtecler::metin(b.zemin)) << a.ad;
    EXPECT_EQ(onaltilik(app.palette().color(QPalette::Disabled, QPalette::Text)), belirtecler::metin(b.metin_soluk))
        << a.ad;
    // The card's style sheet must contain the new set's secondary background and line colours.
    EXPECT_TRUE(kart.styleSheet().contains(belirtecler::metin(b.zemin_alt))) << a.ad;
    EXPECT_TRUE(kart.styleSheet().contains(belirtecler::metin(b.cizgi))) << a.ad;
    EXPECT_EQ(renk_ornegi(), belirtecler::metin(b.metin)) << a.ad;
    // Every receiver call must have seen the new background both in the tokens and in the palette.
    for (const auto& [belirtec, palet] : gorulen) {
      EXPECT_EQ(belirtec, belirtecler::metin(b.zemin)) << a.ad;
      EXPECT_EQ(palet, belirtecler::metin(b.zemin)) << a.ad;
    }
    // One record per signal, so the receiver ran exactly as often as the spy counted.
    EXPECT_EQ(static_cast<int>(gorulen.size()), a.sinyal) << a.ad;
  }
  // Releases the pinned system scheme, so later tests see the real source again.
  tema::_sistem_semasi_sabitle(std::nullopt);
}

}  // namespace
