// The row-number header sizes itself from the largest row number, never from its sections.
#include "orvantis/arayuz/satir_basligi.h"

#include <gtest/gtest.h>

#include <QAbstractTableModel>
#include <QFontMetrics>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>

using orvantis::satir_basligi::KENAR;
using orvantis::satir_basligi::SatirBasligi;

namespace {

// The test model reports the largest row number through SatirNumarali separately from rowCount.
// This lets a case set en_buyuk to any value without inserting rows, while istek counts every
// vertical header lookup.
class EnBuyukModel : public QAbstractTableModel, public orvantis::satir_basligi::SatirNumarali {
  Q_OBJECT
 public:
  // A valid parent gets zero rows and columns, which keeps the model a flat table.
  int rowCount(const QModelIndex& e = {}) const override { return e.isValid() ? 0 : satir; }
  int columnCount(const QModelIndex& e = {}) const override { return e.isValid() ? 0 : 2; }
  QVariant data(const QModelIndex&, int) const override { return {}; }
  QVariant headerData(int b, Qt::Orientation y, int rol) const override {
    if (y == Qt::Vertical) ++istek;
    return rol == Qt::DisplayRole ? QVariant(b + 1) : QVariant();
  }
  qint64 en_buyuk_satir_no() const override { return en_buyuk; }
  // beginInsertRows takes the first and last new row inclusively, so adding k=10000 rows to 0
  // announces rows 0..9999. en_buyuk follows the new count so the header can grow.
  void ekle(int k) {
    beginInsertRows({}, satir, satir + k - 1);
    satir += k;
    en_buyuk = satir;
    endInsertRows();
  }
  int satir = 0;
  qint64 en_buyuk = 0;
  mutable long istek = 0;
};

// The expected header width is the advance of n '9' characters in the widget's font plus KENAR.
int dokuzlar(const QWidget& w, int n) { return w.fontMetrics().horizontalAdvance(QString(n, QChar('9'))) + KENAR; }

}  // namespace

TEST(SatirBasligi, GenislikBasamakSayisindan) {
  // The 22 passed here comes back as the height of every size hint below.
  SatirBasligi b(22);
  // With no model, and with a QStandardItemModel that lacks SatirNumarali, the width stays at
  // three digits even though that model has five rows.
  EXPECT_EQ(b.sizeHint(), QSize(dokuzlar(b, 3), 22));
  QStandardItemModel baska(5, 1);
  b.setModel(&baska);
  EXPECT_EQ(b.sizeHint().width(), dokuzlar(b, 3));
  EnBuyukModel m;
  b.setModel(&m);
  const struct {
    qint64 en_buyuk;
    int basamak;
  } durumlar[] = {{0, 3}, {999, 3}, {1000, 4}, {12345678, 8}, {5000000, 7}, {120000000, 9}};
  for (const auto& d : durumlar) {
    // en_buyuk changes with no signal, so each sizeHint call must read the model's value again
    // rather than reuse an earlier width.
    m.en_buyuk = d.en_buyuk;
    EXPECT_EQ(b.sizeHint(), QSize(dokuzlar(b, d.basamak), 22)) << d.en_buyuk;
  }
}

TEST(SatirBasligi, TiklanmazBoyutlanmazHizaliVeSatirEklerkenVeriSormaz) {
  EnBuyukModel m;
  QTableView t;
  auto* b = new SatirBasligi(22, &t);
  t.setVerticalHeader(b);
  t.setModel(&m);
  t.resize(400, 300);
  t.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&t));
  EXPECT_FALSE(b->sectionsClickable());
  EXPECT_EQ(b->sectionResizeMode(0), QHeaderView::Fixed);
  EXPECT_EQ(b->defaultAlignment(), Qt::AlignRight | Qt::AlignVCenter);
  EXPECT_FALSE(b->highlightSections());
  // The count is cleared after the first paint so only lookups caused by the inserts below are
  // measured.
  m.istek = 0;
  // Ten inserts of 10000 rows give 100000 rows. A header that asked once per section would need at
  // least 100000 lookups, far above the 400 allowed.
  for (int i = 0; i < 10; ++i) m.ekle(10000);
  QTest::qWait(20);
  // Only the rows painted on screen are asked for, never the sections off screen.
  EXPECT_LT(m.istek, 400);
  // The largest row number is now 100000, which has six digits.
  EXPECT_EQ(b->width(), dokuzlar(*b, 6));
  QSignalSpy tik(b, &QHeaderView::sectionClicked);
  // The click lands in the first section; it must emit no sectionClicked and must not select a row
  // in the table.
  QTest::mouseClick(b->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(tik.count(), 0);
  EXPECT_FALSE(t.selectionModel()->hasSelection());
}

#include "satir_basligi_test.moc"
