#include "page_session.h"

#include <fstream>

namespace tunx::bench {
namespace {

using e2e::Clock;

// Every screen of the session ends with a prompt in colour: its text, then the reset.
const std::string kPageEnd = "(Q)UIT\x1b[0m";
const std::string kMenuEnd = " SELECT A NUMBER ->\x1b[0m";

// Lets the program finish what it does after its last reply (drawing the sysop's console,
// say), so that a timing starts with the program waiting for the caller, as it does when
// a person types.
void Settle(e2e::DoorRun& run) {
  run.PumpUntil([] { return false; }, e2e::Millis(20));
}

double MillisSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Types one key and times its echo.
double TimeEcho(e2e::DoorRun& run, char key) {
  Settle(run);
  const std::size_t before = run.Received().size();
  const Clock::time_point sent = Clock::now();
  run.Send(std::string(1, key));
  run.AwaitCallerBytes(before + 1);
  return MillisSince(sent);
}

// Presses Enter and times the reply up to `end`; keeps the reply.
double TimeReply(e2e::DoorRun& run, const std::string& end, SessionTimes& times) {
  Settle(run);
  const std::size_t before = run.Received().size();
  const Clock::time_point sent = Clock::now();
  run.Send("\r");
  const std::size_t last = run.AwaitCallerText(end, before);
  const double ms = MillisSince(sent);
  times.replies.push_back(run.Received().substr(before, last - before));
  return ms;
}

}  // namespace

SessionTimes RunSession(e2e::DoorRun& run, int pages, const std::function<void()>& atMenu) {
  SessionTimes times;
  const std::size_t titleEnd = run.AwaitCallerText(kPageEnd);
  times.startupMs = std::chrono::duration<double, std::milli>(Clock::now() - run.StartedAt()).count();
  times.replies.push_back(run.Received().substr(0, titleEnd));
  TimeEcho(run, 'c');
  TimeReply(run, kMenuEnd, times);
  Settle(run);
  atMenu();
  TimeEcho(run, '1');
  TimeReply(run, kPageEnd, times);
  for (int page = 0; page < pages; ++page) {
    times.echoMs.push_back(TimeEcho(run, 'c'));
    times.pageMs.push_back(TimeReply(run, kPageEnd, times));
  }
  return times;
}

void WriteReplies(const std::string& path, const std::vector<std::string>& replies) {
  std::ofstream out(path, std::ios::binary);
  for (const std::string& reply : replies) out << reply.size() << '\n' << reply;
}

}  // namespace tunx::bench
