// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/headless_console.h"

#include <poll.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iterator>

namespace ddsvfo {

namespace {

// Turns three signals into flags that the caller reads between waits. The constructor blocks them
// and prepares a second mask that lets them through; ppoll applies that mask just while it sleeps,
// so a handler cannot interrupt other work. The flags are shared by the whole process and cleared
// by each constructor, so two live instances would disturb each other.
constexpr int kWaitSignals[] = {SIGINT, SIGTERM, SIGHUP};

// What the handler notes; the wait's caller acts on it.
volatile std::sig_atomic_t g_break = 0;
volatile std::sig_atomic_t g_termination = 0;

void on_wait_signal(int signal_number) {
  if (signal_number == SIGINT) {
    g_break = 1;
  } else if (g_termination == 0) {
    // The first termination signal stays: SIGHUP after SIGTERM still reports SIGTERM.
    g_termination = signal_number;
  }
}

void write_report(const char* report) {
  std::fputs(report, stderr);
  std::fflush(stderr);
}

}  // namespace

HeadlessConsole::HeadlessConsole(const EventLog& log) : log_(log) {
  g_break = 0;
  g_termination = 0;
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  action.sa_handler = on_wait_signal;
  for (std::size_t i = 0; i < std::size(kWaitSignals); ++i) {
    sigaction(kWaitSignals[i], &action, &saved_[i]);
  }
  sigset_t held;
  sigemptyset(&held);
  for (int signal_number : kWaitSignals) sigaddset(&held, signal_number);
  sigprocmask(SIG_BLOCK, &held, &started_mask_);
  wait_mask_ = started_mask_;
  // Taken out even if the process started with them blocked, or the wait could never hear them.
  for (int signal_number : kWaitSignals) sigdelset(&wait_mask_, signal_number);
}

HeadlessConsole::~HeadlessConsole() {
  for (std::size_t i = 0; i < std::size(kWaitSignals); ++i) {
    sigaction(kWaitSignals[i], &saved_[i], nullptr);
  }
  sigprocmask(SIG_SETMASK, &started_mask_, nullptr);
}

void HeadlessConsole::wait(std::span<pollfd> watches, int timeout_ms) {
  for (pollfd& watch : watches) watch.revents = 0;
  // A signal arriving after this check is still blocked, so it stays pending and ends the ppoll at
  // once instead of being slept through.
  if (g_break != 0 || g_termination != 0) return;
  // 1500 ms gives 1 s and 500000000 ns; a negative timeout passes null below and waits without
  // limit.
  const struct timespec limit = {timeout_ms / 1000, (timeout_ms % 1000) * 1000000L};
  // A signal ends it with EINTR; any other error too, and the caller looks
  // again.
  ppoll(watches.data(), watches.size(), timeout_ms < 0 ? nullptr : &limit, &wait_mask_);
}

bool HeadlessConsole::break_requested() { return g_break != 0; }

int HeadlessConsole::termination_signal() { return g_termination; }

void HeadlessConsole::exit_program(const char*, const char* report, int status) {
  if (g_break != 0) log_.line("SIGINT: ending without saving the settings");
  write_report(report);
  std::exit(status);
}

void HeadlessConsole::exit_by_signal(const char*, const char* report, int signal_number) {
  write_report(report);
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  action.sa_handler = SIG_DFL;
  sigaction(signal_number, &action, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal_number);
  // While blocked, the signal only becomes pending; unblocking it then delivers it with the
  // default action.
  raise(signal_number);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  _exit(128 + signal_number);  // not reached
}

}  // namespace ddsvfo
