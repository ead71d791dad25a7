#pragma once
// Icon pixmaps drawn at the physical pixel size of the screen that shows them, so they stay
// sharp at 125 % to 200 % scaling, and the product icon. Each call draws anew in the theme's
// colours of the moment; a caller that follows a theme or screen change calls again.
// Interface thread only.
#include <QIcon>
#include <QPixmap>
#include <QString>
#include <optional>

class QWidget;

namespace orvantis::simge {

// URUN_SVG: arayuz/urun_simgesi.svg beside the executable, as the build lays it, unless set
// here; none returns to that.
QString urun_svg();
void urun_svg_ayarla(const std::optional<QString>& yol);

// The theme's icon `ad` at `boyut` logical pixels for `widget`'s device pixel ratio (0 counts as
// 1): drawn at round-half-even(boyut x ratio) pixels, at least 1, with the ratio set on the
// pixmap. The theme's errors (missing icon, bad form, invalid SVG) reach the caller.
QPixmap keskin_pixmap(const QWidget* widget, const QString& ad, int boyut, bool dolu = false);

// The product icon from its SVG file; one that draws nothing when the file is missing.
QIcon urun_simgesi();
// The product icon for `widget` at `boyut` logical pixels; an empty pixmap without the file.
QPixmap urun_pixmap(const QWidget* widget, int boyut);

}  // namespace orvantis::simge
