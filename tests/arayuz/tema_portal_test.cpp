// The Linux source of the system's colour scheme with Qt below 6.5: the desktop portal's
// org.freedesktop.appearance color-scheme over a private session bus, served by a stand-in
// portal on a thread of its own, read at start and again on every SettingChanged.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDBusConnection>
#include <QDBusVariant>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QThread>
#include <atomic>

#include "orvantis/arayuz/tessarwind_tema/tessarwind_tema.h"

namespace {

using namespace tessarwind_tema;

constexpr char SERVIS[] = "org.freedesktop.portal.Desktop";
constexpr char YOL[] = "/org/freedesktop/portal/desktop";

// Answers Read like the real portal: a variant holding a variant holding the number.
class SahtePortal : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
 public:
  std::atomic<uint> deger{0};

 public slots:
  QDBusVariant Read(const QString& ad_alani, const QString& anahtar) {
    if (ad_alani == "org.freedesktop.appearance" && anahtar == "color-scheme")
      return QDBusVariant(QVariant::fromValue(QDBusVariant(QVariant::fromValue(deger.load()))));
    return QDBusVariant(QVariant::fromValue(QDBusVariant(QVariant::fromValue(QString()))));
  }
  void bildir(const QString& ad_alani, const QString& anahtar, uint tasinan) {
    emit SettingChanged(ad_alani, anahtar, QDBusVariant(QVariant::fromValue(tasinan)));
  }

 signals:
  void SettingChanged(const QString& ad_alani, const QString& anahtar, const QDBusVariant& deger);
};

TEST(PortalSemasi, BaslangictaOkunurDegisinceYenidenOkunur) {
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
  GTEST_SKIP() << "the toolkit reports the scheme itself";
#endif
  const QString daemon = QStandardPaths::findExecutable("dbus-daemon");
  if (daemon.isEmpty()) GTEST_SKIP() << "no dbus-daemon";
  QProcess veriyolu;
  veriyolu.start(daemon, {"--session", "--nofork", "--print-address"});
  ASSERT_TRUE(veriyolu.waitForReadyRead(10000));
  const QByteArray adres = veriyolu.readLine().trimmed();
  ASSERT_FALSE(adres.isEmpty());
  qputenv("DBUS_SESSION_BUS_ADDRESS", adres);

  QThread is_parcacigi;
  is_parcacigi.start();
  auto* portal = new SahtePortal;
  portal->deger = 1;
  QDBusConnection baglanti = QDBusConnection::connectToBus(QString::fromLatin1(adres), "sahte_portal");
  ASSERT_TRUE(baglanti.isConnected());
  ASSERT_TRUE(
      baglanti.registerObject(YOL, portal, QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals));
  ASSERT_TRUE(baglanti.registerService(SERVIS));
  // The theme's call blocks this thread, so the portal answers from another one.
  portal->moveToThread(&is_parcacigi);

  QSignalSpy sinyal(tema_degisti_sinyali(), &tema::TemaSinyalleri::degisti);
  uygula(*qobject_cast<QApplication*>(QCoreApplication::instance()));
  EXPECT_EQ(tema::sistem_semasi(), tema::Sema::Koyu);
  EXPECT_EQ(etkin_belirtecler(), KOYU);
  EXPECT_EQ(sinyal.count(), 1);

  const auto bildir = [&](const char* ad_alani, const char* anahtar, uint tasinan) {
    sinyal.clear();
    QMetaObject::invokeMethod(portal, [=] { portal->bildir(ad_alani, anahtar, tasinan); });
  };
  // Light from the source: one rebuild.
  portal->deger = 2;
  bildir("org.freedesktop.appearance", "color-scheme", 2);
  EXPECT_TRUE(sinyal.wait(5000));
  EXPECT_EQ(etkin_belirtecler(), ACIK);
  // The signal's argument is not used: the source still says light.
  bildir("org.freedesktop.appearance", "color-scheme", 1);
  EXPECT_FALSE(sinyal.wait(500));
  EXPECT_EQ(etkin_belirtecler(), ACIK);
  // Another setting changes nothing, even when the source has changed meanwhile.
  portal->deger = 1;
  bildir("org.freedesktop.appearance", "accent-color", 1);
  EXPECT_FALSE(sinyal.wait(500));
  EXPECT_EQ(etkin_belirtecler(), ACIK);
  bildir("org.freedesktop.appearance", "color-scheme", 1);
  EXPECT_TRUE(sinyal.wait(5000));
  EXPECT_EQ(etkin_belirtecler(), KOYU);
  // No preference: unknown, which counts as light.
  portal->deger = 0;
  bildir("org.freedesktop.appearance", "color-scheme", 0);
  EXPECT_TRUE(sinyal.wait(5000));
  EXPECT_EQ(tema::sistem_semasi(), tema::Sema::Bilinmiyor);
  EXPECT_EQ(etkin_belirtecler(), ACIK);

  baglanti.unregisterService(SERVIS);
  QDBusConnection::disconnectFromBus("sahte_portal");
  QMetaObject::invokeMethod(
      portal, [portal] { delete portal; }, Qt::BlockingQueuedConnection);
  is_parcacigi.quit();
  is_parcacigi.wait();
  veriyolu.kill();
  veriyolu.waitForFinished();
}

}  // namespace

#include "tema_portal_test.moc"
