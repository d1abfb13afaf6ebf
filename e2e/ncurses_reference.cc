// SPDX-License-Identifier: GPL-3.0-or-later
// The yardstick of the terminal benchmark: a plain ncurses program with the
// main screen's four VFO lines, written the usual ncurses way (colour pairs,
// a background, attrset and mvprintw of the field that changed, refresh;
// the cursor hidden and left where curses likes).
// Right adds 1 Hz to the selected VFO, a..d select one, Esc ends it; f
// opens the clock prompt on row 22 (yellow, the cursor shown after it),
// whose digits are echoed until Enter erases the row and hides the cursor.
#include <curses.h>

#include <cstdio>

namespace {

constexpr char kTitle[] = "AD9832/AD9835 VFO by Quorin (v1.1)";

long g_frequency[4] = {0, 135700, 7000000, 14000000};
int g_selected = 0;
chtype g_normal = A_NORMAL, g_highlight = A_REVERSE | A_BOLD, g_prompt = A_BOLD;

void draw_vfo(int i) {
  attrset(i == g_selected ? g_highlight : g_normal);
  mvprintw(i + 1, 1, " VFO %c = %8.3f kHz ", 'A' + i, static_cast<double>(g_frequency[i]) / 1000.0);
  attrset(g_normal);
}

}  // namespace

int main() {
  initscr();
  cbreak();
  noecho();
  nonl();
  keypad(stdscr, TRUE);
  set_escdelay(25);
  curs_set(0);
  leaveok(stdscr, TRUE);  // the cursor is hidden: no need to park it
  if (has_colors()) {
    start_color();
    init_pair(1, COLOR_WHITE, COLOR_BLUE);
    init_pair(2, COLOR_WHITE, COLOR_RED);
    init_pair(3, COLOR_CYAN, COLOR_BLUE);
    init_pair(4, COLOR_YELLOW, COLOR_BLUE);
    g_normal = COLOR_PAIR(1);
    g_highlight = COLOR_PAIR(2) | A_BOLD;
    g_prompt = COLOR_PAIR(4) | A_BOLD;
  }
  bkgd(g_normal | ' ');
  erase();
  for (int i = 0; i < 4; ++i) draw_vfo(i);
  attrset(has_colors() ? COLOR_PAIR(3) : A_NORMAL);
  mvprintw(23, 2, "%s", kTitle);
  attrset(g_normal);
  refresh();
  bool prompt = false;
  for (;;) {
    const int key = getch();
    if (key == 27 || key == ERR) break;
    if (prompt) {
      if (key == '\r' || key == '\n' || key == KEY_ENTER) {
        attrset(g_normal);
        move(21, 0);
        clrtoeol();
        curs_set(0);
        leaveok(stdscr, TRUE);
        prompt = false;
      } else if (key >= '0' && key <= '9') {
        addch(static_cast<chtype>(key));
      }
    } else if (key == 'f') {
      attrset(g_prompt);
      mvprintw(21, 2, "Enter new DDS clock frequency [MHz]: ");
      leaveok(stdscr, FALSE);
      curs_set(1);
      prompt = true;
    } else if (key == KEY_RIGHT) {
      ++g_frequency[g_selected];
      draw_vfo(g_selected);
    } else if (key >= 'a' && key <= 'd') {
      const int before = g_selected;
      g_selected = key - 'a';
      draw_vfo(before);
      draw_vfo(g_selected);
    }
    refresh();
  }
  endwin();
  return 0;
}
