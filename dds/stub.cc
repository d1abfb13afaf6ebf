// Placeholder bodies until the DDS link lands.
#include "dds/dds.h"
#include "dds/line_driver.h"
#include "dds/port_backends.h"
#include "dds/port_io.h"
namespace ddsvfo {
namespace { std::string g_problem; }
std::uint16_t port_base = 0;
std::uint8_t output_latch = 0;
bool freq1_active = false;
std::uint16_t printer_port_address(int) { return 0; }
void port_write() {}
void port_set_bits(std::uint8_t) {}
void port_clear_bits(std::uint8_t) {}
// Returns at once whatever the count, so no time passes here.
void slowdown_delay(std::uint16_t) {}
// 3 means both select bits set, the same value the line driver's test expects with no port
// attached.
int read_select_pins() { return 3; }
void dds_send_word(std::uint16_t) {}
void dds_load_frequency(std::int32_t) {}
void dds_load_phase(std::uint16_t, std::uint16_t) {}
void dds_initialise() {}
const std::string& dds_port_problem() { return g_problem; }
// Always fails: the message goes through `e`, which must not be null, and the caller gets a null
// pointer it has to check before use.
std::unique_ptr<PortBackend> make_port_backend(const PortOptions&, std::string* e) { *e = "no port yet"; return nullptr; }
}  // namespace ddsvfo
