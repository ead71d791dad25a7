/*
 * Builds the theme's fonts and its three styled widgets. Fonts are taken from the system font
 * database by role, and the fixed-pitch font falls back to an installed fixed-pitch family when
 * the system face is not really fixed. Kart, IstatistikKutusu and BirincilDugme each build their
 * style sheet in the constructor from tema::etkin_belirtecler(). Each then connects the same slot
 * to the theme-changed signal, so a scheme switch rebuilds the sheet. IstatistikKutusu reuses
 * Kart's layout and sheet and adds only its caption colour.
 */
#include "orvantis/arayuz/tessarwind_tema/bilesenler.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QStringList>

#include "orvantis/arayuz/tessarwind_tema/belirtecler.h"
#include "orvantis/arayuz/tessarwind_tema/tema.h"

namespace tessarwind_tema::bilesenler {

namespace b = belirtecler;
using belirtecler::metin;

QFont genel_yazi() { return QFontDatabase::systemFont(QFontDatabase::GeneralFont); }

QFont sabit_yazi() {
  QFont yazi = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  // QFontInfo reports the face actually resolved, so a system fixed font that maps to a
  // proportional face fails here and the search below starts.
  if (QFontInfo(yazi).fixedPitch()) return yazi;
  const QStringList aileler = QFontDatabase::families();
  // Outline faces first: a bitmap face does not scale with the size or the screen.
  for (const bool olcekli : {true, false}) {
    for (const QString& aile : aileler) {
      // Private families are skipped; on the first pass a family must also be smoothly scalable,
      // while the second pass accepts bitmap faces.
      if (QFontDatabase::isPrivateFamily(aile) || !QFontDatabase::isFixedPitch(aile) ||
          (olcekli && !QFontDatabase::isSmoothlyScalable(aile)))
        continue;
      // Only the family list is replaced, so the system fixed font's point size is kept; the
      // TypeWriter hint steers matching towards fixed-pitch faces.
      yazi.setFamilies({aile});
      yazi.setStyleHint(QFont::TypeWriter);
      return yazi;
    }
  }
  // No fixed-pitch family is installed, so the system font is returned as it is.
  return yazi;
}

QFont _yazi(const QWidget* kaynak, std::optional<int> punto, bool kalin) {
  QFont yazi = kaynak->font();
  // An empty punto, such as PUNTO_GOVDE, leaves the source font's size untouched.
  if (punto) yazi.setPointSize(*punto);
  yazi.setBold(kalin);
  return yazi;
}

QFont baslik_yazisi(const QWidget* kaynak) { return _yazi(kaynak, b::PUNTO_BASLIK, b::KALIN_BASLIK); }

QFont alt_baslik_yazisi(const QWidget* kaynak) { return _yazi(kaynak, b::PUNTO_ALT_BASLIK, b::KALIN_ALT_BASLIK); }

Kart::Kart(const QString& baslik, QWidget* ebeveyn) : QFrame(ebeveyn) {
  setObjectName(QStringLiteral("TessarwindKart"));
  duzen = new QVBoxLayout(this);
  duzen->setContentsMargins(b::BOSLUK_16, b::BOSLUK_16, b::BOSLUK_16, b::BOSLUK_16);
  duzen->setSpacing(b::BOSLUK_8);
  if (!baslik.isEmpty()) {
    baslik_etiketi = new QLabel(baslik, this);
    // The title takes a copy of the card's font at this moment, so a later font change on the card
    // does not reach the title.
    baslik_etiketi->setFont(alt_baslik_yazisi(this));
    duzen->addWidget(baslik_etiketi);
  }
  _boya();
  // Connected after the first paint; the connection ends when this card is destroyed.
  connect(tema::tema_degisti_sinyali(), &tema::TemaSinyalleri::degisti, this, &Kart::_boya);
}

void Kart::baslik_ayarla(const QString& metin) {
  if (baslik_etiketi) baslik_etiketi->setText(metin);
}

void Kart::_boya() {
  const b::Belirtecler& t = tema::etkin_belirtecler();
  setStyleSheet(QStringLiteral("QFrame#TessarwindKart { background-color: ") + metin(t.zemin_alt) +
                QStringLiteral("; border: 1px solid ") + metin(t.cizgi) + QStringLiteral("; border-radius: ") +
                QString::number(b::YARICAP_PANEL) + QStringLiteral("px; }"));
}

IstatistikKutusu::IstatistikKutusu(const QString& aciklama_metni, QWidget* ebeveyn) : Kart(QString(), ebeveyn) {
  // Overrides Kart's spacing of 8; Kart was built with an empty title, so deger becomes the first
  // widget in the layout.
  duzen->setSpacing(b::BOSLUK_4);
  deger = new QLabel(QStringLiteral("--"), this);
  deger->setFont(baslik_yazisi(deger));
  duzen->addWidget(deger);
  aciklama = new QLabel(aciklama_metni, this);
  _aciklama_boya();
  duzen->addWidget(aciklama);
  connect(tema::tema_degisti_sinyali(), &tema::TemaSinyalleri::degisti, this, &IstatistikKutusu::_aciklama_boya);
}

void IstatistikKutusu::ayarla(const QString& deger_metni, const QString& ipucu) {
  deger->setText(deger_metni);
  setToolTip(ipucu);
}

void IstatistikKutusu::aciklama_ayarla(const QString& metin) { aciklama->setText(metin); }

void IstatistikKutusu::_aciklama_boya() {
  aciklama->setStyleSheet(QStringLiteral("color: ") + metin(tema::etkin_belirtecler().metin_soluk) +
                          QStringLiteral(";"));
}

BirincilDugme::BirincilDugme(const QString& metin, QWidget* ebeveyn) : QPushButton(metin, ebeveyn) {
  setObjectName(QStringLiteral("TessarwindBirincilDugme"));
  _boya();
  connect(tema::tema_degisti_sinyali(), &tema::TemaSinyalleri::degisti, this, &BirincilDugme::_boya);
}

void BirincilDugme::_boya() {
  const b::Belirtecler& t = tema::etkin_belirtecler();
  setStyleSheet(QStringLiteral("QPushButton#TessarwindBirincilDugme { color: ") + metin(t.vurgu_dolgu_metin) +
                QStringLiteral("; background-color: ") + metin(t.vurgu_dolgu) + QStringLiteral("; border: 1px solid ") +
                metin(t.vurgu_dolgu) + QStringLiteral("; border-radius: ") + QString::number(b::YARICAP_KONTROL) +
                QStringLiteral("px; padding: ") + QString::number(b::BOSLUK_4) + QStringLiteral("px ") +
                QString::number(b::BOSLUK_12) +
                QStringLiteral("px; font-weight: 600; }QPushButton#TessarwindBirincilDugme:disabled { color: ") +
                metin(t.metin_soluk) + QStringLiteral("; background-color: ") + metin(t.zemin_alt) +
                QStringLiteral("; border-color: ") + metin(t.cizgi) + QStringLiteral("; }"));
}

}  // namespace tessarwind_tema::bilesenler
