// SPDX-License-Identifier: GPL-3.0-or-later
// The PC's three printer ports: the number the operator chooses (1..3), the
// I/O address of its data register (the status register is the next one),
// and how the screen names the address. Written once here; the port seam,
// the backends and the main screen all read this table.
#ifndef DDSVFO_PORT_PRINTER_PORTS_H_
#define DDSVFO_PORT_PRINTER_PORTS_H_

#include <cstdint>

namespace ddsvfo {

struct PrinterPort {
  int number;             // as stored in the settings, 1..3
  std::uint16_t address;  // data register; status at address + 1
  const char* hex;        // the address as the screen shows it
};

inline constexpr PrinterPort kPrinterPorts[3] = {
    {1, 0x278, "0x278"},
    {2, 0x378, "0x378"},
    {3, 0x3BC, "0x3BC"},
};

// The table row of printer port `number`.
// REQUIRES: 1 <= number <= 3; the settings file's load repairs any other
// number, and the P key steps 1, 2, 3, 1.
constexpr const PrinterPort& printer_port(int number) { return kPrinterPorts[number - 1]; }

// The status register's bits that the program reads, the external VFO
// selector: pin 12 in bit 5, pin 13 in bit 4, each 1 while its pin is high.
inline constexpr std::uint8_t kStatusPin12 = 0x20;
inline constexpr std::uint8_t kStatusPin13 = 0x10;

// The status byte of a link that has only those two inputs (GPIO lines, an
// FTDI chip): every other bit high, as on a port with nothing else wired.
constexpr std::uint8_t status_of_select_pins(bool pin12, bool pin13) {
  return static_cast<std::uint8_t>(0xCF | (pin12 ? kStatusPin12 : 0) | (pin13 ? kStatusPin13 : 0));
}

}  // namespace ddsvfo

#endif  // DDSVFO_PORT_PRINTER_PORTS_H_
