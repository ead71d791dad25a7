#pragma once
// The copies of UTF-16/32 files to UTF-8 that the main window opens in their place, each on a
// thread of its own. Only the last one started counts; one cancelled or replaced meanwhile still
// reports, so that its copy can be deleted.
#include <QObject>
#include <atomic>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "orvantis/arayuz/is.h"

namespace orvantis::donusum_isleri {

// How a conversion ended: the UTF-8 copy, or none (cancelled, or failed when `basarisiz`).
struct DonusumSonucu {
  std::optional<std::filesystem::path> hedef;
  bool basarisiz = false;
};

class Donusumler : public QObject {
  Q_OBJECT

 public:
  // `bitti` hears every conversion's outcome on the interface thread, by its number.
  using Bitti = std::function<void(int no, const DonusumSonucu& sonuc)>;
  Donusumler(Bitti bitti, QObject* ebeveyn);
  ~Donusumler() override;

  // Starts copying `kaynak` to `hedef`, cancelling the one before; returns its number.
  int baslat(const std::filesystem::path& kaynak, const std::filesystem::path& hedef);
  // Cancels the last one; it still counts until it has reported.
  void iptal_et();
  // Cancels the last one, which counts no more.
  void vazgec();
  // `no` is the last one started.
  bool son_mu(int no) const { return no == son_; }
  // `no` is the last one started and was not cancelled.
  bool gecerli(int no) const { return son_mu(no) && !iptal_.kalkti(); }
  // The last one's percentage; -1 when it has reported.
  double yuzde() const;
  // Conversions started whose outcome has not come back yet, replaced ones included.
  std::size_t sayi() const { return isler_.size(); }

 private:
  Bitti bitti_;
  iptal::Bayrak iptal_;
  int son_ = 0;
  std::map<int, std::unique_ptr<is::Is<DonusumSonucu>>> isler_;
};

}  // namespace orvantis::donusum_isleri
