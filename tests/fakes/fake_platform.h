#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/console/key_queue.h"
#include "platform/platform.h"
#include "support/temp_folder.h"

// An in-memory platform for the door's tests: scripted keys and caller bytes, a record of
// every byte sent to the caller and every register write, the screen model, a clock that
// moves only when the test (or a wait with nothing to come) moves it, and files in a
// temporary folder.
namespace tunx::testing {

class FakeKeyboard : public Keyboard {
 public:
  std::optional<std::string> PollKey() override;
  unsigned TakeHotKeys() override;

  // Each byte of text becomes one key.
  void Type(const std::string& text);
  void PressExtended(unsigned char scanCode);
  void PressHotKey(HotKey key) { keys_.PushHotKey(key); }
  bool Idle() const { return keys_.Empty(); }
  bool Attended() override { return attended; }

  // Whether a sysop's console is there.
  bool attended = true;

 private:
  KeyQueue keys_;
};

class FakeLine : public SerialLine {
 public:
  void Open(const std::string& openText) override;
  bool IsOpen() const override { return open_; }
  void Write(std::string_view bytes) override;
  bool CharWaiting() override;
  char ReadChar() override;
  void Close() override { open_ = false; }
  void SetOutputDeadline(OutputDeadline source) override { deadline = source; }
  bool Stalled() const override { return stalled; }
  bool IsCallerSocket(int fd) const override { return sockets.contains(fd); }
  std::string OpenFailure() const override { return openFailure; }
  LineProbe Probe(const std::string& openText) const override {
    probedText = openText;
    return probe;
  }

  // What the caller will send.
  void Receive(const std::string& bytes);
  bool Idle() const { return incoming_.empty(); }
  // Makes the next open report this code.
  void FailNextOpen(int code) { failOpen_ = code; }

  std::string sent;
  std::string openText;
  // The descriptors that are connected stream sockets.
  std::set<int> sockets;
  int opens = 0;
  OutputDeadline deadline = nullptr;
  // Whether the line shows output given way at its deadline.
  bool stalled = false;
  // The cause the line names after an open fails.
  std::string openFailure;
  // What a probe of the port finds, and the open text it was last asked about.
  LineProbe probe{true, "the device /dev/ttyS0, which opens"};
  mutable std::string probedText;
  // Called with the bytes of every write, once they are recorded.
  std::function<void(std::string_view)> onWrite;

 private:
  bool open_ = false;
  int failOpen_ = 0;
  std::deque<char> incoming_;
};

class FakeUart : public Uart {
 public:
  void Attach(const std::string& comPort) override { attached = comPort; }
  std::uint8_t In(std::uint16_t address) override;
  void Out(std::uint16_t address, std::uint8_t value) override;

  // Clears carrier detect in both modem-status registers, as a caller hanging up does; the
  // next wait wakes for it.
  void DropCarrier();

  std::map<std::uint16_t, std::uint8_t> registers;
  // Every register write so far, in order.
  std::vector<std::pair<std::uint16_t, std::uint8_t>> writes;
  std::string attached;
  int reads = 0;
  bool carrierDropped = false;
};

class FakeClock : public Clock {
 public:
  std::int64_t SecondsOfDay() override { return seconds; }
  std::string TimeText() override;
  std::string DateText() override { return date; }

  // Sets the time of day.
  void Set(int hours, int minutes, int seconds);

  std::int64_t seconds = 12 * 3600;
  std::string date = "07-04-1991";
};

class FakeWaiter : public Waiter {
 public:
  FakeWaiter(FakeKeyboard& keyboard, FakeLine& line, FakeUart& uart, FakeClock& clock)
      : keyboard_(keyboard), line_(line), uart_(uart), clock_(clock) {}
  // Calls onWait first; returns at once when input is waiting or, once, when the carrier
  // has dropped; otherwise moves the clock to the deadline. A wait with no deadline and
  // nothing to come fails the test.
  void Wait(std::optional<std::int64_t> wakeAt) override;

  std::function<void()> onWait;
  int waits = 0;

 private:
  FakeKeyboard& keyboard_;
  FakeLine& line_;
  FakeUart& uart_;
  FakeClock& clock_;
  bool dropSeen_ = false;
};

// Keeps every line sent, with its level.
class FakeSystemLog : public SystemLog {
 public:
  void Send(std::string_view line, LogLevel level) override { sent.emplace_back(line, level); }
  std::string Problem() const override { return problem; }

  std::vector<std::pair<std::string, LogLevel>> sent;
  std::string problem;
};

class FakePlatform {
 public:
  FakePlatform();
  ~FakePlatform();
  FakePlatform(const FakePlatform&) = delete;
  FakePlatform& operator=(const FakePlatform&) = delete;

  // Writes a file into the door's folder.
  void WriteFile(const std::string& name, const std::string& contents) const {
    folder_.Write(name, contents);
  }
  std::string ReadFile(const std::string& name) const { return folder_.Read(name); }
  bool FileExists(const std::string& name) const { return folder_.Exists(name); }
  const std::string& Folder() const { return folder_.Path(); }

  LocalScreen screen;
  FakeKeyboard keyboard;
  FakeLine line;
  FakeUart uart;
  FakeClock clock;
  FakeSystemLog systemLog;

 private:
  support::TempFolder folder_;

 public:
  Files files;
  FakeWaiter waiter;
  Platform platform;
};

}  // namespace tunx::testing
