#pragma once

#include <string>
#include <string_view>

struct telnet_t;
union telnet_event_t;

// The telnet protocol on the caller's line, through libtelnet. The door asks for binary
// transmission both ways and suppress-go-ahead, and offers to echo (it echoes what the
// caller types itself); every other option is refused. Bytes 255 in the door's output are
// doubled, option negotiation never reaches the door as keys, a CR followed by NUL or LF
// from the caller is the one key CR, and the command Erase Character is a backspace.
// Sub-negotiations are dropped before libtelnet sees them: the door speaks no option that
// has one, and libtelnet acts on some by itself (a COMPRESS2 marker would have it inflate
// the rest of the caller's input, never agreed to) and hands the rest of one longer than its
// 16 KB buffer on as data.
namespace tunx {

class TelnetProtocol {
 public:
  TelnetProtocol();
  ~TelnetProtocol();
  TelnetProtocol(const TelnetProtocol&) = delete;
  TelnetProtocol& operator=(const TelnetProtocol&) = delete;

  // Appends the door's opening requests to `wire`.
  void Start(std::string& wire);
  // Appends `data` to `wire` as telnet sends it.
  void Send(std::string_view data, std::string& wire);
  // Takes bytes received from the caller: their data goes to `data`, the answers the
  // protocol owes the caller to `wire`.
  void Receive(std::string_view received, std::string& data, std::string& wire);

 private:
  static void OnEvent(telnet_t* telnet, telnet_event_t* event, void* self);
  void TakeData(std::string_view bytes);
  // Appends `received` to `kept` without its sub-negotiations, each from IAC SB to IAC SE.
  void DropSubNegotiations(std::string_view received, std::string& kept);
  // Keeps IAC and the command after it, or starts dropping at IAC SB.
  void KeepCommand(unsigned char command, std::string& kept);

  // Where `DropSubNegotiations` stands in the caller's stream, as libtelnet's own reading
  // of it would: after IAC, after a negotiation command, after IAC SB (the option byte), in
  // a sub-negotiation's data, after an IAC in that data.
  enum class Scan { kData, kCommand, kOption, kSubOption, kSubData, kSubDataIac };
  Scan scan_ = Scan::kData;
  // The bytes of a read that libtelnet is given.
  std::string kept_;

  telnet_t* telnet_ = nullptr;
  // Where the events of the call in progress put their bytes.
  std::string* data_ = nullptr;
  std::string* wire_ = nullptr;
  // The last data byte was CR: a NUL or LF right after it belongs to it.
  bool afterCr_ = false;
};

}  // namespace tunx
