// The dialog runner: result passed on, deletion deferred to the calling event loop in every case,
// also when exec() throws.
#include "orvantis/arayuz/modal.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <stdexcept>

#include "orvantis/arayuz/tessarwind_tema/tessarwind_tema.h"

namespace {

using orvantis::modal::ac;

void ertelenenleri_sil() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

// Arms a timer that answers the modal dialog that will be open then.
void yanitla(std::function<void(QWidget*)> yanit) {
  QTimer::singleShot(0, [yanit] {
    QWidget* w = QApplication::activeModalWidget();
    ASSERT_NE(w, nullptr);
    yanit(w);
  });
}

TEST(Modal, SonucGecerVeDiyalogSilinir) {
  QWidget ana;
  ana.show();
  const struct {
    const char* ad;
    std::function<void(QWidget*)> yanit;
    int beklenen;
  } durumlar[] = {
      {"accept", [](QWidget* w) { static_cast<QDialog*>(w)->accept(); }, 1},
      {"Escape", [](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); }, 0},
      {"close", [](QWidget* w) { w->close(); }, 0},
      {"done(7)", [](QWidget* w) { static_cast<QDialog*>(w)->done(7); }, 7},
  };
  for (const auto& d : durumlar) {
    QPointer<QDialog> diyalog = new QDialog(&ana);
    yanitla(d.yanit);
    EXPECT_EQ(ac(diyalog), d.beklenen) << d.ad;
    ASSERT_FALSE(diyalog.isNull()) << d.ad;  // still readable in the calling function
    ertelenenleri_sil();
    EXPECT_TRUE(diyalog.isNull()) << d.ad;
  }
  EXPECT_TRUE(ana.findChildren<QDialog*>().isEmpty());
}

// Runs `govde` from inside an event loop, as a slot of the program runs.
void dongude(std::function<void()> govde) {
  QEventLoop dongu;
  QTimer::singleShot(0, [&] {
    govde();
    dongu.quit();
  });
  dongu.exec();
}

TEST(Modal, MesajKutusuArayaGirseDeDiyalogYasar) {
  QWidget ana;
  ana.show();
  QPointer<QDialog> diyalog;
  dongude([&] {
    diyalog = new QDialog(&ana);
    auto* dugme = new QPushButton("x", diyalog);
    yanitla([](QWidget* w) { static_cast<QDialog*>(w)->accept(); });
    EXPECT_EQ(ac(diyalog), 1);
    // A nested event loop in the same function does not delete the dialog.
    yanitla([](QWidget* w) { static_cast<QDialog*>(w)->done(QMessageBox::Ok); });
    QMessageBox::information(&ana, "t", "m");
    ASSERT_FALSE(diyalog.isNull());
    EXPECT_EQ(dugme->text(), "x");
  });
  ertelenenleri_sil();
  EXPECT_TRUE(diyalog.isNull());
}

TEST(Modal, TemaSinyaliKapananDiyalogaUlasmaz) {
  QWidget ana;
  ana.show();
  QPointer<tessarwind_tema::BirincilDugme> dugme;
  for (int i = 0; i < 3; ++i) {
    auto* diyalog = new QDialog(&ana);
    dugme = new tessarwind_tema::BirincilDugme("x", diyalog);
    yanitla([](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); });
    ac(diyalog);
    ertelenenleri_sil();
  }
  EXPECT_TRUE(dugme.isNull());
  EXPECT_TRUE(ana.findChildren<QDialog*>().isEmpty());
  emit tessarwind_tema::tema_degisti_sinyali()->degisti();
}

class Firlatan : public QDialog {
 public:
  using QDialog::QDialog;
  int exec() override { throw std::runtime_error("exec"); }
};

TEST(Modal, ExecHatasiSilmeyiPlanladiktanSonraGecer) {
  QWidget ana;
  QPointer<QDialog> diyalog = new Firlatan(&ana);
  EXPECT_THROW(ac(diyalog), std::runtime_error);
  ASSERT_FALSE(diyalog.isNull());
  ertelenenleri_sil();
  EXPECT_TRUE(diyalog.isNull());
}

}  // namespace
