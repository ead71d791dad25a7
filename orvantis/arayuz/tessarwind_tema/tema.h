#pragma once
// Style, palette and colour-scheme tracking of the theme. uygula(app) chooses the style
// (Fusion with an indicator-outline correction unless Windows 11 offers "windows11"), installs
// the palette built from the token set of the effective colour scheme, and rebuilds it each
// time that scheme changes; after every rebuild, once the new palette is installed, the one
// theme-changed signal fires. Everything runs on the interface thread.
//
// The colour scheme. The toolkit reports the system's scheme from Qt 6.5 and takes an
// application override from Qt 6.8; below that the theme keeps both itself:
//   system scheme  Qt >= 6.5: QStyleHints::colorScheme. Below: Windows reads
//                  AppsUseLightTheme again on WM_SETTINGCHANGE "ImmersiveColorSet"; Linux
//                  reads the desktop portal's org.freedesktop.appearance color-scheme over
//                  D-Bus and follows its SettingChanged signal; no bus or portal: unknown.
//   override       renk_semasi_iste / renk_semasi_birak (QStyleHints::setColorScheme and
//                  unsetColorScheme from Qt 6.8 on).
//   effective      the override when one is set, else the system's scheme; unknown counts as
//                  light. The palette is rebuilt only when the effective scheme changes, as the
//                  toolkit notifies only then.
#include <QObject>
#include <QPalette>
#include <QProxyStyle>
#include <QString>
#include <QStringList>
#include <optional>

#include "orvantis/arayuz/tessarwind_tema/belirtecler.h"

class QApplication;

namespace tessarwind_tema::tema {

// The first Windows build that counts as Windows 11.
inline constexpr int WINDOWS11_TABAN_DERLEME = 22000;

// A colour scheme as the system reports it; the palette knows only light and dark.
enum class Sema { Bilinmiyor, Acik, Koyu };

// The one holder of the theme-changed signal.
class TemaSinyalleri : public QObject {
  Q_OBJECT
 signals:
  void degisti();
};

// Fusion with the boundaries of controls made visible, at least 3:1 against what surrounds
// them (WCAG 1.4.11); Fusion's own, derived from the window colour, is nearly invisible in the
// dark scheme:
//   - the frame of check boxes, item-view checks and radio buttons drawn again in `metin_soluk`;
//   - the outline of text fields (line edits, spin boxes, editable combo boxes, editable text
//     editors) drawn again in `metin_soluk`, in `vurgu_dolgu` while focused, both taken from
//     the widget's palette;
// both at alpha 110 when disabled. Disabled text is drawn flat, never etched; a header text
// wider than its section ends in an ellipsis; a push button keeps 12 px beside its text.
// Owns the base style it wraps.
class TessarwindStili : public QProxyStyle {
  Q_OBJECT
 public:
  explicit TessarwindStili(QStyle* taban);
  void drawPrimitive(PrimitiveElement oge, const QStyleOption* secenek, QPainter* boyaci,
                     const QWidget* widget = nullptr) const override;
  void drawComplexControl(ComplexControl oge, const QStyleOptionComplex* secenek, QPainter* boyaci,
                          const QWidget* widget = nullptr) const override;
  void drawControl(ControlElement oge, const QStyleOption* secenek, QPainter* boyaci,
                   const QWidget* widget = nullptr) const override;
  QSize sizeFromContents(ContentsType tur, const QStyleOption* secenek, const QSize& icerik,
                         const QWidget* widget = nullptr) const override;
  int styleHint(StyleHint ipucu, const QStyleOption* secenek = nullptr, const QWidget* widget = nullptr,
                QStyleHintReturn* donus = nullptr) const override;

 private:
  // The outline of a text field over `secenek->rect`: Fusion's rounded one or a plain rectangle.
  static void alan_cercevesi(const QStyleOption* secenek, QPainter* boyaci, bool yuvarlak);
};

// One-time set-up: style, first palette, signal, scheme tracking. A second call chooses the
// style and rebuilds again but adds no second tracking connection.
void uygula(QApplication& app);

// The token set of the effective scheme of the last rebuild; ACIK before uygula.
const belirtecler::Belirtecler& etkin_belirtecler();

// "windows11" or "Fusion", decided by this machine; changes nothing.
QString secilecek_stil();

// The theme-changed signal: connect with the receiving widget as context, e.g.
//   connect(tema_degisti_sinyali(), &TemaSinyalleri::degisti, this, &Kart::_boya);
TemaSinyalleri* tema_degisti_sinyali();

// The application's scheme override: a scheme asked for, or none to follow the system again.
// The palette follows when the effective scheme changes.
void renk_semasi_iste(Sema sema);
void renk_semasi_birak();

// The system's scheme as its source reports it now, and the effective scheme (override first).
Sema sistem_semasi();
Sema etkin_sema();

// The pure style decision: "windows11" when `sistem` is "Windows", `derleme` is at least
// 22000 and `mevcut_stiller` holds "windows11" exactly; else "Fusion".
QString _stil_adi(int derleme, const QString& sistem, const QStringList& mevcut_stiller);
// A new palette from the token set of `sema` (KOYU for dark, else ACIK).
QPalette _palet_kur(Sema sema);
// Reads the effective scheme from its source (never a notification's argument), installs the
// palette, then emits the signal.
void _yeniden_uygula(QApplication& app);
// For tests: fixes the system's scheme (none returns to the real source) and notifies the
// change as the system would, so the palette follows when the effective scheme changed.
void _sistem_semasi_sabitle(std::optional<Sema> sema);

}  // namespace tessarwind_tema::tema
