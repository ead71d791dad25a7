#pragma once

namespace orvantis::donustur {}  // namespace orvantis::donustur
