#pragma once
// The dialogs that collect the choices of an export, conversion or split, and the pieces they
// share: the CSV target-format picker, the save dialog of a target, the question before extra
// workbook parts replace files, and the completion text of a finished job. Nothing here writes a
// file: the callers read the choices right after the dialog returns and start the work
// themselves.
#include <QDialog>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "orvantis/arayuz/belge.h"
#include "orvantis/sistem/disari.h"

class QButtonGroup;
class QComboBox;
class QLineEdit;
class QRadioButton;
class QSpinBox;

namespace orvantis::disari_penceresi {

// One entry of a picker table: the value that goes into the format, the key of its text.
struct Secenek {
  std::optional<std::string_view> deger;  // none only for "keep the source's line ends"
  std::string_view anahtar;
};

// Target encodings: the export engine's names, in its order (the first is the default).
inline constexpr std::array<Secenek, 4> KODLAMA_ADLARI{{
    {"utf-8-sig", "disari.kodlama.utf8_bom"},
    {"utf-8", "disari.kodlama.utf8"},
    {"cp1254", "disari.kodlama.cp1254"},
    {"cp1252", "disari.kodlama.cp1252"},
}};
// Target delimiters; the keys are shared with the main window's Delimiter menu ("&" marks).
inline constexpr std::array<Secenek, 4> AYRACLAR{{
    {";", "ayrac.secim.noktali_virgul"},
    {",", "ayrac.secim.virgul"},
    {"\t", "ayrac.secim.sekme"},
    {"|", "ayrac.secim.dikey"},
}};
// Target line ends; none keeps every record's own (the default).
inline constexpr std::array<Secenek, 3> SATIR_SONLARI{{
    {std::nullopt, "disari.satir_sonu.kaynak"},
    {"\r\n", "disari.satir_sonu.crlf"},
    {"\n", "disari.satir_sonu.lf"},
}};

// Three combo boxes (encoding, delimiter, line end) that yield a CSV target format. The current
// entries are the choice; the widget keeps nothing else.
class BicimSecici : public QWidget {
  Q_OBJECT
 public:
  // `ayrac` is the delimiter to preselect (one character); any other text, empty included,
  // preselects ";".
  explicit BicimSecici(const QString& ayrac = {}, QWidget* ebeveyn = nullptr);

  disari::CsvBicimi bicim() const;

  QComboBox* kodlama;
  QComboBox* ayrac;
  QComboBox* satir_sonu;
};

// What a target is written as: a CSV export, a workbook export, or the conversion of the whole
// file to CSV.
enum class Tur { csv, excel, donustur };
// The kinds' names in the texts' keys, in the order of Tur.
inline constexpr std::array<std::string_view, 3> TUR_ADLARI{"csv", "excel", "donustur"};
inline std::string_view tur_metni(Tur tur) { return TUR_ADLARI[static_cast<std::size_t>(tur)]; }

// The export and convert dialog; the conversion has no scope.
class DisariPenceresi : public QDialog {
  Q_OBJECT
 public:
  // `gorunum_satir`: the current view's row count, formatted, or none without a view;
  // `dosya_satir`: the file's data records, formatted; `ayrac`: the source's delimiter.
  DisariPenceresi(Tur tur, const std::optional<QString>& gorunum_satir, const QString& dosya_satir,
                  const QString& ayrac, QWidget* ebeveyn = nullptr);

  // GORUNUM (the current view, in file order) or DOSYA (the whole file; always for the
  // conversion). The caller makes a view in force sorted SIRALI.
  belge::Kapsam kapsam() const;

  const Tur tur;
  QButtonGroup* kapsam_grubu;
  QRadioButton* gorunum;
  QRadioButton* dosya;
  BicimSecici* bicim = nullptr;  // null for a workbook
};

// The save dialog of an export target: the workbook filter for a workbook, else the CSV one,
// opening at `varsayilan`. The chosen extension (".csv" or ".xlsx") is added to a typed name that
// does not already end in it ("satis.2024" too). The dialog asks nothing about an existing file:
// its caller refuses protected targets first, then asks with ustune_onayi. Returns the chosen
// path, or an empty text when cancelled.
QString hedef_sec(QWidget* ebeveyn, Tur tur, const QString& varsayilan);

// True when an export that writes the files `adlar` (its target, or the workbook parts from
// disari::excel_parca_adlari) may go ahead: at once when none of them exists, else after the user
// answered Yes to the question naming the existing file (one name) or the existing parts.
bool ustune_onayi(QWidget* ebeveyn, const std::vector<std::string>& adlar);

// The completion text of a finished export, conversion or split.
QString tamam_metni(const disari::Sonuc& sonuc);

// What the split dialog hands its caller.
struct BolSecimi {
  QString klasor;  // the folder field's text as typed
  QString ad;      // base name, trimmed; "parca" when blank
  disari::CsvBicimi bicim;
  std::optional<std::int64_t> parca_satir;  // rows per part for a split by row count
  std::optional<int> sutun;                 // column index for a split by value
};

// The split dialog: by row count or by the values of one column, target folder, base name,
// CSV format. It refuses to start with a rows-per-part number typed above the box's maximum
// (saying so, the number left as typed); its caller tests the folder and asks before parts are
// replaced.
class BolPenceresi : public QDialog {
  Q_OBJECT
 public:
  BolPenceresi(const QStringList& sutun_adlari, int secili_sutun, const QString& ayrac, const QString& klasor,
               const QString& ad, QWidget* ebeveyn = nullptr);

  BolSecimi secim() const;
  void accept() override;

  QButtonGroup* kip_grubu;
  QRadioButton* satir;
  QRadioButton* sutun_kip;
  QSpinBox* parca;
  QComboBox* sutun;
  QLineEdit* klasor;
  QLineEdit* ad;
  BicimSecici* bicim;

 private slots:
  void _guncelle();
  void _klasor_sec();
};

}  // namespace orvantis::disari_penceresi
