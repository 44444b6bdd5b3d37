#pragma once

#include <memory>
#include <string>
#include <vector>

#include "support/console_client.h"
#include "support/door_folder.h"
#include "support/door_run.h"

// The scripted visit the benchmark times, the same for the door and for the minimal pager:
// the title screen, "c" to the menu, "1" for a long file, then page after page with "c".
// It goes step by step, so that two programs can be timed turn about, under the same
// conditions of the machine.
namespace tunx::bench {

// The pause before each key, as between two keys a person types: 2, 4, 6, 8 and 10 ms in
// turn. It lets the program finish what it does after its last reply (drawing the sysop's
// console, say), so that a timing starts with the program asleep, its caches as cool as a
// caller's pauses leave them.
inline constexpr int kKeyPausesMs[] = {2, 4, 6, 8, 10};

struct SessionTimes {
  double startupMs = 0;          // start to the last byte of the title screen
  std::vector<double> echoMs;    // a typed "c" to its echo
  std::vector<double> pageMs;    // Enter after the "c" to the last byte of the next page
  // The bytes that answered the start and each Enter, in order.
  std::vector<std::string> replies;
};

class PageSession {
 public:
  PageSession(const std::string& folder, const e2e::DoorLaunch& launch);

  e2e::DoorRun& Run() { return run_; }
  const SessionTimes& Times() const { return times_; }
  // The title screen, then "c" and the menu; leaves the program waiting at the menu.
  void ReachMenu();
  // "1" and the first page of the file.
  void OpenFile();
  // "c", timed to its echo, and Enter, timed to the end of the next page.
  void NextPage();

 private:
  double TimeEcho(char key);
  double TimeReply(const std::string& end);
  // Waits the next pause of kKeyPausesMs.
  void Pause();

  e2e::DoorRun run_;
  SessionTimes times_;
  std::size_t pauses_ = 0;
};

// A door folder for a caller in colour on standard input and output, with a review long
// enough for `pages` pages of the visit.
void PrepareFolder(const e2e::DoorFolder& folder, int pages);

// A `tunx --console` client watching the door of `folder` (its node 0), once it shows
// the menu.
std::unique_ptr<e2e::ConsoleClient> AttachConsole(PageSession& door, const std::string& folder);

// The middle of the values, 0 for none.
double Median(std::vector<double> values);

// Start to the last byte of the title screen, in ms.
double StartupMs(const std::string& folder, const e2e::DoorLaunch& launch);

// Writes replies as records of a decimal length, a line feed and the bytes.
void WriteReplies(const std::string& path, const std::vector<std::string>& replies);

}  // namespace tunx::bench
