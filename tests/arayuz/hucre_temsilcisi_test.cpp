// The cell painter, read back from the pixels of a grabbed table, and a column fitted to its
// widest value in the real table view.
#include "orvantis/arayuz/hucre_temsilcisi.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QProxyStyle>
#include <QStandardItemModel>
#include <QStyleFactory>
#include <QStyleOptionHeader>
#include <QTableView>
#include <QTest>
#include <map>
#include <string>

#include "ortak/pencere_yardimci.h"
#include "orvantis/arayuz/tablo_gorunumu.h"
#include "orvantis/arayuz/tessarwind_tema/tema.h"

using orvantis::hucre_temsilcisi::HizliTemsilci;

namespace {

const QColor SECIM(0, 0, 200), SECILI_METIN(255, 255, 0), METIN(200, 0, 0), TABAN(255, 255, 255), VURGU(0, 160, 0);

struct Tablo {
  Tablo(std::vector<bool> sag) : temsilci(std::move(sag)) {
    model.setRowCount(3);
    model.setColumnCount(3);
    QPalette p = t.palette();
    p.setColor(QPalette::Highlight, SECIM);
    p.setColor(QPalette::HighlightedText, SECILI_METIN);
    p.setColor(QPalette::Text, METIN);
    p.setColor(QPalette::Base, TABAN);
#if QT_VERSION >= QT_VERSION_CHECK(6, 6, 0)
    p.setColor(QPalette::Accent, VURGU);
#else
    p.setColor(QPalette::Link, VURGU);
#endif
    t.setPalette(p);
    t.setShowGrid(false);
    t.setModel(&model);
    t.setItemDelegate(&temsilci);
    t.resize(600, 200);
    for (int c = 0; c < 3; ++c) t.setColumnWidth(c, 150);
    t.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&t));
  }
  QImage resim() { return t.viewport()->grab().toImage(); }
  QRect hucre(int r, int c) { return t.visualRect(model.index(r, c)); }
  // Columns of the cell that hold a pixel of colour `renk` (within the cell's rows).
  std::pair<int, int> yatay_sinirlar(const QImage& im, QRect h, QColor renk) {
    int sol = INT_MAX, sag = -1;
    for (int y = h.top() + 1; y < h.bottom(); ++y)
      for (int x = h.left(); x <= h.right(); ++x)
        if (yakin(im.pixelColor(x, y), renk)) sol = std::min(sol, x), sag = std::max(sag, x);
    return {sol, sag};
  }
  static bool yakin(QColor a, QColor b) {
    return std::abs(a.red() - b.red()) < 60 && std::abs(a.green() - b.green()) < 60 &&
           std::abs(a.blue() - b.blue()) < 60;
  }
  QStandardItemModel model;
  HizliTemsilci temsilci;
  QTableView t;
};

}  // namespace

TEST(HizliTemsilci, DolguMetinRengiVeHiza) {
  Tablo t({false, true});
  t.model.setData(t.model.index(0, 0), "Şişli");
  t.model.setData(t.model.index(0, 1), "1.234,56");
  t.model.setData(t.model.index(1, 0), "İzmir");
  t.model.setData(t.model.index(1, 2), "sol");
  t.t.selectionModel()->select(t.model.index(1, 0), QItemSelectionModel::Select);
  t.t.clearFocus();
  const QImage im = t.resim();
  // Unselected cell: no fill, text in Text, 4 px from the left.
  const QRect h00 = t.hucre(0, 0);
  EXPECT_EQ(im.pixelColor(h00.left() + 1, h00.top() + 1), TABAN);
  auto [sol, sag] = t.yatay_sinirlar(im, h00, METIN);
  EXPECT_GE(sol, h00.left() + 4);
  EXPECT_LE(sol, h00.left() + 6);
  // Number column: right-aligned, 4 px in from the right edge.
  const QRect h01 = t.hucre(0, 1);
  std::tie(sol, sag) = t.yatay_sinirlar(im, h01, METIN);
  EXPECT_LE(sag, h01.right() - 4);
  EXPECT_GE(sag, h01.right() - 6);
  // A column past the flags is left-aligned.
  const QRect h12 = t.hucre(1, 2);
  std::tie(sol, sag) = t.yatay_sinirlar(im, h12, METIN);
  EXPECT_LE(sol, h12.left() + 6);
  // Selected: Highlight fill and HighlightedText.
  const QRect h10 = t.hucre(1, 0);
  EXPECT_EQ(im.pixelColor(h10.right() - 1, h10.top() + 1), SECIM);
  std::tie(sol, sag) = t.yatay_sinirlar(im, h10, SECILI_METIN);
  EXPECT_GE(sag, sol);
}

TEST(HizliTemsilci, UzunMetinUcNoktaIleKesilir) {
  Tablo t({false, true});
  const QString uzun(300, QChar('W'));
  t.model.setData(t.model.index(0, 0), uzun);
  t.model.setData(t.model.index(0, 1), uzun);
  const QImage im = t.resim();
  for (int c : {0, 1}) {
    const QRect h = t.hucre(0, c);
    auto [sol, sag] = t.yatay_sinirlar(im, h, METIN);
    EXPECT_GE(sol, h.left() + 4) << c;
    EXPECT_LE(sag, h.right() - 4) << c;
  }
  // The elided text fills the width less than one character in both alignments, so a
  // right-aligned cell still shows the start of its text.
  const int harf = t.t.fontMetrics().horizontalAdvance(QChar('W'));
  auto [sol1, sag1] = t.yatay_sinirlar(im, t.hucre(0, 1), METIN);
  EXPECT_LE(sol1, t.hucre(0, 1).left() + 4 + harf);
}

TEST(HizliTemsilci, OdakCercevesiBosSeciliHucrede) {
  Tablo t({});
  t.t.setFocus();
  t.t.selectionModel()->setCurrentIndex(t.model.index(2, 1), QItemSelectionModel::ClearAndSelect);
  ASSERT_TRUE(t.t.hasFocus());
  const QImage im = t.resim();
  const QRect h = t.hucre(2, 1);
  // On a selected cell the frame takes the selection's text colour, as the fill may be the
  // accent itself.
  EXPECT_EQ(im.pixelColor(h.left(), h.top()), SECILI_METIN);
  EXPECT_EQ(im.pixelColor(h.right(), h.bottom()), SECILI_METIN);
  EXPECT_EQ(im.pixelColor(h.center()), SECIM);
  // An empty cell neither selected nor focused: nothing drawn.
  const QRect bos = t.hucre(0, 2);
  for (int x = bos.left(); x <= bos.right(); x += 7) EXPECT_EQ(im.pixelColor(x, bos.center().y()), TABAN);
  // The current cell unselected: the accent frame on the plain cell.
  t.t.selectionModel()->setCurrentIndex(t.model.index(1, 2), QItemSelectionModel::Clear);
  const QImage im2 = t.resim();
  const QRect g = t.hucre(1, 2);
  EXPECT_EQ(im2.pixelColor(g.left(), g.top()), VURGU);
  EXPECT_EQ(im2.pixelColor(g.right(), g.bottom()), VURGU);
  EXPECT_EQ(im2.pixelColor(g.center()), TABAN);
}

namespace {

// Fusion under the theme's style, noting the header texts the style is finally asked to draw
// (after the theme has cut what does not fit).
class BaslikKaydi : public QProxyStyle {
 public:
  BaslikKaydi() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}
  void drawControl(ControlElement oge, const QStyleOption* secenek, QPainter* p, const QWidget* w) const override {
    if (const auto* b = qstyleoption_cast<const QStyleOptionHeader*>(secenek); b && oge == CE_HeaderLabel)
      cizilen[b->section] = b->text;
    QProxyStyle::drawControl(oge, secenek, p, w);
  }
  mutable std::map<int, QString> cizilen;
};

}  // namespace

// Double-clicking a header's edge fits the column to the widest value shown and to its name:
// the painter then draws every value and the name whole, in fonts whose letters are fractions
// of a pixel wide, also beside the sort indicator.
TEST(HizliTemsilci, SigdirilanSutunEnGenisDegeriTamGosterir) {
  const QStringList adlar{"ad", "Şanlıurfa nüfusu", "il"};
  const std::vector<QStringList> satirlar{{"Selçuk \"Hoca\" Ünal", "1", "Şanlıurfa"},
                                          {"İğdır Iğdır", "22", "Kahramanmaraş"},
                                          {"x", "333", "Iğdır"}};
  QStandardItemModel model(static_cast<int>(satirlar.size()), static_cast<int>(adlar.size()));
  model.setHorizontalHeaderLabels(adlar);
  for (int r = 0; r < model.rowCount(); ++r)
    for (int c = 0; c < model.columnCount(); ++c)
      model.setData(model.index(r, c), satirlar[static_cast<std::size_t>(r)][c]);
  orvantis::tablo_gorunumu::TabloGorunumu g(22);
  HizliTemsilci temsilci({false, true, false});
  g.modeli_kur(&model);
  g.temsilci_kur(&temsilci);
  auto* kayit = new BaslikKaydi;
  tessarwind_tema::tema::TessarwindStili stil(kayit);
  QHeaderView* baslik = g.yatay_baslik();
  baslik->setStyle(&stil);
  baslik->setSortIndicatorShown(true);
  baslik->setSortIndicator(1, Qt::DescendingOrder);
  g.resize(1200, 300);
  g.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&g));
  for (const double punto : {8.0, 9.0, 9.5, 10.0, 10.5, 11.0, 12.5, 14.0}) {
    QFont yazi = g.font();
    yazi.setPointSizeF(punto);
    g.ic_tablo()->setFont(yazi);
    baslik->setFont(yazi);
    for (int c = 0; c < model.columnCount(); ++c) {
      SCOPED_TRACE(std::to_string(punto) + " pt, column " + std::to_string(c));
      baslik->resizeSection(c, 20);
      QApplication::processEvents();
      const QPoint kenar(baslik->sectionViewportPosition(c) + baslik->sectionSize(c) - 1, baslik->height() / 2);
      QTest::mouseDClick(baslik->viewport(), Qt::LeftButton, Qt::NoModifier, kenar);
      QApplication::processEvents();
      // The cells as the painter cuts them: KENAR free on each side.
      const QFontMetrics olcu(g.ic_tablo()->font());
      int en_genis = olcu.horizontalAdvance(adlar[c]);
      for (int r = 0; r < model.rowCount(); ++r) {
        const QString metin = model.index(r, c).data().toString();
        en_genis = std::max(en_genis, olcu.horizontalAdvance(metin));
        const int w = g.hucre_dikdortgeni(model.index(r, c)).width() - 2 * HizliTemsilci::KENAR;
        EXPECT_EQ(olcu.elidedText(metin, Qt::ElideRight, w), metin) << "width " << w;
      }
      // The name as the header draws it.
      kayit->cizilen.clear();
      baslik->viewport()->repaint();
      EXPECT_EQ(kayit->cizilen[c], adlar[c]);
      // Fitting does not make a column needlessly wide.
      EXPECT_LT(baslik->sectionSize(c), en_genis + 60);
    }
  }
  baslik->setStyle(nullptr);
}
