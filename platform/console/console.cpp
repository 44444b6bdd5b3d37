#define NCURSES_NOMACROS
#include "platform/console/console.h"

#include <curses.h>
#include <langinfo.h>
#include <term.h>
#include <termios.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <cstring>

#include "platform/console/console_keys.h"
#include "platform/console/console_render.h"
#include "platform/console/cp437.h"
#include "platform/console/input_signal.h"

namespace tunx {
namespace {

// Short enough that ESC alone feels immediate, long enough for a key's sequence to arrive
// whole over a local or network terminal.
constexpr int kEscapeDelayMs = 25;

bool LocaleIsUtf8() { return std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0; }

// Descriptions that today's terminal emulators understand well enough, for a terminal
// whose own is missing here (kitty, alacritty and foot on a plain Debian) or cannot move
// its cursor.
constexpr const char* kFallbackTerminals[] = {"xterm-256color", "vt100"};

// Whether the machine has a description of the type that can place the cursor, which a
// console screen needs (TERM=dumb or a plain printer cannot). Reads the description on its
// own and lets it go again, before curses opens a screen: curses keeps the memory of a
// screen it failed to open for a type it does not know.
bool CanDrawOn(const char* type, int fd) {
  int found = 0;
  if (setupterm(type, fd, &found) != OK) return false;
  const char* move = tigetstr("cup");
  const bool canMove = move != nullptr && move != reinterpret_cast<char*>(-1);
  del_curterm(cur_term);
  return canMove;
}

// A curses screen on standard input and output for the terminal type, or nothing when the
// machine has no usable description of it.
SCREEN* OpenScreen(const char* type) {
  if (!CanDrawOn(type, STDOUT_FILENO)) return nullptr;
  SCREEN* curses = newterm(type, stdout, stdin);
  if (curses != nullptr) set_term(curses);
  return curses;
}

}  // namespace

struct Console::Session {
  SCREEN* curses = nullptr;
  // Standard input and output may be different terminals; each gets its modes back.
  termios modes[2]{};
  bool modesSaved[2]{};
  std::string locale;
  console::Painter painter;
};

Console::Console(LocalScreen& screen) : screen_(screen) {}

Console::~Console() { Stop(); }

bool Console::Start() {
  if (started_) return true;
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) return false;
  auto session = std::make_unique<Session>();
  for (int fd : {STDIN_FILENO, STDOUT_FILENO}) {
    session->modesSaved[fd] = tcgetattr(fd, &session->modes[fd]) == 0;
  }
  // The code page's pictures are drawn and typed as UTF-8, which every current terminal
  // speaks; a locale that is not UTF-8 gives way to the C locale's UTF-8 form.
  session->locale = std::setlocale(LC_CTYPE, nullptr);
  if (std::setlocale(LC_CTYPE, "") == nullptr || !LocaleIsUtf8()) {
    std::setlocale(LC_CTYPE, "C.UTF-8");
  }
  std::fflush(stdout);
  const char* type = std::getenv("TERM");
  const std::string own = type != nullptr ? type : "";
  if (!own.empty()) session->curses = OpenScreen(own.c_str());
  standInNote_.clear();
  for (const char* fallback : kFallbackTerminals) {
    if (session->curses != nullptr) break;
    if ((session->curses = OpenScreen(fallback)) != nullptr) {
      standInNote_ = "TERM=" + own + " has no usable description here; the console used " +
                     fallback;
    }
  }
  if (session->curses == nullptr) {
    std::setlocale(LC_CTYPE, session->locale.c_str());
    standInNote_ = "no terminal description here can draw the console for TERM=" + own +
                   "; set TERM to xterm-256color or vt100";
    return false;
  }
  session_ = std::move(session);
  started_ = true;
  raw();
  noecho();
  nonl();
  keypad(stdscr, TRUE);
  nodelay(stdscr, TRUE);
  set_escdelay(kEscapeDelayMs);
  // A draw is made whole even with keys waiting: the model is drawn once for each change,
  // so one that curses cut short for typed keys would stay undrawn.
  typeahead(-1);
  if (has_colors()) {
    start_color();
    use_default_colors();
  }
  console::DefineCommonKeys();
  WatchTerminalInput(STDIN_FILENO);
  session_->painter.Begin();
  drawnVersion_ = ~screen_.Version();
  drawnBells_ = screen_.Bells();
  Flush();
  return true;
}

int Console::InputFd() const { return started_ ? STDIN_FILENO : -1; }

void Console::Pump() {
  if (!started_) return;
  const TerminalInputHold hold;
  bool resized = false;
  wint_t value = 0;
  for (int status; (status = get_wch(&value)) != ERR;) {
    console::KeyEvent event = console::DecodeKey(status == KEY_CODE_YES, value);
    switch (event.kind) {
      case console::KeyEvent::Kind::kKey:
        keys_.PushKey(std::move(event.key));
        break;
      case console::KeyEvent::Kind::kHotKey:
        keys_.PushHotKey(event.hotKey);
        break;
      case console::KeyEvent::Kind::kResize:
        resized = true;
        break;
      case console::KeyEvent::Kind::kNothing:
        break;
    }
  }
  if (resized) {
    clear();
    session_->painter.Forget();
    drawnVersion_ = ~screen_.Version();
    Flush();
  }
}

bool Console::HasChanges() const {
  return started_ && (screen_.Version() != drawnVersion_ || screen_.Bells() > drawnBells_);
}

void Console::Flush() {
  if (!started_) return;
  if (screen_.Bells() > drawnBells_) beep();
  drawnBells_ = screen_.Bells();
  if (screen_.Version() == drawnVersion_) return;
  session_->painter.Paint(screen_);
  refresh();
  drawnVersion_ = screen_.Version();
}

void Console::Stop() {
  if (!started_) return;
  started_ = false;
  UnwatchTerminalInput();
  endwin();
  delscreen(session_->curses);
  for (int fd : {STDIN_FILENO, STDOUT_FILENO}) {
    if (session_->modesSaved[fd]) tcsetattr(fd, TCSADRAIN, &session_->modes[fd]);
  }
  std::setlocale(LC_CTYPE, session_->locale.c_str());
  session_.reset();
}

std::optional<std::string> Console::PollKey() {
  if (TakeTerminalInputNews()) Pump();
  return keys_.TakeKey();
}

// Asked after every output: without a console, or without news from it, this reads no
// more than two flags and the queue.
unsigned Console::TakeHotKeys() {
  if (!started_) return 0;
  if (TakeTerminalInputNews()) Pump();
  return keys_.TakeHotKeys();
}

void PrintScreenText(const LocalScreen& screen, std::FILE* out) {
  for (int row = 1; row <= kScreenRows; ++row) {
    std::string line = Cp437ToUtf8(screen.RowText(row));
    // Glyph 0 draws as a blank too.
    line.erase(line.find_last_not_of(' ') + 1);
    if (line.empty()) continue;
    std::fputs(line.c_str(), out);
    std::fputc('\n', out);
  }
}

}  // namespace tunx
