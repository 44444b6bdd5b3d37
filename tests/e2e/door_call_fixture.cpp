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

}  // namespace tunx::e2e
