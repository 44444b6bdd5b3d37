/*
 * Drives TelnetProtocol with raw wire bytes and compares what comes out, with no socket or
 * terminal involved. Start writes the opening requests, Send turns the door's bytes into wire
 * bytes, and Receive splits what the caller sends into keys and answers. The receiving tests begin
 * from a Started line, whose opening is kept apart, so the answers hold only replies to the bytes
 * fed in. Receive is called once per piece on the same protocol, because a command, a CR LF pair
 * or a sub-negotiation may be cut anywhere between two reads.
 */
#include "platform/line/telnet_protocol.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tunx {
namespace {

// The constants are char, not int, so that they can stand in the braces Bytes takes: where char is
// signed, an int constant of 255 there would be a narrowing error.
constexpr char IAC = '\xFF';
constexpr char DONT = '\xFE';
constexpr char DO = '\xFD';
constexpr char WONT = '\xFC';
constexpr char WILL = '\xFB';
constexpr char SB = '\xFA';
constexpr char SE = '\xF0';
constexpr char EC = '\xF7';
constexpr char AYT = '\xF6';
constexpr char BINARY = 0;
constexpr char ECHO = 1;
constexpr char SGA = 3;
constexpr char TTYPE = 24;
constexpr char NAWS = 31;
constexpr char LINEMODE = 34;
constexpr char COMPRESS2 = 86;

// The list carries its own length, so zero bytes such as BINARY stay in the string; built from a
// plain literal, it would end at the first one.
std::string Bytes(std::initializer_list<char> bytes) { return std::string(bytes); }

// A protocol that has sent its opening requests.
struct Started {
  Started() { protocol.Start(opening); }
  TelnetProtocol protocol;
  std::string opening;
};

TEST(TelnetProtocol, OpensByOfferingItsEchoAndAskingForBinaryAndNoGoAhead) {
  Started line;
  EXPECT_EQ(line.opening, Bytes({IAC, WILL, ECHO, IAC, WILL, SGA, IAC, DO, SGA, IAC, WILL, BINARY,
                                 IAC, DO, BINARY}));
}

TEST(TelnetProtocol, DoublesByte255AndPassesEveryOtherByteUnchanged) {
  Started line;
  std::string all;
  // The counter is an int because a char can never reach 256, and the loop would not end.
  for (int byte = 0; byte < 256; ++byte) all += static_cast<char>(byte);
  std::string wire;
  line.protocol.Send(all, wire);
  // Byte 255 is the last one in `all`, so its double lands at the very end: 256 bytes go in and
  // 257 come out.
  EXPECT_EQ(wire, all + IAC);
  wire.clear();
  line.protocol.Send(Bytes({'a', IAC, IAC, 'b'}), wire);
  // Each 255 is doubled by itself, so a pair that is already there becomes four.
  EXPECT_EQ(wire, Bytes({'a', IAC, IAC, IAC, IAC, 'b'}));
}

struct ReceiveCase {
  const char* name;
  // Handed to the protocol one piece at a time.
  std::vector<std::string> pieces;
  // What all the pieces together must yield, not what the last one yields.
  std::string data;
  std::string answers;
};

TEST(TelnetProtocol, TakesTheCallersDataApartFromTheNegotiation) {
  // Strings with a NUL inside are built by Bytes or with an explicit length, since a plain literal
  // would be cut short there. In "CR LF cut between reads" the protocol has to remember the CR
  // over two calls: "1\r" gives both bytes at once, the LF that opens the next piece is dropped,
  // and so is the NUL that comes alone after the second CR.
  const ReceiveCase cases[] = {
      {"plain keys", {"3\r"}, "3\r", ""},
      {"agreement to the door's requests needs no answer",
       {Bytes({IAC, DO, ECHO, IAC, DO, SGA, IAC, WILL, SGA, IAC, DO, BINARY, IAC, WILL, BINARY})},
       "",
       ""},
      {"options the door does not speak are refused",
       {Bytes({IAC, WILL, TTYPE, IAC, WILL, NAWS, IAC, DO, TTYPE, IAC, WILL, LINEMODE})},
       "",
       Bytes({IAC, DONT, TTYPE, IAC, DONT, NAWS, IAC, WONT, TTYPE, IAC, DONT, LINEMODE})},
      {"the caller's offer to echo is refused", {Bytes({IAC, WILL, ECHO})}, "", Bytes({IAC, DONT, ECHO})},
      {"negotiation between keys", {Bytes({'1', IAC, WILL, NAWS, '2', '\r'})}, "12\r", Bytes({IAC, DONT, NAWS})},
      {"a command cut between reads", {Bytes({'a', IAC}), Bytes({WILL}), Bytes({TTYPE, 'b'})}, "ab",
       Bytes({IAC, DONT, TTYPE})},
      {"a sub-negotiation carries no keys",
       {Bytes({IAC, SB, NAWS, 0, 80, 0, 25, IAC, SE, 'c', '\r'})}, "c\r", ""},
      {"a doubled 255 is one byte 255", {Bytes({'x', IAC, IAC, 'y'})}, "x\xFFy", ""},
      {"CR NUL is CR", {Bytes({'1', '\r', '\0', '2', '\r', '\0'})}, "1\r2\r", ""},
      {"CR LF is CR", {"1\r\n2\r\n"}, "1\r2\r", ""},
      {"CR LF cut between reads", {"1\r", "\n2\r", std::string(1, '\0')}, "1\r2\r", ""},
      {"a NUL or LF on its own is kept", {std::string("a\nb\0c", 5)}, std::string("a\nb\0c", 5), ""},
      {"two Enters are two", {"\r\r\n"}, "\r\r", ""},
      {"Erase Character is a backspace", {Bytes({'1', '2', IAC, EC, '\r'})}, "12\b\r", ""},
      {"other commands carry no keys", {Bytes({'1', IAC, AYT, '\r'})}, "1\r", ""},
      // Were these the start of a compressed stream, the keys after them would be inflated
      // as zlib data and lost.
      {"a compression marker the door never agreed to turns nothing on",
       {Bytes({IAC, SB, COMPRESS2, IAC, SE, 'a', 'b', '\r'})}, "ab\r", ""},
      {"nor does one ended by another command",
       {Bytes({IAC, SB, COMPRESS2, IAC, AYT, 'a', '\r'})}, "a\r", ""},
      {"a sub-negotiation cut between reads",
       {Bytes({'a', IAC, SB}), Bytes({NAWS, 0}), Bytes({80, IAC}), Bytes({SE, 'b'})}, "ab", ""},
      {"a doubled 255 inside a sub-negotiation does not end it",
       {Bytes({IAC, SB, TTYPE, IAC, IAC, SE, 'x', IAC, SE, 'c'})}, "c", ""},
      {"the option byte of a sub-negotiation may be 255",
       {Bytes({IAC, SB, IAC, 'x', IAC, SE, 'c'})}, "c", ""},
      {"a negotiation of option 250 is not a sub-negotiation",
       {Bytes({IAC, WILL, SB, 'c'})}, "c", Bytes({IAC, DONT, SB})},
      {"a compression request is refused", {Bytes({IAC, DO, COMPRESS2, IAC, WILL, COMPRESS2})}, "",
       Bytes({IAC, WONT, COMPRESS2, IAC, DONT, COMPRESS2})},
  };
  for (const ReceiveCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new protocol for each case, so that a half-read command or a remembered CR cannot leak
    // into the next one.
    Started line;
    std::string data;
    std::string answers;
    // Receive must append to both strings. With the command cut in three, the first piece yields
    // 'a' and leaves IAC pending, the second adds WILL, and the third completes the refusal of
    // TTYPE and then yields 'b', for "ab" in all.
    for (const std::string& piece : c.pieces) line.protocol.Receive(piece, data, answers);
    EXPECT_EQ(data, c.data);
    EXPECT_EQ(answers, c.answers);
  }
}

TEST(TelnetProtocol, DiscardsASubNegotiationToItsEndHoweverLong) {
  // Far past any buffer the protocol could hold, and fed in reads of the size the line uses.
  std::string received = Bytes({'1', IAC, SB, TTYPE});
  received.append(100000, 'A');
  received += Bytes({IAC, SE, '2', '\r'});
  Started line;
  std::string data;
  std::string answers;
  // The 100008 bytes make 24 full reads and a last one of 1704, which substr shortens by itself.
  for (std::size_t at = 0; at < received.size(); at += 4096)
    line.protocol.Receive(std::string_view(received).substr(at, 4096), data, answers);
  // Checked first and with ASSERT, so that a protocol that let the long run through fails on the
  // size instead of printing 100000 bytes.
  ASSERT_EQ(data.size(), 3U);
  EXPECT_EQ(data, "12\r");
  EXPECT_EQ(answers, "");
}

}  // namespace
}  // namespace tunx
