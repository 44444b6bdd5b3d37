// The drop-file readers on whole files, through the door's start: the first byte of the
// input chooses the reader (by the drop file's name), the rest is the file. Whatever the
// file holds, the start either fails with its stage's report on the local screen or
// carries the call through the title and the menu back to the BBS; a drop file never
// causes a failure the trap would log.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fakes/fake_platform.h"
#include "fuzz/fuzz_support.h"
#include "platform/line/uart.h"
#include "startup/door.h"
#include "startup/start_door.h"
#include "terminal/program_end.h"

namespace tunx::fuzz {
namespace {

// One name for each reader; the last is none of the others, so the RBBS message file.
constexpr const char* kDropFiles[] = {"PCBOARD.SYS", "CALLINFO.BBS", "DORINFO1.DEF", "DOOR32.SYS",
                                      "MESSAGES"};
constexpr int kBbsSocket = 3;

}  // namespace
}  // namespace tunx::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tunx;
  using namespace tunx::fuzz;
  if (size == 0) return 0;
  const std::string name = kDropFiles[data[0] % std::size(kDropFiles)];
  testing::FakePlatform host;
  host.WriteFile("DOOR.DEF", "PAT\r\nKEEPER\r\n" + name + "\r\nCOM1\r\nNight Owl BBS\r\n5\r\n60\r\n");
  WriteInput(host.Folder() + "/" + name, data + 1, size - 1);
  host.uart.registers[kFirstModemStatus] = kCarrierDetectBit;
  host.line.sockets = {kBbsSocket};
  // The colour question (kept as the file says), the title screen's page prompt, the menu.
  host.keyboard.Type("\rq\r20\r");
  DoorState state{};
  InstallDoor(state, host.platform);
  std::optional<ExitStatus> status;
  try {
    StartDoor();
  } catch (const ProgramEnd& end) {
    status = end.status;
  }
  SetErrorHandler(nullptr);
  TUNX_FUZZ_CHECK(status == ExitStatus::kReturnedToBbs || status == ExitStatus::kError);
  TUNX_FUZZ_CHECK(!host.FileExists("ERRORS.DOR"));
  TUNX_FUZZ_CHECK(!host.files.IsOpen(state.dropFile) || state.dropFile == 0);
  return 0;
}
