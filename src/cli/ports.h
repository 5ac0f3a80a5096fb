// What srsdiag-cli does differently per platform: listing the serial ports.
#pragma once

#include <string>

#ifdef _WIN32
#define SRSDIAG_CLI_DEFAULT_COM1 "\\\\.\\COM1"
#else
#define SRSDIAG_CLI_DEFAULT_COM1 "/dev/ttyS0"
#endif

namespace srs::cli {

// Prints the serial devices found and what COM1..COM4 stand for. Returns the
// exit code.
int ListPorts();

} // namespace srs::cli
