/*
 * Drives one call from the caller's side: the door is launched on the folder's files, then each
 * step sends keys, extends the expected stream and waits for the door to catch up. Comparisons
 * cover everything received since the launch, so one CallerBytes object has to be passed through
 * all steps of a call.
 */
#include "e2e/door_call_fixture.h"

#include <string>

namespace tunx::e2e {

void DoorCallTest::Start(CallerLine line) {
  folder.WriteDoorDef(def);
  folder.WriteSysDropFile(sys);
  DoorLaunch launch;
  launch.line = line;
  Launch(launch);
}

void DoorCallTest::Launch(const DoorLaunch& launch) {
  door = std::make_unique<DoorRun>(folder.Path(), launch);
}

std::vector<std::string> Door32Lines(const std::string& handle, const std::string& name) {
  return {"2", handle, "38400", "Night Owl BBS", "7", name, "JD", "50", "60", "1", "1"};
}

// The launch is taken by value, so setting its line and environment here leaves the test's own
// copy alone. The drop file path must be set before DOOR.DEF is written from it.
void DoorCallTest::StartOnBbsSocket(DoorLaunch launch, const std::string& name) {
  def.dropFilePath = "DOOR32.SYS";
  folder.WriteDoorDef(def);
  folder.WriteLines("DOOR32.SYS", Door32Lines(std::to_string(launch.socketFd), name));
  launch.line = CallerLine::kSocket;
  // A caller whose own telnet connection the BBS hands over: the sysop switches telnet on.
  if (launch.telnet) launch.environment.push_back("TUNX_TELNET=1");
  Launch(launch);
}

void DoorCallTest::Answer(std::string_view keys, CallerBytes& expected) {
  door->Send(keys);
  expected.Typed(keys);
}

// A timeout is not reported separately: the comparison runs anyway and fails on the short stream.
// The fatal assertion leaves only this function, so a caller that must stop wraps the call in
// ASSERT_NO_FATAL_FAILURE.
void DoorCallTest::ExpectReceived(const CallerBytes& expected) {
  const std::size_t count = expected.Bytes().size();
  door->PumpUntil([&] { return door->Received().size() >= count; }, kPatience);
  ASSERT_TRUE(SameStream(door->Received(), expected.Bytes())) << door->Report();
}

void DoorCallTest::ExpectPage(std::string_view answer, const std::vector<std::string>& lines,
                              std::size_t first, std::size_t count, CallerBytes& expected) {
  Answer(answer, expected);
  expected.Page(lines, first, count);
  expected.PagePrompt();
  ExpectReceived(expected);
}

void DoorCallTest::ExpectMenuAfter(std::string_view answer, CallerBytes& expected) {
  Answer(answer, expected);
  expected.Menu();
  ExpectReceived(expected);
}

void DoorCallTest::ReachMenu(CallerBytes& expected) {
  expected.TitleScreen();
  ExpectReceived(expected);
  Answer("c\r", expected);
  expected.Menu();
  ExpectReceived(expected);
}

void DoorCallTest::ReachTitle(CallerBytes& expected, const std::optional<std::string>& colorAnswer,
                              bool colorOn) {
  if (colorAnswer) {
    expected.ColorQuestion();
    ASSERT_NO_FATAL_FAILURE(ExpectReceived(expected));
    Answer(*colorAnswer, expected);
  }
  // Switched only after the answer is echoed, so the question and the line end of its Enter are
  // still expected in the earlier colour mode.
  expected.SetColorOn(colorOn);
  expected.TitleScreen();
  ExpectReceived(expected);
}

void DoorCallTest::ReadOnePageReview(std::string_view choice,
                                     const std::vector<std::string>& lines,
                                     CallerBytes& expected) {
  ASSERT_NO_FATAL_FAILURE(ExpectPage(std::string(choice) + "\r", lines, 0, lines.size(), expected));
  ExpectMenuAfter("q\r", expected);
}

void DoorCallTest::ReturnToBbs(CallerBytes& expected, std::string_view bbsName) {
  Answer("20\r", expected);
  expected.ReturnToBbs(bbsName);
  // The exit is awaited before the bytes are compared, so no expected count decides when to look.
  EXPECT_EQ(door->AwaitExit(), 0) << door->Report();
  EXPECT_TRUE(SameStream(door->Received(), expected.Bytes())) << door->Report();
}

}  // namespace tunx::e2e
