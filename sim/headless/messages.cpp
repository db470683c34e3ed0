#include "sim/headless/messages.h"

#include <cstdio>

#include "platform/strings.h"

namespace sim {

void Complain(const std::string& message) {
    std::fprintf(stderr, "korvex: %s\n", platform::Printable(message).c_str());
}

}  // namespace sim
