#include <cstdio>
#include <cstring>
#include <exception>
#include <optional>
#include <string>

#include "platform/error_report.h"
#include "platform/program_mode.h"
#include "platform/real_platform.h"
#include "platform/stop_signals.h"
#include "startup/door.h"
#include "startup/start_door.h"
#include "terminal/program_end.h"

int main(int argc, char** argv) {
  using tunx::ExitStatus;
  if (const std::optional<int> status = tunx::RunOption(argc, argv)) return *status;
  tunx::RealPlatform platform(argc, argv);
  tunx::DoorState state{};
  tunx::InstallDoor(state, platform.Get());
  if (const int err = tunx::InstallStopSignals(tunx::StopOnSignal); err != 0) {
    platform.Shutdown();
    std::fprintf(stderr, "tunx: the stop signals cannot be set up: %s\n", std::strerror(err));
    return static_cast<int>(ExitStatus::kError);
  }
  ExitStatus status = ExitStatus::kError;
  // A failure the door could not trap, told once the sysop's terminal is back.
  std::optional<std::string> failure;
  try {
    tunx::StartDoor();
  } catch (const tunx::ProgramEnd& end) {
    status = end.status;
  } catch (const tunx::UntrappedError& error) {
    failure = "error " + std::to_string(error.code) + " before the error trap was installed";
  } catch (const std::exception& error) {
    failure = error.what();
  }
  platform.Shutdown();
  if (failure) std::fprintf(stderr, "tunx: %s\n", failure->c_str());
  return static_cast<int>(status);
}
