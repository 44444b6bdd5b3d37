#pragma once

#include <poll.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/console/key_queue.h"
#include "platform/console/local_screen.h"

// The console of a door that has no terminal of its own, offered on a Unix-domain socket
// (console_folder.h) to `tunx --console N`. One console at a time; a new one takes over.
// The door never waits for it: everything is non-blocking, a console that stops reading
// is sent nothing more until it reads again and then gets the screen as it is by then,
// and one that vanishes is gone, nothing more.
namespace tunx {

class ConsoleServer {
 public:
  explicit ConsoleServer(const LocalScreen& screen) : screen_(screen) {}
  ~ConsoleServer() { Close(); }
  ConsoleServer(const ConsoleServer&) = delete;
  ConsoleServer& operator=(const ConsoleServer&) = delete;

  // Offers node's console in the folder. Empty when it is offered; otherwise why not.
  std::string Open(const std::string& folder, int node);
  bool IsOpen() const { return listenFd_ >= 0; }
  // Lets every console go and takes the socket away. Safe to call more than once.
  void Close();
  // The call, for listings: the caller's name and the time the call began.
  void SetCall(std::string caller, std::string since);
  bool Attached() const { return attached_.fd >= 0; }

  // The keyboard of the attached console, as the door reads it.
  std::optional<std::string> PollKey() { return keys_.TakeKey(); }
  unsigned TakeHotKeys() { return keys_.TakeHotKeys(); }
  bool HasPendingInput() const { return !keys_.Empty(); }
  // How many times an attached console has gone (detached, closed, killed); a takeover
  // is not a departure.
  std::uint64_t Departures() const { return departures_; }

  // The waiter's part, once in each of the door's waits. Sends the screen when it has
  // changed and the console has taken all it was sent before.
  void Flush();
  // Adds what to poll (at most kMostEntries) to `fds`; returns how many.
  static constexpr std::size_t kMostEntries = 6;
  std::size_t AddWaitEntries(pollfd* fds);
  // Acts on what the poll found; true when there is news for the door (a key, a hot key,
  // or a departure).
  bool AfterWait(const pollfd* fds, std::size_t count);

 private:
  struct Peer {
    int fd = -1;
    std::string in;
    std::string out;
  };

  void Accept();
  // Takes in what the peer has sent; false when it has gone or sent more than a console
  // ever does.
  bool Read(Peer& peer);
  void Attach(Peer& peer);
  // Sends the peer the notice, after what is left of a screen it was being sent, and
  // lets it go.
  void Dismiss(Peer& peer, const std::string& notice);
  void Drop(Peer& peer);
  // Hands the system what it takes of the peer's queue; false when the peer has gone.
  bool Send(Peer& peer);
  void Departed();

  const LocalScreen& screen_;
  int node_ = 0;
  int listenFd_ = -1;
  // A connection that could not be taken (no descriptor or memory left) keeps the socket
  // ready: it is left out of the poll until the next Flush, so that no wait spins on it.
  bool listenResting_ = false;
  int lockFd_ = -1;
  std::string socketPath_;
  uid_t uid_ = 0;
  Peer attached_;
  // Consoles that have connected but not yet said what they want.
  std::vector<Peer> waiting_;
  KeyQueue keys_;
  std::uint64_t departures_ = 0;
  // The screen's version and bells the attached console was last sent.
  std::uint64_t sentVersion_ = 0;
  int sentBells_ = 0;
  bool sentOnce_ = false;
  std::string caller_;
  std::string since_;
};

}  // namespace tunx
