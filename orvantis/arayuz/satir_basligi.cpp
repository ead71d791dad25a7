#include "orvantis/arayuz/satir_basligi.h"

#include <QFontMetrics>
#include <QMetaObject>
#include <algorithm>
#include <string>

namespace orvantis::satir_basligi {

SatirBasligi::SatirBasligi(int satir_yuksekligi, QWidget* ebeveyn) : QHeaderView(Qt::Vertical, ebeveyn) {
  setSectionResizeMode(QHeaderView::Fixed);
  setDefaultSectionSize(satir_yuksekligi);
  setSectionsClickable(false);
  setDefaultAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

QSize SatirBasligi::sizeHint() const {
  qint64 en_buyuk = 0;
  if (QAbstractItemModel* m = model()) {
    if (m->metaObject()->indexOfMethod("en_buyuk_satir_no()") >= 0) {
      QMetaObject::invokeMethod(m, "en_buyuk_satir_no", Qt::DirectConnection, Q_RETURN_ARG(qint64, en_buyuk));
    }
  }
  const int basamak =
      std::max<int>(EN_AZ_BASAMAK, static_cast<int>(std::to_string(std::max<qint64>(0, en_buyuk)).size()));
  const int genislik = fontMetrics().horizontalAdvance(QString(basamak, QLatin1Char('9'))) + KENAR;
  return QSize(genislik, defaultSectionSize());
}

}  // namespace orvantis::satir_basligi
