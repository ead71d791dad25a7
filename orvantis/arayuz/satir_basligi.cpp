/*
 * Sizes the vertical header from the model's largest row number alone. The width is that number's
 * digit count, at least EN_AZ_BASAMAK, measured as nines, plus KENAR pixels.
 */
#include "orvantis/arayuz/satir_basligi.h"

#include <QFontMetrics>
#include <algorithm>
#include <string>

namespace orvantis::satir_basligi {

qint64 en_buyuk_satir_no(const QAbstractItemModel* model) {
  const auto* m = dynamic_cast<const SatirNumarali*>(model);
  return m ? m->en_buyuk_satir_no() : 0;
}

SatirBasligi::SatirBasligi(int satir_yuksekligi, QWidget* ebeveyn) : QHeaderView(Qt::Vertical, ebeveyn) {
  setSectionResizeMode(QHeaderView::Fixed);
  setDefaultSectionSize(satir_yuksekligi);
  setSectionsClickable(false);
  setDefaultAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

QSize SatirBasligi::sizeHint() const {
  const qint64 en_buyuk = en_buyuk_satir_no(model());
  // For example, a largest row of 12345 gives 5 digits, while 42, a negative number or a model
  // that is not a SatirNumarali gives 3.
  const int basamak =
      std::max<int>(EN_AZ_BASAMAK, static_cast<int>(std::to_string(std::max<qint64>(0, en_buyuk)).size()));
  const int genislik = fontMetrics().horizontalAdvance(QString(basamak, QLatin1Char('9'))) + KENAR;
  return QSize(genislik, defaultSectionSize());
}

}  // namespace orvantis::satir_basligi
