#include "ui/main_screen.h"

#include <cstdint>
#include <string>
#include <string_view>

#include "base/hex.h"
#include "console/console.h"
#include "core/settings.h"
#include "port/port_io.h"
#include "port/printer_ports.h"

namespace ddsvfo {

namespace {

// "[x] " in light grey, then the value's text in light green follows.
void begin_panel_line(int row, const char* label) {
  console_move_to(3, row);
  console_set_foreground(kLightGrey);
  console_write_text(label);
  console_set_foreground(kLightGreen);
}

// A multiplier or offset line of VFO `vfo`: "[Fn] " in light grey, then
// `label`, the letter, " = ", the value and `tail` in light green.
void write_vfo_parameter(int column, int vfo, int key_number, const char* label,
                         Extended value, int decimals, const char* tail) {
  console_move_to(column, vfo + 7);
  console_set_foreground(kLightGrey);
  console_write_text("[F");
  console_write_integer(key_number, 0);
  console_write_text("] ");
  console_set_foreground(kLightGreen);
  console_write_text(label);
  console_write_char(static_cast<char>('A' + vfo));
  console_write_text(" = ");
  console_write_fixed(value, 0, decimals);
  console_write_text(tail);
}

void draw_vfo(int i) {
  const char letter = static_cast<char>('A' + i);

  console_move_to(2, i + 2);
  if (i == settings.selected_vfo) {
    console_set_foreground(kWhite);
    console_set_background(kRed);
  } else {
    console_set_foreground(kLightGrey);
    console_set_background(kBlue);
  }
  console_write_text(" VFO ");
  console_write_char(letter);
  console_write_text(" = ");
  // The 0.0001 keeps a whole number of hertz from showing one Hz low when
  // the division lands just under it.
  static const Extended kNudge = Extended::decimal("0.0001");
  console_write_fixed(Extended(settings.frequency[i]) / Extended(1000) + kNudge, 8, 3);
  console_write_text(" kHz ");
  // The red ends with the line's last blank.
  console_set_background(kBlue);

  write_vfo_parameter(3, i, i + 1, "Multiplier ", settings.multiplier[i], 2, " ");
  write_vfo_parameter(30, i, i + 5, "Offset ", settings.offset[i] / Extended(1000), 3, " kHz ");
}

// How the bytes go out, on row 21 in the frame's grey: written across the
// whole row, so that a shorter text after the P key leaves nothing of the
// longer one before it, and cut at the row's end.
void draw_port_state() {
  std::string line = io_describe_port();
  line.resize(kScreenColumns - 2, ' ');
  console_move_to(3, 21);
  console_set_foreground(kLightGrey);
  console_write_text(line);
}

}  // namespace

void draw_static_screen() {
  console_set_foreground(kLightGrey);
  console_move_to(28, 2);
  console_write_text("[ Use A,B,C,D or Up/Down to select VFO ]");
  console_move_to(28, 4);
  console_write_text("[ Use Right/Left, Shift-Right/Left, Insert/Delete,]");
  console_move_to(28, 5);
  console_write_text("[ Home/End and PgUp/PgDn for 1 Hz to 10 kHz steps ]");
  console_move_to(3, 19);
  console_write_text("[F10] for help");
  console_move_to(3, 20);
  console_write_text("[ESC] to exit");

  console_move_to(3, 24);
  console_set_foreground(kCyan);
  console_write_text("AD9832/AD9835 VFO by Quorin (v1.1)");
}

void draw_values() {
  for (int i = 0; i < kVfoCount; ++i) draw_vfo(i);

  begin_panel_line(12, "[F] ");
  console_write_text("DDS clock frequency = ");
  console_write_fixed(settings.dds_clock / Extended(1'000'000), 9, 6);
  console_write_text(" MHz ");

  begin_panel_line(13, "[S] ");
  console_write_text("Port pin slowdown   = ");
  console_write_integer(settings.slowdown, 0);

  begin_panel_line(14, "[I] ");
  console_write_text("Bit inversion mask  = 0x");
  console_write_text(format_hex(settings.inversion_mask, 2));

  begin_panel_line(15, "[P] ");
  console_write_text("Printer port number = ");
  console_write_integer(settings.port_number, 0);
  console_write_text(" (");
  console_write_text(printer_port(settings.port_number).hex);
  console_write_text(")");

  draw_port_state();

  begin_panel_line(16, "[V] ");
  console_write_text("VFO selection: ");
  console_write_text(settings.external_select ? "EXTERNAL" : "KEYBOARD");
}

void draw_network_line(std::string_view text) {
  std::string line(text);
  line.resize(kScreenColumns - 2, ' ');
  console_move_to(3, 23);
  console_set_foreground(kLightGrey);
  console_write_text(line);
  console_set_foreground(kLightGreen);
}

}  // namespace ddsvfo
