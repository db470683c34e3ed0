#include "sim/headless/messages.h"

#include <cstdio>

#include "platform/strings.h"

namespace sim {

void Complain(const std::string& message) {
    std::fprintf(stderr, "korvex: %s\n", platform::Printable(message).c_str());
}

void ComplainOfUsage(const std::string& message) {
    Complain(message + " (korvex --help shows the usage)");
}

}  // namespace sim
