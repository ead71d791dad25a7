#include "orvantis/arayuz/hucre_temsilcisi.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPen>
#include <cmath>

namespace orvantis::hucre_temsilcisi {

HizliTemsilci::HizliTemsilci(std::vector<bool> sag_hizali, QObject* ebeveyn)
    : QStyledItemDelegate(ebeveyn), sag_hizali_(std::move(sag_hizali)) {}

void HizliTemsilci::paint(QPainter* p, const QStyleOptionViewItem& secenek, const QModelIndex& idx) const {
  const bool secili = secenek.state & QStyle::State_Selected;
  const QPalette& palet = secenek.palette;
  if (secili) p->fillRect(secenek.rect, palet.color(QPalette::Highlight));
  const QString metin = idx.data(Qt::DisplayRole).toString();
  if (!metin.isEmpty()) {
    const QRect r = secenek.rect.adjusted(KENAR, 0, -KENAR, 0);
    const int sutun = idx.column();
    const bool sag = sutun >= 0 && static_cast<std::size_t>(sutun) < sag_hizali_.size() && sag_hizali_[sutun];
    const int hiza = (sag ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
    p->setPen(palet.color(secili ? QPalette::HighlightedText : QPalette::Text));
    p->drawText(r, hiza, secenek.fontMetrics.elidedText(metin, Qt::ElideRight, r.width()));
  }
  if (secenek.state & QStyle::State_HasFocus) {
    // The selection is filled with the accent itself: on a selected cell the frame takes the
    // selection's text colour.
#if QT_VERSION >= QT_VERSION_CHECK(6, 6, 0)
    QPen kalem(palet.color(secili ? QPalette::HighlightedText : QPalette::Accent));
#else
    QPen kalem(palet.color(secili ? QPalette::HighlightedText : QPalette::Link));
#endif
    kalem.setWidth(1);
    p->setPen(kalem);
    p->drawRect(secenek.rect.adjusted(0, 0, -1, -1));
  }
}

QSize HizliTemsilci::sizeHint(const QStyleOptionViewItem& secenek, const QModelIndex& idx) const {
  // As wide as paint() needs to draw the text whole: fitting a column to its contents uses it.
  // The advance is taken in fractions of a pixel and rounded up: the whole-pixel advance rounds
  // to the nearest pixel, and the elision in paint() cuts a text that is wider than its room by
  // any fraction ("Selçuk "Hoca" Ü…").
  QSize boyut = QStyledItemDelegate::sizeHint(secenek, idx);
  const qreal metin = QFontMetricsF(secenek.font).horizontalAdvance(idx.data(Qt::DisplayRole).toString());
  boyut.setWidth(static_cast<int>(std::ceil(metin)) + 2 * KENAR);
  return boyut;
}

}  // namespace orvantis::hucre_temsilcisi
