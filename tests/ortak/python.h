#pragma once
// The Python interpreter, for tests that decode or rebuild our outputs with code that shares
// nothing with the writers; empty when it is not installed.
#include <cstdlib>
#include <string>

namespace orvantis::test {

// An interpreter that can import `modul`.
inline std::string python(const std::string& modul) {
  for (const char* p : {"/usr/bin/python3", "python3"}) {
    const std::string komut = std::string(p) + " -c \"import " + modul + "\" >/dev/null 2>&1";
    if (std::system(komut.c_str()) == 0) return p;
  }
  return {};
}

inline std::string python_openpyxl() { return python("openpyxl"); }

}  // namespace orvantis::test
