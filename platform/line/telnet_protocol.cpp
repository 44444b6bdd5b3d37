#include "platform/line/telnet_protocol.h"

#include <libtelnet.h>

#include <stdexcept>

namespace tunx {
namespace {

// What the door agrees to when the caller asks: it will echo, suppress go-ahead and send
// binary; it wants the caller to suppress go-ahead and send binary, and not to echo.
constexpr telnet_telopt_t kOptions[] = {
    {TELNET_TELOPT_BINARY, TELNET_WILL, TELNET_DO},
    {TELNET_TELOPT_ECHO, TELNET_WILL, TELNET_DONT},
    {TELNET_TELOPT_SGA, TELNET_WILL, TELNET_DO},
    {-1, 0, 0},
};

// The door's own requests at the start: with these a stock telnet client leaves its line
// mode and its local echo, and 8-bit bytes pass both ways.
constexpr struct {
  unsigned char command;
  unsigned char option;
} kOpening[] = {
    {TELNET_WILL, TELNET_TELOPT_ECHO},   {TELNET_WILL, TELNET_TELOPT_SGA},
    {TELNET_DO, TELNET_TELOPT_SGA},      {TELNET_WILL, TELNET_TELOPT_BINARY},
    {TELNET_DO, TELNET_TELOPT_BINARY},
};

// Wire bytes go to `wire` for the length of one call into libtelnet.
class Target {
 public:
  Target(std::string*& slot, std::string& into) : slot_(slot) { slot_ = &into; }
  ~Target() { slot_ = nullptr; }
  Target(const Target&) = delete;
  Target& operator=(const Target&) = delete;

 private:
  std::string*& slot_;
};

}  // namespace

TelnetProtocol::TelnetProtocol() {
  telnet_ = telnet_init(kOptions, &TelnetProtocol::OnEvent, 0, this);
  if (telnet_ == nullptr) throw std::bad_alloc();
}

TelnetProtocol::~TelnetProtocol() { telnet_free(telnet_); }

void TelnetProtocol::Start(std::string& wire) {
  const Target target(wire_, wire);
  for (const auto& request : kOpening) telnet_negotiate(telnet_, request.command, request.option);
}

void TelnetProtocol::Send(std::string_view data, std::string& wire) {
  const Target target(wire_, wire);
  telnet_send(telnet_, data.data(), data.size());
}

void TelnetProtocol::Receive(std::string_view received, std::string& data, std::string& wire) {
  // Its room is kept from one read to the next.
  kept_.clear();
  DropSubNegotiations(received, kept_);
  const Target toCaller(wire_, wire);
  const Target toDoor(data_, data);
  telnet_recv(telnet_, kept_.data(), kept_.size());
}

void TelnetProtocol::DropSubNegotiations(std::string_view received, std::string& kept) {
  for (const char c : received) {
    const auto byte = static_cast<unsigned char>(c);
    switch (scan_) {
      case Scan::kData:
        // An IAC waits for the byte after it: IAC SB is dropped with what follows.
        if (byte == TELNET_IAC) {
          scan_ = Scan::kCommand;
        } else {
          kept += c;
        }
        break;
      case Scan::kSubOption:
        scan_ = Scan::kSubData;
        break;
      case Scan::kSubData:
        if (byte == TELNET_IAC) scan_ = Scan::kSubDataIac;
        break;
      case Scan::kSubDataIac:
        // IAC IAC is a 255 in the data; IAC SE ends it. Any other command ends it too and
        // is read as the command it is, as libtelnet reads it.
        if (byte == TELNET_SE) {
          scan_ = Scan::kData;
        } else if (byte == TELNET_IAC) {
          scan_ = Scan::kSubData;
        } else {
          KeepCommand(byte, kept);
        }
        break;
      case Scan::kCommand:
        KeepCommand(byte, kept);
        break;
      case Scan::kOption:
        kept += c;
        scan_ = Scan::kData;
        break;
    }
  }
}

void TelnetProtocol::KeepCommand(unsigned char command, std::string& kept) {
  if (command == TELNET_SB) {
    scan_ = Scan::kSubOption;
    return;
  }
  kept += static_cast<char>(TELNET_IAC);
  kept += static_cast<char>(command);
  const bool negotiation = command == TELNET_WILL || command == TELNET_WONT ||
                           command == TELNET_DO || command == TELNET_DONT;
  scan_ = negotiation ? Scan::kOption : Scan::kData;
}

void TelnetProtocol::OnEvent(telnet_t*, telnet_event_t* event, void* self) {
  auto& protocol = *static_cast<TelnetProtocol*>(self);
  switch (event->type) {
    case TELNET_EV_SEND:
      if (protocol.wire_ != nullptr) protocol.wire_->append(event->data.buffer, event->data.size);
      break;
    case TELNET_EV_DATA:
      protocol.TakeData(std::string_view(event->data.buffer, event->data.size));
      break;
    case TELNET_EV_IAC:
      // A client editing locally sends Erase Character for its erase key: the door's
      // backspace.
      if (event->iac.cmd == TELNET_EC) protocol.TakeData("\b");
      break;
    default:
      // Negotiation is answered by libtelnet from the option table; other commands and
      // protocol faults carry nothing for the door.
      break;
  }
}

void TelnetProtocol::TakeData(std::string_view bytes) {
  if (data_ == nullptr) return;
  for (char c : bytes) {
    const bool partOfCr = afterCr_ && (c == '\0' || c == '\n');
    afterCr_ = c == '\r';
    if (!partOfCr) *data_ += c;
  }
}

}  // namespace tunx
