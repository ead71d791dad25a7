#pragma once

namespace orvantis::gunluk {}  // namespace orvantis::gunluk
