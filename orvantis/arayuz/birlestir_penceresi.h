#pragma once
// Merge of several files that share a header into one CSV file: the job function (each input
// indexed by an index of its own, then the export engine's merge) and the dialog that builds the
// ordered input list, runs the job on a background thread, shows its progress and outcome, and
// stays open for the next merge.
//
// States of the dialog: idle (list and its buttons, Start and Close enabled; Cancel and the
// progress bar hidden; poll timer stopped) and running (from Start until the job's one outcome
// signal; the list, its buttons, Start and Close disabled). The job belongs to no window and
// deletes itself once it has reported; a dialog that closes first cancels it and drops its outcome.
#include <QDialog>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "orvantis/arayuz/is.h"
#include "orvantis/sistem/disari.h"
#include "orvantis/sistem/is_sonucu.h"

class QCheckBox;
class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;

namespace orvantis::disari_penceresi {
class BicimSecici;
}

namespace orvantis::ilerleme_yoklamasi {
class IlerlemeYoklamasi;
}

namespace orvantis::birlestir_penceresi {

// The paths the merge must never replace, read when Start is pressed (the open document's).
using Korunanlar = std::function<std::vector<std::string>()>;

class BirlestirPenceresi : public QDialog {
  Q_OBJECT
 public:
  explicit BirlestirPenceresi(const QStringList& ilk_dosyalar = {}, QWidget* ebeveyn = nullptr,
                              Korunanlar korunanlar = {});
  ~BirlestirPenceresi() override;

  // The input paths in merge order.
  QStringList yollar() const;

  std::unique_ptr<is::Is<disari::Sonuc>> isi;  // the running job; null before the first and once it has reported
  QListWidget* liste;
  QPushButton* ekle;
  QPushButton* kaldir;
  QPushButton* yukari;
  QPushButton* asagi;
  QCheckBox* baslik;
  disari_penceresi::BicimSecici* bicim;
  QProgressBar* cubuk;
  QLabel* durum;
  QPushButton* baslat;
  QPushButton* iptal;
  QPushButton* kapat_dugmesi;
  // Seconds that closing waits for a running job.
  double bekleme_suresi = 10;

 public slots:
  void reject() override;

 private slots:
  void _ekle();
  void _kaldir();
  void _tasi(int yon);
  void _birlestir();
  void _calisiyor(bool evet);
  void _iptal();

 private:
  void _bitti(is_sonucu::Sonuc<disari::Sonuc> sonuc);
  void _hata(const is_sonucu::Hata& hata);
  Korunanlar korunanlar_;
  ilerleme_yoklamasi::IlerlemeYoklamasi* _yoklama;
  bool calisiyor_ = false;  // a started job has not reported its outcome yet
};

}  // namespace orvantis::birlestir_penceresi
