#pragma once
// A fresh folder for one test, removed with everything in it at the end.
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>

namespace orvantis::test {

class GeciciKlasor {
 public:
  GeciciKlasor() {
    std::random_device rd;
    yol_ =
        std::filesystem::temp_directory_path() / ("orvantis_test_" + std::to_string(rd()) + "_" + std::to_string(rd()));
    std::filesystem::create_directories(yol_);
  }
  ~GeciciKlasor() {
    std::error_code e;
    std::filesystem::remove_all(yol_, e);
  }
  GeciciKlasor(const GeciciKlasor&) = delete;
  GeciciKlasor& operator=(const GeciciKlasor&) = delete;

  const std::filesystem::path& yol() const { return yol_; }
  std::filesystem::path operator/(std::string_view ad) const { return yol_ / ad; }

  // Writes bytes to a file in the folder and returns its path.
  std::filesystem::path yaz(std::string_view ad, std::string_view baytlar) const {
    auto p = yol_ / ad;
    std::ofstream f(p, std::ios::binary);
    f.write(baytlar.data(), static_cast<std::streamsize>(baytlar.size()));
    return p;
  }

  static std::string oku(const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
  }

 private:
  std::filesystem::path yol_;
};

}  // namespace orvantis::test
