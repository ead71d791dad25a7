/*
 * Loads a Fluent icon file from the icon folder, checks it, recolours it and renders it to a
 * square pixmap. The folder is a module-level override when one is set, and otherwise a fixed path
 * beside the executable. simge reads the file as strict UTF-8 and replaces every occurrence of the
 * source fill with the active metin colour. It throws a specific exception at each failing step,
 * and a missing file's message lists the folder's .svg names.
 */
#include "orvantis/arayuz/tessarwind_tema/simgeler.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPixmap>
#include <QStringDecoder>
#include <QSvgRenderer>
#include <algorithm>

#include "orvantis/arayuz/tessarwind_tema/belirtecler.h"
#include "orvantis/arayuz/tessarwind_tema/tema.h"

namespace tessarwind_tema::simgeler {

namespace {

// When empty, the default folder is used; set only by simgeler_klasoru_ayarla.
std::optional<QString> secilen_klasor;

std::string yerel(const QString& s) { return s.toUtf8().toStdString(); }

// The .svg names of the folder itself, sorted by code point, or "(yok)".
QString mevcut_simgeler(const QString& klasor) {
  QStringList adlar;
  const QDir dizin(klasor);
  if (dizin.exists()) {
    for (const QFileInfo& bilgi :
         dizin.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) {
      const QString ad = bilgi.fileName();
      if (ad.endsWith(QLatin1String(".svg"))) adlar << ad;
    }
  }
  if (adlar.isEmpty()) return QStringLiteral("(yok)");
  // Comparing UCS-4 sequences sorts by code point, independent of locale and of UTF-16 surrogate
  // order.
  std::sort(adlar.begin(), adlar.end(), [](const QString& a, const QString& b) { return a.toUcs4() < b.toUcs4(); });
  return adlar.join(QStringLiteral(", "));
}

}  // namespace

QString simgeler_klasoru() {
  if (secilen_klasor) return *secilen_klasor;
  const QString yol = QCoreApplication::applicationDirPath() + QStringLiteral("/arayuz/tessarwind_tema/simgeler");
  const QString gercek = QFileInfo(yol).canonicalFilePath();
  // canonicalFilePath is empty when the path does not exist, so the absolute form is the fallback.
  return gercek.isEmpty() ? QFileInfo(yol).absoluteFilePath() : gercek;
}

void simgeler_klasoru_ayarla(const std::optional<QString>& klasor) { secilen_klasor = klasor; }

QIcon simge(const QString& ad, int boyut, bool dolu) {
  const QString klasor = simgeler_klasoru();
  const QString yol = klasor + QStringLiteral("/ic_fluent_") + ad + QStringLiteral("_20_") +
                      (dolu ? QStringLiteral("filled") : QStringLiteral("regular")) + QStringLiteral(".svg");
  if (!QFileInfo::exists(yol))
    throw SimgeBulunamadi(yerel(QStringLiteral("Simge bulunamadi: ") + yol +
                                QStringLiteral("\nOnce dosyayi bu paketin simgeler/ klasorune ekleyin (kaynak: "
                                               "Microsoft Fluent UI System Icons, bkz. simgeler/KAYNAK.md).\n"
                                               "Pakette mevcut simgeler: ") +
                                mevcut_simgeler(klasor)));
  QFile dosya(yol);
  if (!dosya.open(QIODevice::ReadOnly)) throw SimgeOkunamadi(yerel(QStringLiteral("Simge okunamadi: ") + yol));
  const QByteArray baytlar = dosya.readAll();
  if (dosya.error() != QFileDevice::NoError) throw SimgeOkunamadi(yerel(QStringLiteral("Simge okunamadi: ") + yol));
  // Stateless decoding, with hasError checked after one call, rejects the whole file on any
  // invalid byte sequence.
  auto cozucu = QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString metin = cozucu(baytlar);
  if (cozucu.hasError()) throw SimgeOkunamadi(yerel(QStringLiteral("Simge UTF-8 degil: ") + yol));

  const QString kaynak = QString::fromLatin1(_KAYNAK_FILL);
  if (!metin.contains(kaynak))
    throw SimgeGecersiz(
        yerel(QStringLiteral("Simge beklenmeyen bicimde, fill='") + kaynak + QStringLiteral("' bulunamadi: ") + yol));
  // Every occurrence is replaced, so each shape drawn in the source fill takes the active text
  // colour; other colours stay as they are.
  metin.replace(kaynak, belirtecler::metin(tema::etkin_belirtecler().metin));

  QSvgRenderer cizici(metin.toUtf8());
  if (!cizici.isValid())
    throw SimgeGecersiz(yerel(QStringLiteral("Simge SVG'si Qt tarafindan gecersiz sayildi: ") + yol));
  // The pixmap is exactly boyut pixels square, and the renderer scales the SVG to fill it.
  QPixmap resim(boyut, boyut);
  resim.fill(Qt::transparent);
  {
    QPainter boyaci(&resim);
    cizici.render(&boyaci);
  }
  return QIcon(resim);
}

}  // namespace tessarwind_tema::simgeler
