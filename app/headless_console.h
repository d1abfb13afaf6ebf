// SPDX-License-Identifier: GPL-3.0-or-later
// The console backend of a run without a terminal (--headless): no screen
// is shown and no key ever comes; the one wait is a ppoll over the wait
// sources' descriptors alone. SIGTERM and SIGHUP ask the program to end
// (it saves first), SIGINT is the break key (an end without saving); all
// three are let through only inside the wait, as on the terminal. Nothing
// here touches standard input or opens a terminal.
#ifndef DDSVFO_APP_HEADLESS_CONSOLE_H_
#define DDSVFO_APP_HEADLESS_CONSOLE_H_

#include <signal.h>

#include <cstdint>
#include <span>

#include "console/console_backend.h"
#include "service/event_log.h"

namespace ddsvfo {

class HeadlessConsole final : public ConsoleBackend {
 public:
  // Installs the signal handlers and holds the three signals back; `log`
  // gets the line of the break and must outlive the backend.
  explicit HeadlessConsole(const EventLog& log);
  // Puts the handlers and the signal mask back as they were.
  ~HeadlessConsole() override;
  HeadlessConsole(const HeadlessConsole&) = delete;
  HeadlessConsole& operator=(const HeadlessConsole&) = delete;

  void present(const Screen&) override {}
  bool key_available() override { return false; }
  std::uint8_t read_key() override { return 0; }
  bool shift_held() override { return false; }
  void drop_keys() override {}
  int input_descriptor() override { return -1; }
  void wait(std::span<pollfd> watches, int timeout_ms) override;
  bool break_requested() override;
  int termination_signal() override;
  bool take_continued() override { return false; }
  void resume() override {}

  // The farewell is the screen's, which nobody saw: only `report` is
  // written, to standard error. After the break, a line says that nothing
  // was saved.
  [[noreturn]] void exit_program(const char* farewell, const char* report, int status) override;
  [[noreturn]] void exit_by_signal(const char* farewell, const char* report,
                                   int signal_number) override;

 private:
  const EventLog& log_;
  sigset_t started_mask_;
  sigset_t wait_mask_;
  struct sigaction saved_[3];
};

}  // namespace ddsvfo

#endif  // DDSVFO_APP_HEADLESS_CONSOLE_H_
