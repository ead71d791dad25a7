#pragma once
// The about window: product icon, name and slogan, version, copyright year, the support mail
// link, links to the privacy and open-source notice pages, a privacy sentence, and a button that
// opens the log folder through the parent window. Built once; nothing changes while it is open.
#include <QDialog>
#include <QLabel>

namespace orvantis::hakkinda {

class HakkindaPenceresi : public QDialog {
  Q_OBJECT
 public:
  explicit HakkindaPenceresi(QWidget* ebeveyn = nullptr);

  QLabel* surum;
  QLabel* baglantilar;

 private slots:
  // Calls the parent's `log_klasoru_ac()` slot or invokable when it has one; otherwise nothing.
  void _log_ac();
};

}  // namespace orvantis::hakkinda
