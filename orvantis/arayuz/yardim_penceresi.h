#pragma once
// The built-in offline help: topics on the left, the topic's Markdown page on the right. Pages
// live in yardim/<language>/<topic>.md beside the program; a page missing in the active
// language falls back to English, one missing in both shows empty. Interface thread only.
#include <QDialog>
#include <QListWidget>
#include <QString>
#include <QTextBrowser>
#include <array>
#include <filesystem>
#include <optional>
#include <string_view>

namespace orvantis::yardim_penceresi {

// One topic: its file stem and its title key ("yardim." + stem). Row i of the list is KONULAR[i].
struct Konu {
  std::string_view kok;
  std::string_view baslik_anahtari;
};
inline constexpr std::array<Konu, 13> KONULAR = {{
    {"baslarken", "yardim.baslarken"},
    {"gezinme", "yardim.gezinme"},
    {"arama", "yardim.arama"},
    {"siralama_filtre", "yardim.siralama_filtre"},
    {"istatistik", "yardim.istatistik"},
    {"kodlama_ayrac", "yardim.kodlama_ayrac"},
    {"disari_aktarma", "yardim.disari_aktarma"},
    {"bol_birlestir", "yardim.bol_birlestir"},
    {"sql", "yardim.sql"},
    {"ayarlar", "yardim.ayarlar"},
    {"kisayollar", "yardim.kisayollar"},
    {"gizlilik", "yardim.gizlilik"},
    {"sorun", "yardim.sorun"},
}};

// KLASOR: `yardim` beside the program, links resolved, unless set here (tests point elsewhere);
// none returns to that.
std::filesystem::path klasor();
void klasor_ayarla(const std::optional<std::filesystem::path>& yol);

// KLASOR/dil/konu.md when that file exists, else KLASOR/en/konu.md (existing or not).
std::filesystem::path konu_yolu(std::string_view konu, std::string_view dil);

class YardimPenceresi : public QDialog {
  Q_OBJECT
 public:
  // Opens at the topic whose stem is exactly `konu`; an unknown stem opens the first topic.
  explicit YardimPenceresi(const QString& konu = QStringLiteral("baslarken"), QWidget* ebeveyn = nullptr);

  QListWidget* liste;
  QTextBrowser* govde;

 private slots:
  void _sec(int satir);
};

// How a window opens the help on F1: a new help window at `konu` over `ebeveyn`, run through
// modal::ac.
void yardim_ac(const QString& konu, QWidget* ebeveyn);

}  // namespace orvantis::yardim_penceresi
