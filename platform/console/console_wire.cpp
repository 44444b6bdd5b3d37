/*
 * Turns messages and whole screens into bytes for a stream socket and back. ReceiveWaiting gathers
 * raw bytes in a buffer that TakeMessage then cuts into messages, since one read may end inside a
 * message or span several. ScreenPayload and ShowScreenPayload mirror each other, so a change to
 * the layout of one needs the same change in the other.
 */
#include "platform/console/console_wire.h"

#include <sys/socket.h>

#include <cerrno>
#include <cstdint>

namespace tunx::console_wire {
namespace {

constexpr std::size_t kHeader = 3;
constexpr std::size_t kScreenHeader = 7;
constexpr std::size_t kCellCount = std::size_t{kScreenRows} * kScreenColumns;

// Goes through an unsigned byte because char may be signed, and 0xFF would then widen to a
// negative number.
std::uint8_t Byte(std::string_view bytes, std::size_t at) {
  return static_cast<std::uint8_t>(bytes[at]);
}

}  // namespace

// A payload beyond 65535 bytes is cut, as the length has two bytes: 300 goes out as 1 and 44.
std::string Frame(char type, std::string_view payload) {
  const std::size_t length = payload.size() > 0xFFFF ? 0xFFFF : payload.size();
  std::string frame{type, static_cast<char>(length >> 8), static_cast<char>(length & 0xFF)};
  frame.append(payload.substr(0, length));
  return frame;
}

// A partial message stays in the buffer untouched, so the caller can append more and call again
// until nothing comes back.
std::optional<Message> TakeMessage(std::string& buffer) {
  if (buffer.size() < kHeader) return std::nullopt;
  const std::size_t length = (std::size_t{Byte(buffer, 1)} << 8) | Byte(buffer, 2);
  if (buffer.size() < kHeader + length) return std::nullopt;
  Message message{buffer[0], buffer.substr(kHeader, length)};
  buffer.erase(0, kHeader + length);
  return message;
}

bool ReceiveWaiting(int fd, std::string& into, std::size_t most) {
  char buffer[16384];
  for (;;) {
    const ssize_t n = recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
    if (n > 0) {
      into.append(buffer, static_cast<std::size_t>(n));
      // Checked after appending, so `into` can pass `most` by up to one read.
      if (into.size() > most) return false;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    // An empty socket is the good ending; a read of 0 means the peer has closed. Bytes read before
    // that remain in `into`.
    return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
  }
}

std::string ScreenPayload(const LocalScreen& screen) {
  const auto bells = static_cast<std::uint32_t>(screen.Bells());
  std::string payload{static_cast<char>(screen.CursorRow()),
                      static_cast<char>(screen.CursorCol()),
                      static_cast<char>(screen.CursorHidden() ? 1 : 0),
                      static_cast<char>(bells >> 24),
                      static_cast<char>(bells >> 16),
                      static_cast<char>(bells >> 8),
                      static_cast<char>(bells)};
  payload.resize(kScreenHeader + 2 * kCellCount);
  char* at = payload.data() + kScreenHeader;
  for (const auto& row : screen.Cells()) {
    for (const Cell& cell : row) {
      *at++ = static_cast<char>(cell.glyph);
      *at++ = static_cast<char>((cell.fg & 31) | (cell.bg << 5));
    }
  }
  return payload;
}

bool ShowScreenPayload(std::string_view payload, LocalScreen& screen) {
  // The exact size is settled first, so every read below stays in range and a wrong payload leaves
  // the screen untouched.
  if (payload.size() != kScreenHeader + 2 * kCellCount) return false;
  ScreenCells cells{};
  std::size_t at = kScreenHeader;
  for (auto& row : cells) {
    for (Cell& cell : row) {
      // Undoes the packing: foreground 15 on background 1 travels as 47, and 47 & 31 is 15, 47 >>
      // 5 is 1.
      const std::uint8_t color = Byte(payload, at + 1);
      cell = Cell{Byte(payload, at), static_cast<std::uint8_t>(color & 31),
                  static_cast<std::uint8_t>(color >> 5)};
      at += 2;
    }
  }
  const std::uint32_t bells = (std::uint32_t{Byte(payload, 3)} << 24) |
                              (std::uint32_t{Byte(payload, 4)} << 16) |
                              (std::uint32_t{Byte(payload, 5)} << 8) | Byte(payload, 6);
  // The top bit of the bells is dropped to keep the int from going negative.
  screen.Restore(cells, Byte(payload, 0), Byte(payload, 1), Byte(payload, 2) != 0,
                 static_cast<int>(bells & 0x7FFFFFFF));
  return true;
}

}  // namespace tunx::console_wire
