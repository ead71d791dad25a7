#pragma once
// Errors that the diagnostic log may name. The log writes an error's type by a fixed,
// unqualified class name chosen per class (never typeid, whose text differs between compilers),
// and never its message. Every layer may derive its error classes from this interface.

namespace orvantis::platform {

class AdliHata {
 public:
  virtual ~AdliHata() = default;
  // The class's own name, e.g. "SorguHatasi".
  virtual const char* ad() const noexcept = 0;
};

}  // namespace orvantis::platform
