#pragma once
// A latch a test opens to let a waiting body go on.
#include <condition_variable>
#include <mutex>

namespace orvantis::test {

struct Engel {
  std::mutex m;
  std::condition_variable cv;
  bool acik = false;
  void ac() {
    {
      std::lock_guard k(m);
      acik = true;
    }
    cv.notify_all();
  }
  void bekle() {
    std::unique_lock k(m);
    cv.wait(k, [&] { return acik; });
  }
};

}  // namespace orvantis::test
