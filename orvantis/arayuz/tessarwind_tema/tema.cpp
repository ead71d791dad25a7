#include "orvantis/arayuz/tessarwind_tema/tema.h"

#include <QApplication>
#include <QOperatingSystemVersion>
#include <QPainter>
#include <QFontMetrics>
#include <QPen>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStyleFactory>
#include <QStyleHints>
#include <QStyleOption>
#include <QSysInfo>
#include <QTextEdit>
#include <algorithm>

#if QT_VERSION < QT_VERSION_CHECK(6, 5, 0)
#ifdef _WIN32
#include <windows.h>

#include <QAbstractNativeEventFilter>
#include <QSettings>
#include <cwchar>
#else
#include <QDBusConnection>
#include <QDBusMessage>
#endif
#endif
#include <QDBusVariant>

namespace tessarwind_tema::tema {

namespace {

using belirtecler::ACIK;
using belirtecler::KOYU;

// Never destroyed: receivers may connect before the application exists and until it ends.
TemaSinyalleri* sinyaller() {
  static auto* s = new TemaSinyalleri;
  return s;
}

// Effective scheme of the last palette rebuild; never Bilinmiyor.
Sema gecerli_sema = Sema::Acik;
// The proxy style uygula installed, while it is the application's style (the application owns it).
QPointer<QStyle> stil_nesnesi;
// The application whose palette follows the scheme, once uygula has run.
QApplication* uygulama = nullptr;
// The effective scheme last notified, to rebuild only on a change as the toolkit does.
Sema bildirilen = Sema::Bilinmiyor;
// The application's override and the tests' fixed system scheme.
std::optional<Sema> ustune;
std::optional<Sema> sabit_sistem;

void degisim_bildir() {
  const Sema yeni = etkin_sema();
  if (yeni == bildirilen) return;
  bildirilen = yeni;
  if (uygulama) _yeniden_uygula(*uygulama);
}

#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)

Sema qt_semasi(Qt::ColorScheme s) {
  switch (s) {
    case Qt::ColorScheme::Dark:
      return Sema::Koyu;
    case Qt::ColorScheme::Light:
      return Sema::Acik;
    default:
      return Sema::Bilinmiyor;
  }
}

void kaynagi_kur() {
  static bool kuruldu = false;
  if (kuruldu || !qGuiApp) return;
  kuruldu = true;
  // The handler ignores the argument: degisim_bildir asks the style hints again.
  QObject::connect(qGuiApp->styleHints(), &QStyleHints::colorSchemeChanged, qGuiApp,
                   [](Qt::ColorScheme) { degisim_bildir(); });
}

Sema kaynaktan_oku() { return qGuiApp ? qt_semasi(qGuiApp->styleHints()->colorScheme()) : Sema::Bilinmiyor; }

#else

// The system's scheme as last read from its source.
Sema izlenen_sistem = Sema::Bilinmiyor;

#ifdef _WIN32

Sema kayit_defterinden_oku() {
  QSettings ayarlar(
      QStringLiteral("HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize"),
      QSettings::NativeFormat);
  const QVariant deger = ayarlar.value(QStringLiteral("AppsUseLightTheme"));
  if (!deger.isValid()) return Sema::Bilinmiyor;
  bool tamam = false;
  const int n = deger.toInt(&tamam);
  if (!tamam) return Sema::Bilinmiyor;
  return n == 0 ? Sema::Koyu : Sema::Acik;
}

// Windows broadcasts WM_SETTINGCHANGE "ImmersiveColorSet" when the user switches light and dark.
class SemaSuzgeci : public QAbstractNativeEventFilter {
 public:
  bool nativeEventFilter(const QByteArray& tur, void* ileti, qintptr*) override {
    if (tur != "windows_generic_MSG" || !ileti) return false;
    const MSG* m = static_cast<const MSG*>(ileti);
    if (m->message == WM_SETTINGCHANGE && m->lParam &&
        std::wcscmp(reinterpret_cast<const wchar_t*>(m->lParam), L"ImmersiveColorSet") == 0) {
      izlenen_sistem = kayit_defterinden_oku();
      degisim_bildir();
    }
    return false;
  }
};

void kaynagi_kur() {
  static bool kuruldu = false;
  if (kuruldu || !QCoreApplication::instance()) return;
  kuruldu = true;
  izlenen_sistem = kayit_defterinden_oku();
  QCoreApplication::instance()->installNativeEventFilter(new SemaSuzgeci);
}

#else

inline constexpr char PORTAL_SERVIS[] = "org.freedesktop.portal.Desktop";
inline constexpr char PORTAL_YOL[] = "/org/freedesktop/portal/desktop";
inline constexpr char PORTAL_ARAYUZ[] = "org.freedesktop.portal.Settings";
inline constexpr char GORUNUS[] = "org.freedesktop.appearance";
inline constexpr char RENK_SEMASI[] = "color-scheme";
// A local call to a running portal; kept short because the interface thread waits for it.
inline constexpr int PORTAL_SURE_MS = 250;

// The portal's color-scheme: 1 prefers dark, 2 prefers light, anything else no preference.
Sema portaldan_oku() {
  QDBusConnection veriyolu = QDBusConnection::sessionBus();
  if (!veriyolu.isConnected()) return Sema::Bilinmiyor;
  QDBusMessage istek =
      QDBusMessage::createMethodCall(QString::fromLatin1(PORTAL_SERVIS), QString::fromLatin1(PORTAL_YOL),
                                     QString::fromLatin1(PORTAL_ARAYUZ), QStringLiteral("Read"));
  istek << QString::fromLatin1(GORUNUS) << QString::fromLatin1(RENK_SEMASI);
  const QDBusMessage cevap = veriyolu.call(istek, QDBus::Block, PORTAL_SURE_MS);
  if (cevap.type() != QDBusMessage::ReplyMessage || cevap.arguments().isEmpty()) return Sema::Bilinmiyor;
  // Read answers a variant that itself holds a variant.
  QVariant deger = cevap.arguments().constFirst();
  for (int i = 0; i < 4 && deger.metaType() == QMetaType::fromType<QDBusVariant>(); ++i)
    deger = deger.value<QDBusVariant>().variant();
  bool tamam = false;
  const uint n = deger.toUInt(&tamam);
  if (!tamam) return Sema::Bilinmiyor;
  if (n == 1) return Sema::Koyu;
  if (n == 2) return Sema::Acik;
  return Sema::Bilinmiyor;
}

#endif

void kaynagi_kur();

#endif

}  // namespace

// Receives the desktop portal's SettingChanged signal (Linux with Qt below 6.5); the value it
// carries is not used: the source is read again.
class PortalDinleyici : public QObject {
  Q_OBJECT
 public slots:
  void ayar_degisti(const QString& ad_alani, const QString& anahtar, const QDBusVariant& deger);
};

#if QT_VERSION < QT_VERSION_CHECK(6, 5, 0) && !defined(_WIN32)

void PortalDinleyici::ayar_degisti(const QString& ad_alani, const QString& anahtar, const QDBusVariant&) {
  if (ad_alani != QLatin1String(GORUNUS) || anahtar != QLatin1String(RENK_SEMASI)) return;
  izlenen_sistem = portaldan_oku();
  degisim_bildir();
}
namespace {
void kaynagi_kur() {
  static bool kuruldu = false;
  if (kuruldu || !QCoreApplication::instance()) return;
  kuruldu = true;
  izlenen_sistem = portaldan_oku();
  QDBusConnection veriyolu = QDBusConnection::sessionBus();
  if (!veriyolu.isConnected()) return;
  auto* dinleyici = new PortalDinleyici;
  dinleyici->setParent(QCoreApplication::instance());
  veriyolu.connect(QString::fromLatin1(PORTAL_SERVIS), QString::fromLatin1(PORTAL_YOL),
                   QString::fromLatin1(PORTAL_ARAYUZ), QStringLiteral("SettingChanged"), dinleyici,
                   SLOT(ayar_degisti(QString, QString, QDBusVariant)));
}
Sema kaynaktan_oku() {
  kaynagi_kur();
  return izlenen_sistem;
}
}  // namespace

#else

void PortalDinleyici::ayar_degisti(const QString&, const QString&, const QDBusVariant&) {}

#endif

#if QT_VERSION < QT_VERSION_CHECK(6, 5, 0) && defined(_WIN32)

namespace {
Sema kaynaktan_oku() {
  kaynagi_kur();
  return izlenen_sistem;
}
}  // namespace

#endif

TessarwindStili::TessarwindStili(QStyle* taban) : QProxyStyle(taban) {}

namespace {

// A text field takes typing: a line edit, or a plain or rich text editor that is not read-only.
bool yazi_alani_mi(const QWidget* w) {
  if (const auto* d = qobject_cast<const QPlainTextEdit*>(w)) return !d->isReadOnly();
  if (const auto* d = qobject_cast<const QTextEdit*>(w)) return !d->isReadOnly();
  return false;
}

}  // namespace

void TessarwindStili::drawPrimitive(PrimitiveElement oge, const QStyleOption* secenek, QPainter* boyaci,
                                    const QWidget* widget) const {
  QProxyStyle::drawPrimitive(oge, secenek, boyaci, widget);
  if (oge == PE_FrameLineEdit || (oge == PE_Frame && yazi_alani_mi(widget))) {
    alan_cercevesi(secenek, boyaci, oge == PE_FrameLineEdit);
    return;
  }
  if (oge != PE_IndicatorCheckBox && oge != PE_IndicatorItemViewItemCheck && oge != PE_IndicatorRadioButton) return;
  QColor renk = belirtecler::renk(etkin_belirtecler().metin_soluk);
  if (!(secenek->state & State_Enabled)) renk.setAlpha(110);
  boyaci->save();
  boyaci->setPen(QPen(renk, 1, Qt::SolidLine));
  boyaci->setBrush(Qt::NoBrush);
  // One pixel less on the right and at the bottom keeps the 1-pixel pen inside the area.
  const QRect dikdortgen = secenek->rect.adjusted(0, 0, -1, -1);
  if (oge == PE_IndicatorRadioButton) {
    boyaci->setRenderHint(QPainter::Antialiasing, true);
    boyaci->drawEllipse(dikdortgen);
  } else {
    boyaci->drawRect(dikdortgen);
  }
  boyaci->restore();
}

void TessarwindStili::drawComplexControl(ComplexControl oge, const QStyleOptionComplex* secenek, QPainter* boyaci,
                                         const QWidget* widget) const {
  QProxyStyle::drawComplexControl(oge, secenek, boyaci, widget);
  // Fusion draws a spin box's frame itself, not through the line edit's.
  if (const auto* kutu = qstyleoption_cast<const QStyleOptionSpinBox*>(secenek); oge == CC_SpinBox && kutu && kutu->frame)
    alan_cercevesi(secenek, boyaci, true);
}

void TessarwindStili::alan_cercevesi(const QStyleOption* secenek, QPainter* boyaci, bool yuvarlak) {
  // Fusion outlines a field in the window colour darkened, next to invisible on the dark
  // background. The outline goes over it in the muted text colour (the palette's placeholder
  // text), in the accent fill (its link colour) while the field has the focus.
  QColor renk =
      secenek->palette.color(secenek->state & State_HasFocus ? QPalette::Link : QPalette::PlaceholderText);
  if (!(secenek->state & State_Enabled)) renk.setAlpha(110);
  boyaci->save();
  boyaci->setPen(QPen(renk, 1, Qt::SolidLine));
  boyaci->setBrush(Qt::NoBrush);
  if (yuvarlak) {
    // Fusion's own rounded outline, on the same half-pixel grid, so that it is covered.
    boyaci->setRenderHint(QPainter::Antialiasing, true);
    boyaci->translate(0.5, 0.5);
    boyaci->drawRoundedRect(secenek->rect.adjusted(0, 0, -1, -1), 2, 2);
  } else {
    boyaci->drawRect(secenek->rect.adjusted(0, 0, -1, -1));
  }
  boyaci->restore();
}

void TessarwindStili::drawControl(ControlElement oge, const QStyleOption* secenek, QPainter* boyaci,
                                  const QWidget* widget) const {
  const auto* baslik = qstyleoption_cast<const QStyleOptionHeader*>(secenek);
  if (oge != CE_HeaderLabel || !baslik) {
    QProxyStyle::drawControl(oge, secenek, boyaci, widget);
    return;
  }
  // Fusion (Qt 6.4) clips a header text wider than its section at both ends of the centred
  // text: it is cut to the width with an ellipsis at its end.
  const auto kisalt = [&](auto kopya) {
    int genislik = kopya.rect.width();
    if (!kopya.icon.isNull()) genislik -= proxy()->pixelMetric(PM_SmallIconSize, &kopya, widget) + 2;
    kopya.text = QFontMetrics(boyaci->font()).elidedText(kopya.text, Qt::ElideRight, std::max(0, genislik));
    QProxyStyle::drawControl(oge, &kopya, boyaci, widget);
  };
  if (const auto* v2 = qstyleoption_cast<const QStyleOptionHeaderV2*>(secenek))
    kisalt(QStyleOptionHeaderV2(*v2));
  else
    kisalt(QStyleOptionHeader(*baslik));
}

QSize TessarwindStili::sizeFromContents(ContentsType tur, const QStyleOption* secenek, const QSize& icerik,
                                        const QWidget* widget) const {
  QSize boyut = QProxyStyle::sizeFromContents(tur, secenek, icerik, widget);
  // Fusion leaves about three pixels between a push button's text and its edge, so a text
  // longer than its 80-pixel minimum touches the frame: at least 12 a side.
  if (tur == CT_PushButton) boyut.setWidth(std::max(boyut.width(), icerik.width() + 2 * belirtecler::BOSLUK_12));
  return boyut;
}

int TessarwindStili::styleHint(StyleHint ipucu, const QStyleOption* secenek, const QWidget* widget,
                               QStyleHintReturn* donus) const {
  // Etched disabled text is drawn twice, once in the palette's Light role, which the palette
  // leaves at the toolkit's white: in the dark scheme a disabled menu entry would stand out
  // brighter than the enabled ones. Disabled text is drawn flat in its muted colour.
  if (ipucu == SH_EtchDisabledText) return 0;
  return QProxyStyle::styleHint(ipucu, secenek, widget, donus);
}

QString _stil_adi(int derleme, const QString& sistem, const QStringList& mevcut_stiller) {
  if (sistem == QLatin1String("Windows") && derleme >= WINDOWS11_TABAN_DERLEME &&
      mevcut_stiller.contains(QStringLiteral("windows11"), Qt::CaseSensitive))
    return QStringLiteral("windows11");
  return QStringLiteral("Fusion");
}

QString secilecek_stil() {
#ifdef _WIN32
  // Qt asks RtlGetVersion, which gives the true build whatever the manifest declares.
  const QString sistem = QStringLiteral("Windows");
  const int derleme = QOperatingSystemVersion::current().microVersion();
#else
  const QString sistem = QSysInfo::kernelType();
  const int derleme = 0;
#endif
  return _stil_adi(derleme, sistem, QStyleFactory::keys());
}

QPalette _palet_kur(Sema sema) {
  const belirtecler::Belirtecler& b = sema == Sema::Koyu ? KOYU : ACIK;
  QPalette p;
  const auto hepsi = [&](QPalette::ColorRole rol, std::string_view belirtec) {
    p.setColor(rol, belirtecler::renk(belirtec));
  };
  const auto kapali = [&](QPalette::ColorRole rol, std::string_view belirtec) {
    p.setColor(QPalette::Disabled, rol, belirtecler::renk(belirtec));
  };
  hepsi(QPalette::Window, b.zemin);
  hepsi(QPalette::WindowText, b.metin);
  hepsi(QPalette::Base, sema == Sema::Koyu ? b.zemin_alt : b.zemin);
  hepsi(QPalette::AlternateBase, b.zemin_alt);
  hepsi(QPalette::ToolTipBase, b.zemin_alt);
  hepsi(QPalette::ToolTipText, b.metin);
  hepsi(QPalette::Text, b.metin);
  hepsi(QPalette::PlaceholderText, b.metin_soluk);
  hepsi(QPalette::Button, b.zemin_alt);
  hepsi(QPalette::ButtonText, b.metin);
  hepsi(QPalette::BrightText, b.olumsuz);
  hepsi(QPalette::Link, b.vurgu_dolgu);
  hepsi(QPalette::LinkVisited, b.vurgu_dolgu);
  // The selection is the accent fill with its own text colour: the light accent lies within
  // about 1.1:1 of the cells, too close to see which cells are selected.
  hepsi(QPalette::Highlight, b.vurgu_dolgu);
  hepsi(QPalette::HighlightedText, b.vurgu_dolgu_metin);
#if QT_VERSION >= QT_VERSION_CHECK(6, 6, 0)
  hepsi(QPalette::Accent, b.vurgu);
#endif
  kapali(QPalette::WindowText, b.metin_soluk);
  kapali(QPalette::Text, b.metin_soluk);
  kapali(QPalette::ButtonText, b.metin_soluk);
  kapali(QPalette::PlaceholderText, b.metin_soluk);
  kapali(QPalette::Highlight, b.zemin_alt);
  kapali(QPalette::HighlightedText, b.metin_soluk);
  kapali(QPalette::Base, b.zemin);
  kapali(QPalette::Button, b.zemin_alt);
  return p;
}

void _yeniden_uygula(QApplication& app) {
  gecerli_sema = etkin_sema() == Sema::Koyu ? Sema::Koyu : Sema::Acik;
  app.setPalette(_palet_kur(gecerli_sema));
  emit sinyaller()->degisti();
}

void uygula(QApplication& app) {
  const QString stil = secilecek_stil();
  if (stil == QLatin1String("Fusion")) {
    auto* vekil = new TessarwindStili(QStyleFactory::create(QStringLiteral("Fusion")));
    stil_nesnesi = vekil;
    app.setStyle(vekil);
  } else {
    stil_nesnesi = nullptr;
    app.setStyle(stil);
  }
  uygulama = &app;
  kaynagi_kur();
  bildirilen = etkin_sema();
  _yeniden_uygula(app);
}

const belirtecler::Belirtecler& etkin_belirtecler() { return gecerli_sema == Sema::Koyu ? KOYU : ACIK; }

TemaSinyalleri* tema_degisti_sinyali() { return sinyaller(); }

Sema sistem_semasi() {
  if (sabit_sistem) return *sabit_sistem;
  return kaynaktan_oku();
}

Sema etkin_sema() {
  if (ustune) return *ustune;
  return sistem_semasi();
}

void renk_semasi_iste(Sema sema) {
  if (sema == Sema::Bilinmiyor) {
    renk_semasi_birak();
    return;
  }
  ustune = sema;
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
  if (qGuiApp)
    qGuiApp->styleHints()->setColorScheme(sema == Sema::Koyu ? Qt::ColorScheme::Dark : Qt::ColorScheme::Light);
#endif
  degisim_bildir();
}

void renk_semasi_birak() {
  ustune.reset();
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
  if (qGuiApp) qGuiApp->styleHints()->unsetColorScheme();
#endif
  degisim_bildir();
}

void _sistem_semasi_sabitle(std::optional<Sema> sema) {
  sabit_sistem = sema;
  degisim_bildir();
}

}  // namespace tessarwind_tema::tema

#include "tema.moc"
