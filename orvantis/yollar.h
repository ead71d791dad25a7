#pragma once

namespace orvantis::yollar {}  // namespace orvantis::yollar
