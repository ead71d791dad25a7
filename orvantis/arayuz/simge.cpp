/*
 * Renders theme icons and the product icon at the widget's physical pixel size, then tags each
 * pixmap with the widget's device pixel ratio so that it draws at its logical size. The product
 * SVG path is the one set by urun_svg_ayarla, or else a file under the executable's directory.
 */
#include "orvantis/arayuz/simge.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QWidget>
#include <algorithm>
#include <cmath>

#include "orvantis/arayuz/tessarwind_tema/simgeler.h"

namespace orvantis::simge {

namespace {

std::optional<QString> secilen_svg;

// Having no widget, or a ratio of 0, counts as a ratio of 1.
double oran(const QWidget* widget) {
  const double r = widget ? widget->devicePixelRatioF() : 1.0;
  return r == 0 ? 1.0 : r;
}

// Round half to even (the default rounding mode), never below one pixel.
int fiziksel(int boyut, double r) { return std::max(1, static_cast<int>(std::nearbyint(boyut * r))); }

}  // namespace

QString urun_svg() {
  if (secilen_svg) return *secilen_svg;
  return QCoreApplication::applicationDirPath() + QStringLiteral("/arayuz/urun_simgesi.svg");
}

// Passing none brings back the path beside the executable.
void urun_svg_ayarla(const std::optional<QString>& yol) { secilen_svg = yol; }

QPixmap keskin_pixmap(const QWidget* widget, const QString& ad, int boyut, bool dolu) {
  const double r = oran(widget);
  // For example, 16 at ratio 1.25 gives 20 pixels and at 1.5 gives 24.
  const int f = fiziksel(boyut, r);
  // The pixmap is asked for at ratio 1.0 so that it is exactly f by f pixels before the real ratio
  // is set on it.
  QPixmap resim = tessarwind_tema::simgeler::simge(ad, f, dolu).pixmap(QSize(f, f), 1.0);
  resim.setDevicePixelRatio(r);
  return resim;
}

QIcon urun_simgesi() { return QIcon(urun_svg()); }

QPixmap urun_pixmap(const QWidget* widget, int boyut) {
  const double r = oran(widget);
  const int f = fiziksel(boyut, r);
  // A missing SVG file gives a null pixmap.
  if (!QFileInfo::exists(urun_svg())) return {};
  QPixmap resim = urun_simgesi().pixmap(QSize(f, f), 1.0);
  resim.setDevicePixelRatio(r);
  return resim;
}

}  // namespace orvantis::simge
