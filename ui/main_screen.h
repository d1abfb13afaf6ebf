// SPDX-License-Identifier: GPL-3.0-or-later
// The main screen in two layers: a static frame of key hints and the title,
// drawn once after every clear, and a values panel drawn on every pass of the
// main loop over whatever is on screen.
//
//   rows 2-5   col 2   VFO lines A-D (the selected one white on red), and
//                      "TX" in light red after the line of the VFO on the air
//                      while PTT is keyed
//   rows 2,4,5 col 28  key hints
//   rows 7-10  col 3   multipliers [F1]-[F4]; col 30 offsets [F5]-[F8]
//   rows 12-16 col 3   clock [F], slowdown [S], mask [I], port [P], mode [V]
//   row 17     col 3   the output the DDS makes, in grey; white on red when
//                      it cannot make it and sleeps, or when a VFO has no
//                      frequency it can tune
//   rows 19,20 col 3   "[F10] for help", "[ESC] to exit"
//   row 21     col 3   how the bytes reach the port, in grey
//   row 22     col 3   the open prompt, if any
//   row 23     col 3   where network control listens, when it is on
//   row 24     col 3   the title, in cyan
#ifndef DDSVFO_UI_MAIN_SCREEN_H_
#define DDSVFO_UI_MAIN_SCREEN_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "base/extended.h"
#include "console/console.h"
#include "core/settings.h"
#include "core/station.h"
#include "port/port_io.h"

namespace ddsvfo {

// The main screen of one station, drawn on `console`; `port` says how the
// bytes reach the port. All three must outlive the screen.
class MainScreen {
 public:
  MainScreen(Console& console, const Station& station, const PortIo& port)
      : console_(console), station_(station), port_(port) {}

  Console& console() { return console_; }

  // The frame. REQUIRES: the screen has just been cleared. Leaves cyan in force.
  void draw_static();

  // The values panel from the current settings, the selected VFO's output
  // (Station::selected_output), and the port's state from its backend.
  // Only the lines whose content changed are written into the screen model,
  // and all of them after the screen was cleared: a tuning step writes one
  // VFO line and row 17. Leaves light green on blue in force, the colours of
  // the messages written after the main loop ends.
  void draw_values();

  // The network control line on row 23: `text` in the frame's light grey,
  // written across the whole row as the port's line is, so that a shorter
  // text leaves nothing of a longer one, and cut at the row's end. Leaves
  // light green on blue in force, as draw_values does.
  void draw_network_line(std::string_view text);

 private:
  // The text of one number of the panel, formatted again only when the
  // value it shows differs, bit for bit, from the last one: a pass mostly
  // changes one frequency, and a number through MPFR costs about half a
  // microsecond. Keyed by the value itself, the text cannot go stale
  // whatever changed the setting.
  template <typename Value>
  class FieldText {
   public:
    template <typename Format>
    std::string_view of(Value value, Format format) {
      if (!filled_ || !same(value, value_)) {
        text_ = format(value);
        value_ = value;
        filled_ = true;
      }
      return text_;
    }

   private:
    static bool same(Extended a, Extended b) { return same_bits(a, b); }
    static bool same(std::int32_t a, std::int32_t b) { return a == b; }

    bool filled_ = false;
    Value value_{};
    std::string text_;
  };

  // What a line of the panel was last written from, and on which screen
  // (Screen::wipe): the line is written again only when either differs.
  template <typename Inputs>
  class DrawnLine {
   public:
    // True when the line as last written is still on `screen` for `inputs`;
    // otherwise remembers them, and the caller writes the line.
    bool still_shows(const Screen& screen, const Inputs& inputs);

   private:
    bool drawn_ = false;
    std::uint64_t wipe_ = 0;
    Inputs inputs_{};
  };
  // An extended value, compared bit for bit.
  struct Bits {
    Extended value;
    bool operator==(const Bits& o) const { return same_bits(value, o.value); }
  };
  struct VfoLineInputs {
    std::int32_t frequency = 0;
    bool selected = false;
    bool on_air = false;  // "TX" after it
    bool operator==(const VfoLineInputs&) const = default;
  };

  // What row 17 is made from, to make its text again only when it changed.
  struct OutputRowInputs {
    SelectedOutput output;
    Extended clock;
    Extended ceiling;
    unsigned stuck = 0;  // bit i: VFO i has no frequency it can tune

    bool operator==(const OutputRowInputs& o) const {
      return output.fits == o.output.fits && output.word == o.output.word &&
             same_bits(output.output, o.output.output) && same_bits(clock, o.clock) &&
             same_bits(ceiling, o.ceiling) && stuck == o.stuck;
    }
  };

  void draw_vfo(int i);
  void draw_vfo_line(int i, char letter, bool on_air);
  void draw_output_row();

  Console& console_;
  const Station& station_;
  const PortIo& port_;
  FieldText<std::int32_t> frequency_text_[kVfoCount];
  FieldText<Extended> multiplier_text_[kVfoCount];
  FieldText<Extended> offset_text_[kVfoCount];
  FieldText<Extended> clock_text_;
  FieldText<std::int32_t> slowdown_text_;
  FieldText<std::int32_t> mask_text_;
  FieldText<std::int32_t> port_text_;
  DrawnLine<VfoLineInputs> vfo_line_[kVfoCount];
  DrawnLine<Bits> multiplier_line_[kVfoCount];
  DrawnLine<Bits> offset_line_[kVfoCount];
  DrawnLine<Bits> clock_line_;
  DrawnLine<std::int32_t> slowdown_line_;
  DrawnLine<std::int32_t> mask_line_;
  DrawnLine<std::int32_t> port_line_;
  DrawnLine<bool> mode_line_;
  DrawnLine<OutputRowInputs> output_line_;
  DrawnLine<std::string> port_status_line_;
  DrawnLine<std::string> network_line_;
  bool output_row_filled_ = false;
  OutputRowInputs output_row_inputs_;
  std::string output_row_text_;    // in grey
  std::string output_row_notice_;  // in white on red after it
};

}  // namespace ddsvfo

#endif  // DDSVFO_UI_MAIN_SCREEN_H_
