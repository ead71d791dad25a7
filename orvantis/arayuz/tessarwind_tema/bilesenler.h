#pragma once
// The special widgets and text styles: the title and subtitle fonts, the card `Kart`, the
// statistic box `IstatistikKutusu` and the accent-filled primary button `BirincilDugme`. These
// three are the only widgets that carry style sheets; each builds its sheet from the active
// token set and builds it again on every theme change. A window holds at most one primary
// button; it does not make itself the default button (call setDefault(true) for Enter).
#include <QFont>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QString>
#include <QVBoxLayout>
#include <optional>

namespace tessarwind_tema::bilesenler {

// The system's fonts, asked for by their role and never by a family name that may be missing:
// the general font of every window, and the fixed-pitch font of code and SQL text. Where the
// face the system names for the fixed role is missing and would be drawn proportionally, the
// first fixed-pitch family installed stands in, at the system's size.
QFont genel_yazi();
QFont sabit_yazi();

// A copy of `kaynak`'s font at 14 pt bold (title) or 11 pt bold (subtitle); the widget itself is
// not changed.
QFont baslik_yazisi(const QWidget* kaynak);
QFont alt_baslik_yazisi(const QWidget* kaynak);
// A copy of `kaynak`'s font, at `punto` points when given (none keeps its size), with the bold
// flag set to `kalin`.
QFont _yazi(const QWidget* kaynak, std::optional<int> punto, bool kalin);

// A framed card: `duzen` (margins 16, spacing 8) holds an optional subtitle label first, then
// whatever the owner adds. Object name "TessarwindKart".
class Kart : public QFrame {
  Q_OBJECT
 public:
  explicit Kart(const QString& baslik = {}, QWidget* ebeveyn = nullptr);
  // Replaces the title text; a card made without a title keeps having none.
  void baslik_ayarla(const QString& metin);

  QVBoxLayout* duzen;
  QLabel* baslik_etiketi = nullptr;

 private slots:
  void _boya();
};

// A card that shows one large value (`deger`, "--" at first, title font) over a muted caption.
class IstatistikKutusu : public Kart {
  Q_OBJECT
 public:
  explicit IstatistikKutusu(const QString& aciklama = {}, QWidget* ebeveyn = nullptr);
  // Shows `deger`; the tooltip belongs to the whole box, and an empty `ipucu` removes it.
  void ayarla(const QString& deger, const QString& ipucu = {});
  void aciklama_ayarla(const QString& metin);

  QLabel* deger;
  QLabel* aciklama;

 private slots:
  void _aciklama_boya();
};

// The primary button of a window. Object name "TessarwindBirincilDugme".
class BirincilDugme : public QPushButton {
  Q_OBJECT
 public:
  explicit BirincilDugme(const QString& metin = {}, QWidget* ebeveyn = nullptr);

 private slots:
  void _boya();
};

}  // namespace tessarwind_tema::bilesenler
