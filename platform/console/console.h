#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "platform/console/key_queue.h"
#include "platform/console/keyboard.h"
#include "platform/console/local_screen.h"

// The sysop's console: the terminal on standard input and output, drawn with ncursesw. It
// renders the local screen model and decodes the keyboard. Without a terminal it is never
// started: the model is kept, nothing is drawn and no key ever arrives.
namespace tunx {

class Console : public Keyboard {
 public:
  explicit Console(LocalScreen& screen);
  ~Console() override;
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  // Takes over the terminal when standard input and output are both terminals; returns
  // whether the console is running.
  bool Start();
  bool Started() const { return started_; }
  // The descriptor keys arrive on, for the waiter; -1 when not started.
  int InputFd() const;
  // Whether decoded keys or hot keys are already waiting.
  bool HasPendingInput() const { return !keys_.Empty(); }
  // Reads what the terminal has sent without blocking and decodes it.
  void Pump();
  // Whether the model has changed since the last draw.
  bool HasChanges() const;
  // Draws the model when it has changed since the last draw.
  void Flush();
  // Gives the terminal back as it was. Safe to call more than once.
  void Stop();
  // When the terminal's own description was missing or unusable: which stood in, or that
  // none could, for the sysop once the terminal is given back; empty otherwise.
  const std::string& StandInNote() const { return standInNote_; }

  // Both read the terminal only once it has signalled input (or a resize) since the last
  // read, so that asking between two outputs costs no system call.
  std::optional<std::string> PollKey() override;
  unsigned TakeHotKeys() override;
  bool Attended() override { return started_; }

 private:
  // The terminal while the console holds it: the curses screen, the modes and locale to
  // give back, the colour pairs.
  struct Session;

  LocalScreen& screen_;
  std::unique_ptr<Session> session_;
  bool started_ = false;
  std::uint64_t drawnVersion_ = ~std::uint64_t{0};
  int drawnBells_ = 0;
  KeyQueue keys_;
  std::string standInNote_;
};

// Writes the screen's rows that hold text, trailing blanks cut, as UTF-8 lines, so that what
// the door showed last stays readable on the sysop's terminal after it has ended.
void PrintScreenText(const LocalScreen& screen, std::FILE* out);

}  // namespace tunx
