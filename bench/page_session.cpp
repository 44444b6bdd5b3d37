/*
 * Plays the caller to one running program, key by key, and times its answers. Each timed step
 * pauses, marks how much has been received, sends its key and waits for output past that mark, so
 * an earlier prompt cannot end the wait. A visit runs ReachMenu, OpenFile, then NextPage as often
 * as needed, since each step types into the screen the one before it left.
 */
#include "page_session.h"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace tunx::bench {
namespace {

using e2e::Clock;

// Every screen of the session ends with a prompt in colour: its text, then the reset.
const std::string kPageEnd = "(Q)UIT\x1b[0m";
const std::string kMenuEnd = " SELECT A NUMBER ->\x1b[0m";

double MillisSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

}  // namespace

void PageSession::Pause() {
  // The count runs on from step to step, so the sixth pause is 2 ms again.
  const int ms = kKeyPausesMs[pauses_++ % std::size(kKeyPausesMs)];
  run_.PumpUntil([] { return false; }, e2e::Millis(ms));
}

PageSession::PageSession(const std::string& folder, const e2e::DoorLaunch& launch)
    : run_(folder, launch) {}

double PageSession::TimeEcho(char key) {
  Pause();
  const std::size_t before = run_.Received().size();
  const Clock::time_point sent = Clock::now();
  run_.Send(std::string(1, key));
  // Any one new byte counts as the echo; it is not compared with the key.
  run_.AwaitCallerBytes(before + 1);
  return MillisSince(sent);
}

double PageSession::TimeReply(const std::string& end) {
  Pause();
  const std::size_t before = run_.Received().size();
  const Clock::time_point sent = Clock::now();
  run_.Send("\r");
  const std::size_t last = run_.AwaitCallerText(end, before);
  const double ms = MillisSince(sent);
  // The mark was set after the key's echo came in, so the reply kept here leaves that echo out.
  times_.replies.push_back(run_.Received().substr(before, last - before));
  return ms;
}

void PageSession::ReachMenu() {
  const std::size_t titleEnd = run_.AwaitCallerText(kPageEnd);
  times_.startupMs = MillisSince(run_.StartedAt());
  times_.replies.push_back(run_.Received().substr(0, titleEnd));
  TimeEcho('c');
  TimeReply(kMenuEnd);
  Pause();
}

void PageSession::OpenFile() {
  TimeEcho('1');
  TimeReply(kPageEnd);
}

void PageSession::NextPage() {
  times_.echoMs.push_back(TimeEcho('c'));
  times_.pageMs.push_back(TimeReply(kPageEnd));
}

void PrepareFolder(const e2e::DoorFolder& folder, int pages) {
  e2e::DoorDef def;
  def.comPort = "STDIO";
  folder.WriteDoorDef(def);
  folder.WriteSysDropFile(e2e::SysDropFile{});
  // For 200 pages this gives 20 + 21 * 202 = 4262 lines.
  const int lines = 20 + 21 * (pages + 2);
  folder.WriteLines("TUNX1.TXT", e2e::NumberedLines("A review of the album, TUNX1", lines, 72));
}

std::unique_ptr<e2e::ConsoleClient> AttachConsole(PageSession& door, const std::string& folder) {
  e2e::ClientLaunch client;
  client.args = {"--console", "0"};
  client.consoleDir = folder + "/.console";
  auto watcher = std::make_unique<e2e::ConsoleClient>(door.Run(), client);
  watcher->AwaitText("SELECT A NUMBER ->");
  return watcher;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  // An even count gives the upper middle: 3 for 1, 2, 3, 4.
  return values.empty() ? 0 : values[values.size() / 2];
}

double StartupMs(const std::string& folder, const e2e::DoorLaunch& launch) {
  e2e::DoorRun run(folder, launch);
  run.AwaitCallerText(kPageEnd);
  const double ms = MillisSince(run.StartedAt());
  run.HangUp();
  run.AwaitExit();
  return ms;
}

void WriteReplies(const std::string& path, const std::vector<std::string>& replies) {
  std::ofstream out(path, std::ios::binary);
  // The length goes first because a reply may itself hold line feeds: "abc" becomes 3, a line
  // feed, abc.
  for (const std::string& reply : replies) out << reply.size() << '\n' << reply;
}

}  // namespace tunx::bench
