#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "e2e/door_call_fixture.h"
#include "platform/console/cp437.h"

namespace tunx::e2e {
namespace {

using namespace std::string_literals;

constexpr int kSocketFd = 5;
constexpr int kErrorEnd = 4;

// The door's telnet requests: WILL ECHO, WILL SGA, DO SGA, WILL BINARY, DO BINARY.
const std::string kDoorRequests = "\xFF\xFB\x01\xFF\xFB\x03\xFF\xFD\x03\xFF\xFB\x00\xFF\xFD\x00"s;
// What a BBS terminal sends as soon as it connects: it offers its terminal type and window
// size, agrees to the door's echo and asks for no go-ahead and binary.
const std::string kTerminalOpening =
    "\xFF\xFB\x18\xFF\xFB\x1F\xFF\xFD\x01\xFF\xFD\x03\xFF\xFB\x03\xFF\xFD\x00\xFF\xFB\x00"s;
// The door refuses the terminal type and the window size.
const std::string kDoorRefusals = "\xFF\xFE\x18\xFF\xFE\x1F"s;

// A call that a BBS starts with DOOR32.SYS, the caller's connection handed over on
// descriptor 5: by default as a BBS that has taken the telnet protocol out hands it over
// (plain bytes), else the caller's own telnet connection with the sysop's TUNX_TELNET on.
class SocketCall : public DoorCallTest {
 protected:
  void StartOnSocket(std::vector<std::string> environment = {},
                     const std::string& name = "JOHN DOE", bool telnet = true) {
    DoorLaunch launch;
    launch.socketFd = kSocketFd;
    launch.environment = std::move(environment);
    launch.telnet = telnet;
    StartOnBbsSocket(launch, name);
  }
  void StartOnPlainSocket() { StartOnSocket({}, "JOHN DOE", false); }

  void AwaitCommands(const std::string& commands) {
    ASSERT_TRUE(door->PumpUntil([&] { return door->Commands().size() >= commands.size(); },
                                kPatience))
        << door->Report();
    EXPECT_EQ(door->Commands(), commands);
  }
};

// Synchronet's "Socket" doors: the BBS speaks telnet with the caller and the door's socket
// carries plain bytes. The title's bytes come first, with no telnet request before them;
// byte 255 goes out once; what the caller sends is taken as it is.
TEST_F(SocketCall, APlainSocketCarriesTheVisitWithoutTelnet) {
  const std::vector<std::string> lines = {"Nothing but \xFF\xFF", "caf\x82 \xFF end", "last line"};
  folder.WriteLines("TUNX1.TXT", lines);
  StartOnPlainSocket();
  CallerBytes expected(true);
  expected.TitleScreen();
  ASSERT_NO_FATAL_FAILURE(ExpectReceived(expected));
  EXPECT_EQ(door->Received().substr(0, expected.Bytes().size()), expected.Bytes());
  Answer("c\r", expected);
  expected.Menu();
  ASSERT_NO_FATAL_FAILURE(ExpectReceived(expected));
  ASSERT_NO_FATAL_FAILURE(ExpectPage("1\r", lines, 0, lines.size(), expected));
  EXPECT_NE(door->Received().find("Nothing but \xFF\xFF\r"), std::string::npos);
  EXPECT_NE(door->Received().find("caf\x82 \xFF end\r"), std::string::npos);
  door->AwaitConsoleText("caf\u00E9 \u00A0 end");
  ASSERT_NO_FATAL_FAILURE(ExpectMenuAfter("q\r", expected));
  ReturnToBbs(expected, def.bbsName);

  // The door left the BBS its socket and its caller.
  const std::string back = "Back at Night Owl BBS";
  ASSERT_EQ(write(door->DoorSocket(), back.data(), back.size()), static_cast<ssize_t>(back.size()));
  EXPECT_TRUE(door->AwaitFromBbs(back)) << door->Report();
}

// Bytes that would be a telnet request on a telnet line are keys like any other here: no
// answer goes back, and as keys outside the range the door takes they are passed over.
TEST_F(SocketCall, OnAPlainSocketByte255IsNoCommand) {
  StartOnPlainSocket();
  CallerBytes expected(true);
  expected.TitleScreen();
  ASSERT_NO_FATAL_FAILURE(ExpectReceived(expected));
  door->Send("\xFF\xFD\x18" "c\r"s);
  expected.Typed("c\r");
  expected.Menu();
  ASSERT_NO_FATAL_FAILURE(ExpectReceived(expected));
}

TEST_F(SocketCall, NegotiationBeforeTheFirstAnswerIsAnsweredAndNeverTakenForKeys) {
  StartOnSocket();
  door->Send(kTerminalOpening);
  CallerBytes expected(true);
  expected.TitleScreen();
  ASSERT_NO_FATAL_FAILURE(ExpectReceived(expected));
  ASSERT_NO_FATAL_FAILURE(AwaitCommands(kDoorRequests + kDoorRefusals));
  // A telnet client ends a line with CR NUL; a window-size report may come at any time.
  door->Send("c\r\0"s + "\xFF\xFA\x1F\x00\x50\x00\x19\xFF\xF0"s);
  expected.Typed("c\r");
  expected.Menu();
  ASSERT_NO_FATAL_FAILURE(ExpectReceived(expected));
  door->Send("20\r\n");
  expected.Typed("20\r");
  expected.ReturnToBbs(def.bbsName);
  ASSERT_EQ(door->AwaitExit(), 0) << door->Report();
  EXPECT_TRUE(SameStream(door->Received(), expected.Bytes())) << door->Report();
  EXPECT_EQ(door->Commands(), kDoorRequests + kDoorRefusals);

  // The door left the BBS its socket and its caller.
  const std::string back = "Back at Night Owl BBS";
  ASSERT_EQ(write(door->DoorSocket(), back.data(), back.size()), static_cast<ssize_t>(back.size()));
  EXPECT_TRUE(door->AwaitFromBbs(back)) << door->Report();
}

TEST_F(SocketCall, AByte255InAReviewIsSentDoubledAndArrivesOnce) {
  const std::vector<std::string> lines = {"Nothing but \xFF\xFF", "caf\x82 \xFF end", "last line"};
  folder.WriteLines("TUNX1.TXT", lines);
  StartOnSocket();
  CallerBytes expected(true);
  ASSERT_NO_FATAL_FAILURE(ReachMenu(expected));
  ASSERT_NO_FATAL_FAILURE(ExpectPage("1\r", lines, 0, lines.size(), expected));
  EXPECT_NE(door->RawReceived().find("Nothing but \xFF\xFF\xFF\xFF\r"), std::string::npos);
  EXPECT_NE(door->RawReceived().find("caf\x82 \xFF\xFF end\r"), std::string::npos);
  EXPECT_EQ(door->Commands(), kDoorRequests);
  door->AwaitConsoleText("caf\u00E9 \u00A0 end");
}

// The whole visit reaches a UTF-8 caller as the code page 437 visit would, each byte above
// 127, and the arrows 16 and 17 of the review, as the character the console draws for it.
TEST_F(SocketCall, AUtf8CallerGetsTheVisitInUtf8) {
  const std::vector<std::string> lines = {"caf\x82 \xC9\xCD\xBB \xFF \x10\x11"};
  folder.WriteLines("TUNX1.TXT", lines);
  StartOnSocket({"TUNX_UTF8=1"});
  CallerBytes expected(true);
  expected.TitleScreen();
  expected.Typed("c\r");
  expected.Menu();
  expected.Typed("1\r");
  expected.Page(lines, 0, lines.size());
  expected.PagePrompt();
  expected.Typed("q\r");
  expected.Menu();
  expected.Typed("20\r");
  expected.ReturnToBbs(def.bbsName);
  door->Send("c\r\0"s + "1\r\0"s + "q\r\0"s + "20\r\0"s);
  ASSERT_EQ(door->AwaitExit(), 0) << door->Report();
  std::string utf8;
  for (char c : expected.Bytes()) {
    const bool glyph = static_cast<unsigned char>(c) >= 0x80 || c == '\x10' || c == '\x11';
    utf8 += glyph ? Cp437ToUtf8(std::string(1, c)) : std::string(1, c);
  }
  EXPECT_TRUE(SameStream(door->Received(), utf8)) << door->Report();
  EXPECT_NE(door->Received().find("caf\u00E9 \u2554\u2550\u2557 \u00A0 \u25BA\u25C4\r"),
            std::string::npos);
}

// The sysop calling in over the BBS's socket has a carrier there: the call is theirs on
// the socket, not one at the console.
TEST_F(SocketCall, TheSysopCallingInIsOnTheSocket) {
  StartOnSocket({}, "Sysop");
  CallerBytes expected(true);
  expected.TitleScreen();
  ASSERT_NO_FATAL_FAILURE(ExpectReceived(expected));
  door->Send("c\r\0"s + "20\r\0"s);
  EXPECT_EQ(door->AwaitExit(), 0) << door->Report();
  EXPECT_NE(door->Received().find(def.bbsName), std::string::npos) << door->Report();
}

// A BBS that hands the caller over as the door's standard input writes 0 on line 2: the
// call is on that socket, with no console to draw.
TEST_F(SocketCall, ASocketOnStandardInputCarriesTheCall) {
  DoorLaunch launch;
  launch.socketFd = 0;
  StartOnBbsSocket(launch, "JOHN DOE");
  CallerBytes expected(true);
  ASSERT_NO_FATAL_FAILURE(ReachMenu(expected));
  Answer("20\r", expected);
  expected.ReturnToBbs(def.bbsName);
  ASSERT_EQ(door->AwaitExit(), 0) << door->Report();
  EXPECT_TRUE(SameStream(door->Received(), expected.Bytes())) << door->Report();
}

// Descriptor 1 is the sysop's terminal, not a socket; descriptor 9 is not open.
TEST_F(SocketCall, AHandleThatIsNoSocketIsTheDropFileReport) {
  def.dropFilePath = "DOOR32.SYS";
  for (const char* handle : {"1", "9"}) {
    SCOPED_TRACE(handle);
    folder.WriteDoorDef(def);
    folder.WriteLines("DOOR32.SYS", Door32Lines(handle));
    DoorLaunch launch;
    launch.line = CallerLine::kSocket;
    launch.socketFd = kSocketFd;
    Launch(launch);
    EXPECT_EQ(door->AwaitExit(), kErrorEnd) << door->Report();
    EXPECT_TRUE(door->Console().Shows("ERROR WITH PCBoard.SYS FILE: DOOR32.SYS")) << door->Report();
    EXPECT_EQ(door->Received(), "");
  }
}

}  // namespace
}  // namespace tunx::e2e
