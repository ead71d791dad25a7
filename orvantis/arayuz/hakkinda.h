#pragma once
// The about window: product icon, name and slogan, version, copyright year, the support mail
// link, links to the privacy and open-source notice pages, a privacy sentence, and a button that
// opens the log folder through the window that opened it. Built once; nothing changes while it is
// open.
#include <QDialog>
#include <QLabel>
#include <functional>

namespace orvantis::hakkinda {

class HakkindaPenceresi : public QDialog {
  Q_OBJECT
 public:
  // The log button calls `log_klasoru_ac`; without it the button does nothing.
  explicit HakkindaPenceresi(QWidget* ebeveyn = nullptr, std::function<void()> log_klasoru_ac = {});

  QLabel* surum;
  QLabel* baglantilar;
};

}  // namespace orvantis::hakkinda
