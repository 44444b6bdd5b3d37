#include "e2e/door_call_fixture.h"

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

void DoorCallTest::Answer(std::string_view keys, CallerBytes& expected) {
  door->Send(keys);
  expected.Typed(keys);
}

void DoorCallTest::ExpectReceived(const CallerBytes& expected) {
  const std::size_t count = expected.Bytes().size();
  door->PumpUntil([&] { return door->Received().size() >= count; }, kPatience);
  ASSERT_TRUE(SameStream(door->Received(), expected.Bytes())) << door->Report();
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
  expected.SetColorOn(colorOn);
  expected.TitleScreen();
  ExpectReceived(expected);
}

void DoorCallTest::ReturnToBbs(CallerBytes& expected, std::string_view bbsName) {
  Answer("20\r", expected);
  expected.ReturnToBbs(bbsName);
  EXPECT_EQ(door->AwaitExit(), 0) << door->Report();
  EXPECT_TRUE(SameStream(door->Received(), expected.Bytes())) << door->Report();
}

}  // namespace tunx::e2e
