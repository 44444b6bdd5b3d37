#pragma once

#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <string>
#include <string_view>

// Runs the console in a child process on the slave side of a pseudo-terminal with the
// given TERM, as the door runs on the sysop's terminal, and plays the terminal at the
// master side: it types bytes, keeps what the console draws and hears, over a pipe, what
// the console decoded.
//
// The child reports "not started" when the console does not start. Otherwise it shows
// "READY" and a light shade at the top left and "CORNER" from row 25, column 70, reports
// "started", then one line for each key it decodes ("K" and the key's bytes in hex,
// "K 00 48" for Up) and for each hot-key mask ("H 1" for F8). Some keys also make it act
// before it reports: "!" rings the bell and "#" draws a PC-blue "B" and a PC-red "R".
// "q" stops the console, twice, and reports "stopped".
namespace tunx::testing {

class ConsoleChild {
 public:
  explicit ConsoleChild(const char* term = "xterm");
  ~ConsoleChild();
  ConsoleChild(const ConsoleChild&) = delete;
  ConsoleChild& operator=(const ConsoleChild&) = delete;

  void Type(std::string_view bytes);
  // The child's next report, or "" when none came in time.
  std::string NextReport(std::chrono::milliseconds timeout = std::chrono::seconds(3));
  // Waits until what the console drew from offset `from` on contains `text`.
  bool AwaitDrawn(std::string_view text, std::size_t from,
                  std::chrono::milliseconds timeout = std::chrono::seconds(3));
  const std::string& Drawn() const { return drawn_; }
  // The terminal's modes now and before the console started.
  termios Modes() const;
  const termios& ModesBefore() const { return before_; }
  void Resize(unsigned short rows, unsigned short cols);

 private:
  // One wait of at most `timeout` for the terminal or the report pipe, reading what came.
  void ReadSome(std::chrono::milliseconds timeout);

  int master_ = -1;
  int slave_ = -1;
  int reports_ = -1;
  pid_t child_ = -1;
  termios before_{};
  std::string drawn_;
  std::string heard_;
};

}  // namespace tunx::testing
