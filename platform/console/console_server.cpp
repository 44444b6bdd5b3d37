/*
 * Offers a door's screen on a Unix socket and takes keys back from the one console attached to it.
 * The owner's loop calls AddWaitEntries, polls, then hands the same entries to AfterWait, which
 * reads requests, queues keys and accepts connections; Flush sends the screen when it has changed.
 * A connection starts in the waiting list and either gets a one-line answer and is closed, or
 * moves into the attached place, pushing out the console there. Sockets do not block, so unsent
 * bytes stay in the peer's out buffer until poll reports room.
 */
#include "platform/console/console_server.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/console/console_folder.h"
#include "platform/console/console_wire.h"
#include "platform/console/keyboard.h"

namespace tunx {
namespace {

// Consoles that have connected and not yet spoken; the oldest gives way to a newer one.
constexpr std::size_t kMostWaiting = ConsoleServer::kMostEntries - 2;
// The system's buffer for a console: a few screens, so that one that stops reading holds
// little, and catches up on the screen as it is by then.
constexpr int kSendBuffer = 16 * 1024;
// More than a console ever sends between two waits: one that floods is dropped.
constexpr std::size_t kMostInput = 64 * 1024;
constexpr int kBacklog = 8;

// Entries are found by descriptor because their positions vary from wait to wait; one that was not
// polled gives 0.
short EventsOf(int fd, const pollfd* fds, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    if (fds[i].fd == fd) return fds[i].revents;
  }
  return 0;
}

}  // namespace

std::string ConsoleServer::Open(const std::string& folder, int node) {
  node_ = node;
  uid_ = geteuid();
  if (std::string why = PrepareConsoleFolder(folder, uid_); !why.empty()) return why;
  const std::string path = ConsoleSocketPath(folder, node);
  sockaddr_un address;
  if (std::string why = ConsoleSocketAddress(path, address); !why.empty()) return why;
  // The lock tells a second door on the node that the socket is not stale but this door's.
  const std::string lockPath = ConsoleLockPath(folder, node);
  lockFd_ = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (lockFd_ < 0) return "the console lock " + lockPath + " cannot be opened: " + std::strerror(errno);
  if (flock(lockFd_, LOCK_EX | LOCK_NB) != 0) {
    const int err = errno;
    close(lockFd_);
    lockFd_ = -1;
    if (err == EWOULDBLOCK) {
      return "another door already offers node " + std::to_string(node) + "'s console at " + path +
             "; this call has no console socket";
    }
    return "the console lock " + lockPath + " cannot be taken: " + std::strerror(err);
  }
  // Holding the lock means that a socket still at this path is a leftover, and bind would fail
  // while it exists.
  unlink(path.c_str());
  listenFd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (listenFd_ < 0) {
    Close();
    return std::string("no console socket: ") + std::strerror(errno);
  }
  // The mask makes bind create the socket with mode 0600. It applies to the whole process, so it
  // is put back at once.
  const mode_t umaskBefore = umask(0177);
  const int bound = bind(listenFd_, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  const int err = errno;
  umask(umaskBefore);
  // From here the socket is the door's to take away, whatever follows.
  if (bound == 0) socketPath_ = path;
  if (bound != 0 || listen(listenFd_, kBacklog) != 0) {
    const int cause = bound != 0 ? err : errno;
    Close();
    return "the console socket " + path + " cannot be made: " + std::strerror(cause);
  }
  return {};
}

// The socket is unlinked before the lock is released; the other way round, a new door could take
// the lock and bind, and lose its fresh socket here. Fields are reset, so a second call does
// nothing.
void ConsoleServer::Close() {
  if (Attached()) Drop(attached_);
  for (Peer& peer : waiting_) Drop(peer);
  waiting_.clear();
  if (listenFd_ >= 0) close(listenFd_);
  listenFd_ = -1;
  if (!socketPath_.empty()) unlink(socketPath_.c_str());
  socketPath_.clear();
  if (lockFd_ >= 0) close(lockFd_);
  lockFd_ = -1;
}

void ConsoleServer::SetCall(std::string caller, std::string since) {
  caller_ = std::move(caller);
  since_ = std::move(since);
}

// A new picture is made only once the previous frame has left completely. If versions 6 and 7
// appear while version 5 is still being sent, the console next gets 7 and never 6.
void ConsoleServer::Flush() {
  listenResting_ = false;
  if (!Attached() || !attached_.out.empty()) return;
  if (sentOnce_ && screen_.Version() == sentVersion_ && screen_.Bells() == sentBells_) return;
  attached_.out = console_wire::Frame(console_wire::kScreen, console_wire::ScreenPayload(screen_));
  sentOnce_ = true;
  sentVersion_ = screen_.Version();
  sentBells_ = screen_.Bells();
  if (!Send(attached_)) Departed();
}

// The array must have room for kMostEntries: the listener, the attached console and the full
// waiting list. POLLOUT is asked for only with bytes left to send, as an idle socket is nearly
// always writable and would end each wait at once.
std::size_t ConsoleServer::AddWaitEntries(pollfd* fds) {
  if (!IsOpen()) return 0;
  std::size_t count = 0;
  if (!listenResting_) fds[count++] = {listenFd_, POLLIN, 0};
  if (Attached()) {
    const short events = attached_.out.empty() ? POLLIN : POLLIN | POLLOUT;
    fds[count++] = {attached_.fd, events, 0};
  }
  for (const Peer& peer : waiting_) fds[count++] = {peer.fd, POLLIN, 0};
  return count;
}

// Returns true when the attached console was lost or when input became pending that was not
// before.
bool ConsoleServer::AfterWait(const pollfd* fds, std::size_t count) {
  if (!IsOpen()) return false;
  const std::uint64_t departuresBefore = departures_;
  const bool keysBefore = HasPendingInput();
  const int attachedFd = attached_.fd;
  for (Peer& peer : waiting_) {
    if (EventsOf(peer.fd, fds, count) == 0) continue;
    const bool alive = Read(peer);
    std::optional<console_wire::Message> message;
    // Messages are handled even when the read found the connection ended, so a last request still
    // counts. Drop and Attach both leave fd negative, which ends this loop and marks the entry for
    // removal after the outer one.
    while (peer.fd >= 0 && (message = console_wire::TakeMessage(peer.in))) {
      if (message->type == console_wire::kList) {
        peer.out = console_wire::Frame(console_wire::kCall,
                                       caller_ + '\t' + since_ + '\t' + (Attached() ? "1" : "0"));
        Send(peer);
        Drop(peer);
      } else if (message->type == console_wire::kAttach) {
        Attach(peer);
      }
    }
    if (!alive && peer.fd >= 0) Drop(peer);
  }
  std::erase_if(waiting_, [](const Peer& peer) { return peer.fd < 0; });
  if (Attached()) {
    // A console attached just above was polled as a waiting peer, so it is read once more here to
    // pick up anything that followed its request.
    const short events = attached_.fd == attachedFd ? EventsOf(attached_.fd, fds, count) : POLLIN;
    bool alive = true;
    if ((events & (POLLIN | POLLHUP | POLLERR)) != 0) alive = Read(attached_);
    for (std::optional<console_wire::Message> message;
         (message = console_wire::TakeMessage(attached_.in));) {
      if (message->type == console_wire::kKey && !message->payload.empty() &&
          message->payload.size() <= 2) {
        keys_.PushKey(message->payload);
      } else if (message->type == console_wire::kHotKeys && message->payload.size() == 1) {
        const unsigned hotKeys = static_cast<unsigned char>(message->payload[0]);
        for (const unsigned key : {kHotKeyF8, kHotKeyF9, kHotKeyF10}) {
          if ((hotKeys & key) != 0) keys_.PushHotKey(key);
        }
      }
    }
    if (alive && (events & POLLOUT) != 0) alive = Send(attached_);
    if (!alive) {
      Departed();
    } else {
      Flush();
    }
  }
  // Accepting comes last: a new connection may reuse the number of a descriptor closed above, and
  // would then be matched with the old one's events.
  if ((EventsOf(listenFd_, fds, count) & POLLIN) != 0) Accept();
  return departures_ != departuresBefore || (!keysBefore && HasPendingInput());
}

void ConsoleServer::Accept() {
  for (;;) {
    const int fd = accept4(listenFd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      // Out of descriptors or memory, the connection stays queued and the socket ready.
      listenResting_ = errno != EAGAIN && errno != EWOULDBLOCK;
      return;
    }
    ucred peer{};
    socklen_t length = sizeof peer;
    const bool known = getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0;
    if (!known || !PeerMayAttach(peer.uid, uid_)) {
      const std::string notice = console_wire::Frame(
          console_wire::kNotice,
          known ? RefusalText(peer.uid, uid_, node_) : "the console's user cannot be told");
      // One attempt without waiting, so a refused client cannot hold up the door.
      send(fd, notice.data(), notice.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
      close(fd);
      continue;
    }
    setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &kSendBuffer, sizeof kSendBuffer);
    if (waiting_.size() >= kMostWaiting) {
      Drop(waiting_.front());
      waiting_.erase(waiting_.begin());
    }
    waiting_.push_back(Peer{fd, {}, {}});
  }
}

bool ConsoleServer::Read(Peer& peer) {
  return console_wire::ReceiveWaiting(peer.fd, peer.in, kMostInput);
}

void ConsoleServer::Attach(Peer& peer) {
  if (Attached()) {
    Dismiss(attached_, "node " + std::to_string(node_) +
                           "'s console was taken over by another tunx --console");
  }
  attached_ = std::move(peer);
  // Moving copies the descriptor number, so the old entry is reset to keep the waiting list from
  // closing the attached socket.
  peer = Peer{};
  sentOnce_ = false;
  Flush();
}

void ConsoleServer::Dismiss(Peer& peer, const std::string& notice) {
  // The notice is appended, not sent directly, so that it follows the rest of a half-sent frame
  // instead of landing inside it.
  peer.out += console_wire::Frame(console_wire::kNotice, notice);
  Send(peer);
  Drop(peer);
}

void ConsoleServer::Drop(Peer& peer) {
  if (peer.fd >= 0) close(peer.fd);
  peer = Peer{};
}

// Returns false only when the connection is unusable. A full socket counts as success: if 4096 of
// 6000 bytes go out, the other 1904 stay in out for the next POLLOUT.
bool ConsoleServer::Send(Peer& peer) {
  while (!peer.out.empty()) {
    const ssize_t n = send(peer.fd, peer.out.data(), peer.out.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
    if (n > 0) {
      peer.out.erase(0, static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
  }
  return true;
}

// Counts consoles lost to a failed read or send; a takeover goes through Dismiss and leaves the
// count alone.
void ConsoleServer::Departed() {
  Drop(attached_);
  ++departures_;
}

}  // namespace tunx
