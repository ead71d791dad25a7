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
#include <string>
#include <vector>

#include "orvantis/sistem/disari.h"

class QCheckBox;
class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class QTimer;

namespace orvantis::arka_plan {
class ArkaPlanIsi;
}

namespace orvantis::disari_penceresi {
class BicimSecici;
}

namespace orvantis::birlestir_penceresi {

// A background job's function: percentage callback and cancel query in, the merge's result out.
using IlerlemeYuzde = std::function<void(double yuzde)>;
using IptalSorgusu = std::function<bool()>;
using BirlestirmeIslevi = std::function<disari::Sonuc(const IlerlemeYuzde& ilerleme, const IptalSorgusu& iptal)>;

// The job function of a merge of `yollar` (in this order, repeats allowed) into `hedef`. It
// touches nothing until called. Progress 0-50 while indexing (by bytes), 50-100 while writing (by
// data records). Fails with DisariHatasi "utf16" (the input's file name), "iptal", or the
// engine's codes; an operating-system error passes out unchanged. The inputs and `korunanlar`
// (paths that must never be replaced, such as the open document's) are refused as the target.
// Every index it opened is closed on every way out.
BirlestirmeIslevi birlestirme_isi(std::vector<std::string> yollar, std::string hedef, disari::CsvBicimi bicim,
                                  bool baslik, std::vector<std::string> korunanlar = {});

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

  QPointer<arka_plan::ArkaPlanIsi> isi;  // the running job; null before the first and once it has reported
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
  void _bitti(const QVariant& sonuc);
  void _hata(const QString& kod, const QString& ayrinti);
  void _ilerleme();
  void _yardim();

 private:
  Korunanlar korunanlar_;
  QTimer* _zamanlayici;
  bool calisiyor_ = false;  // a started job has not reported its outcome yet
};

}  // namespace orvantis::birlestir_penceresi
