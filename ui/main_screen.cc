// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/main_screen.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>

#include "base/extended.h"
#include "base/hex.h"
#include "console/console.h"
#include "console/number_format.h"
#include "core/settings.h"
#include "core/station.h"
#include "port/port_io.h"
#include "port/printer_ports.h"

namespace ddsvfo {

namespace {

// A VFO's frequency in kHz, as the panel's table has it: frequency / 1000
// + 0.0001 in extended precision, three decimals in eight characters. For a
// whole number of hertz that is the hertz with a point before the last three
// digits: the two rounded operations are off by less than 1e-12 and the
// 18-digit decimal form by less than 1e-11, so at the third decimal the
// 0.0001 always rounds away, and on a negative frequency it leaves a
// magnitude that rounds back up to |frequency| / 1000 (the two agree on
// every int32, checked one by one). Made from the integer it costs no MPFR
// call: the frequency is the one number that changes with every tuning
// step, and after 50 ms without a key MPFR's formatting code has to be
// fetched from memory again (about 18 us here).
std::string kilohertz_text(std::int32_t hertz) {
  const long long magnitude = std::llabs(static_cast<long long>(hertz));
  const int thousandths = static_cast<int>(magnitude % 1000);
  std::string text = hertz < 0 ? "-" : "";
  text += std::to_string(magnitude / 1000);
  text += '.';
  text += static_cast<char>('0' + thousandths / 100);
  text += static_cast<char>('0' + thousandths / 10 % 10);
  text += static_cast<char>('0' + thousandths % 10);
  if (text.size() < 8) text.insert(0, 8 - text.size(), ' ');
  return text;
}

std::string decimal_text(std::int32_t value) { return format_integer(value, 0); }

// The last columns the widest texts of the ranges reach: a frequency of
// -2147483648 Hz (the line through its last blank, just before the key hints
// from column 28), a multiplier of 100.00 (before the offsets from column
// 30), an offset of -1000000.000 kHz, a clock of 500 MHz, a slowdown of
// 65535.
constexpr int kVfoLineEnd = 27;
constexpr int kMultiplierEnd = 29;
constexpr int kOffsetEnd = 62;
constexpr int kClockEnd = 43;
constexpr int kSlowdownEnd = 33;

// `count` blanks (up to a row's width), without making a string of them.
std::string_view blanks(std::size_t count) {
  static constexpr char kBlanks[kScreenColumns + 1] =
      "                                                                                ";
  return std::string_view(kBlanks, std::min<std::size_t>(count, kScreenColumns));
}

// Blanks on blue from the cursor through `last_column`. The numbers are
// written as wide as their values need, so a field that shrinks (145900.000
// kHz after a network set, then 7078.000) must wipe what its longer text
// left, or the old last characters stay on screen ("kHz z") until a clear.
void blank_through(Console& console, int last_column) {
  console.set_foreground(kWhite);
  console.set_background(kBlue);
  const int from = console.screen().cursor_column();
  if (from <= last_column) {
    console.write_text(blanks(static_cast<std::size_t>(last_column - from + 1)));
  }
}

// "[x] " in light grey, then the value's text in light green follows.
void begin_panel_line(Console& console, int row, const char* label) {
  console.move_to(3, row);
  console.set_foreground(kLightGrey);
  console.write_text(label);
  console.set_foreground(kLightGreen);
}

// A multiplier or offset line of VFO `vfo`: "[Fn] " in light grey, then
// `label`, the letter, " = ", the value and `tail` in light green.
void write_vfo_parameter(Console& console, int column, int vfo, int key_number,
                         const char* label, std::string_view value, const char* tail) {
  console.move_to(column, vfo + 7);
  console.set_foreground(kLightGrey);
  console.write_text("[F");
  console.write_char(static_cast<char>('0' + key_number));  // 1 to 8
  console.write_text("] ");
  console.set_foreground(kLightGreen);
  console.write_text(label);
  console.write_char(static_cast<char>('A' + vfo));
  console.write_text(" = ");
  console.write_text(value);
  console.write_text(tail);
}

}  // namespace

template <typename Inputs>
bool MainScreen::DrawnLine<Inputs>::still_shows(const Screen& screen, const Inputs& inputs) {
  const std::uint64_t wipe = screen.wipe();
  if (drawn_ && wipe_ == wipe && inputs_ == inputs) return true;
  drawn_ = true;
  wipe_ = wipe;
  inputs_ = inputs;
  return false;
}

void MainScreen::draw_vfo(int i) {
  const char letter = static_cast<char>('A' + i);
  const VfoSettings& settings = station_.settings;
  const bool on_air = station_.transmit.ptt && i == station_.on_air_vfo();
  const Screen& screen = console_.screen();
  if (!vfo_line_[i].still_shows(screen, {settings.frequency[i], i == settings.selected_vfo, on_air})) {
    draw_vfo_line(i, letter, on_air);
  }
  if (!multiplier_line_[i].still_shows(console_.screen(), {settings.multiplier[i]})) {
    write_vfo_parameter(console_, 3, i, i + 1, "Multiplier ",
                        multiplier_text_[i].of(settings.multiplier[i],
                                              [](Extended m) { return format_fixed(m, 0, 2); }),
                        " ");
    blank_through(console_, kMultiplierEnd);
  }
  if (!offset_line_[i].still_shows(console_.screen(), {settings.offset[i]})) {
    write_vfo_parameter(console_, 30, i, i + 5, "Offset ",
                        offset_text_[i].of(settings.offset[i],
                                          [](Extended hertz) {
                                            return format_fixed(hertz / Extended(1000), 0, 3);
                                          }),
                        " kHz ");
    blank_through(console_, kOffsetEnd);
  }
}

void MainScreen::draw_vfo_line(int i, char letter, bool on_air) {
  console_.move_to(2, i + 2);
  if (i == station_.settings.selected_vfo) {
    console_.set_foreground(kWhite);
    console_.set_background(kRed);
  } else {
    console_.set_foreground(kLightGrey);
    console_.set_background(kBlue);
  }
  console_.write_text(" VFO ");
  console_.write_char(letter);
  console_.write_text(" = ");
  console_.write_text(frequency_text_[i].of(station_.settings.frequency[i], kilohertz_text));
  console_.write_text(" kHz ");
  // The red ends with the line's last blank.
  const int after_line = console_.screen().cursor_column();
  blank_through(console_, kVfoLineEnd);
  if (on_air) {
    // Keyed: "TX" in light red just after the line, or over its last blank
    // when the widest values leave no room before the key hints.
    console_.move_to(after_line + 1 <= kVfoLineEnd ? after_line : kVfoLineEnd - 1, i + 2);
    console_.set_foreground(kLightRed);
    console_.write_text("TX");
  }
}

namespace {

// Hertz, 0 or more, as megahertz with six decimals: 7074000 gives
// "7.074000". From the integer, with no MPFR call, as kilohertz_text.
std::string megahertz_text(long long hertz) {
  char digits[24];
  char* end = digits + sizeof digits;
  char* p = end;
  for (int i = 0; i < 6; ++i, hertz /= 10) *--p = static_cast<char>('0' + hertz % 10);
  *--p = '.';
  do {
    *--p = static_cast<char>('0' + hertz % 10);
    hertz /= 10;
  } while (hertz != 0);
  return std::string(p, end);
}

// A real number of hertz in MHz to the hertz.
std::string megahertz_text(Extended hertz) {
  return format_fixed(hertz / Extended(1'000'000), 0, 6);
}

// The two parts of row 17, grey and white on red.
struct OutputRow {
  std::string text;
  std::string notice;
};

OutputRow output_row_text(const Station& station, const SelectedOutput& output, unsigned stuck) {
  const std::string name(station.chip_label.empty() ? "DDS" : station.chip_label);
  OutputRow row;
  // Formatted only for a notice: through MPFR it is the dearest part of the row.
  auto ceiling_text = [&station] { return megahertz_text(station.output_ceiling()); };
  if (!output.fits) {
    const std::string ceiling = ceiling_text();
    const bool negative = output.output.signbit();
    row.notice = name + " output " + megahertz_text(output.output) + " MHz is " +
                 (negative ? "below -" : "above ") + ceiling + " MHz: DDS stopped";
    return row;
  }
  const Extended made = Extended(output.word) * station.settings.dds_clock / station.full_scale();
  const std::int32_t hertz = round_to_word(made);  // |made| < dds_clock / 2
  row.text.reserve(kScreenColumns);
  row.text.append(name).append(" output ").append(megahertz_text(std::llabs(hertz))).append(" MHz");
  if (output.word < 0) row.text += " (negative word)";
  if (stuck == 0) return row;
  std::string who = (stuck & (stuck - 1)) == 0 ? "VFO " : "VFOs ";
  for (int i = 0, named = 0; i < kVfoCount; ++i) {
    if ((stuck >> i & 1) == 0) continue;
    if (named++ > 0) who += ", ";
    who += static_cast<char>('A' + i);
  }
  row.notice = who + ": offset x multiplier above " + ceiling_text() + " MHz";
  if (row.text.size() + 2 + row.notice.size() > kScreenColumns - 2) row.notice = who + ": offset too high";
  row.text += "  ";
  return row;
}

}  // namespace

// Row 17: the output the chip makes for the selected VFO, in the frame's
// grey: the word times the clock / 2^word_bits, to the hertz, what the chip's
// frequency register really gives. A negative word makes the mirror
// frequency: its magnitude is shown, said to be a negative word. When the
// chip cannot make the output and sleeps (selected_output), the row says so
// in white on red instead; otherwise a VFO whose offset times multiplier
// alone is above the ceiling (no frequency of it can be tuned) is named in
// white on red after the output. Written across the whole row, so that a
// shorter text leaves nothing of a longer one.
void MainScreen::draw_output_row() {
  OutputRowInputs inputs{station_.selected_output(), station_.settings.dds_clock,
                         station_.output_ceiling(), 0};
  for (int i = 0; i < kVfoCount; ++i) {
    if (!station_.vfo_can_tune(i)) inputs.stuck |= 1u << i;
  }
  if (!output_row_filled_ || !(inputs == output_row_inputs_)) {
    OutputRow row = output_row_text(station_, inputs.output, inputs.stuck);
    output_row_text_ = std::move(row.text);
    output_row_notice_ = std::move(row.notice);
    output_row_inputs_ = inputs;
    output_row_filled_ = true;
  }
  if (output_line_.still_shows(console_.screen(), inputs)) return;
  const std::string& text = output_row_text_;
  const std::size_t width = kScreenColumns - 2;
  const std::string notice = output_row_notice_.substr(0, width - std::min(width, text.size()));
  console_.move_to(3, 17);
  console_.set_foreground(kLightGrey);
  console_.write_text(text);
  if (!notice.empty()) {
    console_.set_foreground(kWhite);
    console_.set_background(kRed);
    console_.write_text(notice);
    console_.set_background(kBlue);
    console_.set_foreground(kLightGrey);
  }
  console_.write_text(blanks(width - std::min(width, text.size() + notice.size())));
}

namespace {

// A status line (the port's on row 21, the network's on row 23) in the
// frame's grey from column 3: written across the whole row, so that a
// shorter text leaves nothing of a longer one before it, and cut at the
// row's end.
void write_status_row(Console& console, int row, std::string_view text) {
  std::string line(text);
  line.resize(kScreenColumns - 2, ' ');
  console.move_to(3, row);
  console.set_foreground(kLightGrey);
  console.write_text(line);
}

}  // namespace

void MainScreen::draw_static() {
  console_.set_foreground(kLightGrey);
  console_.move_to(28, 2);
  console_.write_text("[ Use A,B,C,D or Up/Down to select VFO ]");
  console_.move_to(28, 4);
  console_.write_text("[ Use Right/Left, Shift-Right/Left, Insert/Delete,]");
  console_.move_to(28, 5);
  console_.write_text("[ Home/End and PgUp/PgDn for 1 Hz to 10 kHz steps ]");
  console_.move_to(3, 19);
  console_.write_text("[F10] for help");
  console_.move_to(3, 20);
  console_.write_text("[ESC] to exit");

  console_.move_to(3, 24);
  console_.set_foreground(kCyan);
  console_.write_text("AD9832/AD9835 VFO by Quorin (v1.1)");
}

void MainScreen::draw_values() {
  for (int i = 0; i < kVfoCount; ++i) draw_vfo(i);
  const VfoSettings& settings = station_.settings;

  if (!clock_line_.still_shows(console_.screen(), {settings.dds_clock})) {
    begin_panel_line(console_, 12, "[F] ");
    console_.write_text("DDS clock frequency = ");
    console_.write_text(clock_text_.of(settings.dds_clock, [](Extended hertz) {
      return format_fixed(hertz / Extended(1'000'000), 9, 6);
    }));
    console_.write_text(" MHz ");
    blank_through(console_, kClockEnd);
  }

  if (!slowdown_line_.still_shows(console_.screen(), settings.slowdown)) {
    begin_panel_line(console_, 13, "[S] ");
    console_.write_text("Port pin slowdown   = ");
    console_.write_text(slowdown_text_.of(settings.slowdown, decimal_text));
    blank_through(console_, kSlowdownEnd);
  }

  if (!mask_line_.still_shows(console_.screen(), settings.inversion_mask)) {
    begin_panel_line(console_, 14, "[I] ");
    console_.write_text("Bit inversion mask  = 0x");
    console_.write_text(mask_text_.of(settings.inversion_mask, [](std::int32_t mask) {
      return format_hex(static_cast<std::uint32_t>(mask), 2);
    }));
  }

  if (!port_line_.still_shows(console_.screen(), settings.port_number)) {
    begin_panel_line(console_, 15, "[P] ");
    console_.write_text("Printer port number = ");
    console_.write_text(port_text_.of(settings.port_number, decimal_text));
    console_.write_text(" (");
    console_.write_text(printer_port(settings.port_number).hex);
    console_.write_text(")");
  }

  draw_output_row();
  // How the bytes go out, and to which chip when it is not the AD9832.
  if (std::string port = station_.chip_label.empty()
                             ? port_.describe()
                             : std::string(station_.chip_label) + ": " + port_.describe();
      !port_status_line_.still_shows(console_.screen(), port)) {
    write_status_row(console_, 21, port);
  }

  if (!mode_line_.still_shows(console_.screen(), settings.external_select)) {
    begin_panel_line(console_, 16, "[V] ");
    console_.write_text("VFO selection: ");
    console_.write_text(settings.external_select ? "EXTERNAL" : "KEYBOARD");
  }
  console_.set_foreground(kLightGreen);
  console_.set_background(kBlue);
}

void MainScreen::draw_network_line(std::string_view text) {
  if (!network_line_.still_shows(console_.screen(), std::string(text))) {
    write_status_row(console_, 23, text);
  }
  console_.set_foreground(kLightGreen);
  console_.set_background(kBlue);
}

}  // namespace ddsvfo
