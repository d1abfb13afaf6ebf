// Placeholder bodies until the screens land.
#include "ui/help.h"
#include "ui/main_screen.h"
#include "ui/prompts.h"
namespace ddsvfo {
void draw_static_screen() {}
void draw_values() {}
std::string format_hex_byte(std::uint8_t) { return "00"; }
void prompt_multiplier(int) {}
void prompt_offset(int) {}
void prompt_dds_clock() {}
void prompt_inversion_mask() {}
void prompt_slowdown() {}
void show_help() {}
}  // namespace ddsvfo
