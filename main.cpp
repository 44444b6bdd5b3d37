#include <cstdio>
#include <cstring>
#include <exception>

#include "platform/error_report.h"
#include "platform/real_platform.h"
#include "platform/stop_signals.h"
#include "startup/door.h"
#include "startup/start_door.h"
#include "terminal/carrier.h"
#include "terminal/program_end.h"

int main(int argc, char** argv) {
  using tunx::ExitStatus;
  tunx::RealPlatform platform(argc, argv);
  tunx::DoorState state{};
  tunx::InstallDoor(state, platform.Get());
  if (const int err = tunx::InstallStopSignals(tunx::StopOnSignal); err != 0) {
    platform.Shutdown();
    std::fprintf(stderr, "tunx: the stop signals cannot be set up: %s\n", std::strerror(err));
    return static_cast<int>(ExitStatus::kError);
  }
  ExitStatus status = ExitStatus::kError;
  try {
    tunx::StartDoor();
  } catch (const tunx::ProgramEnd& end) {
    status = end.status;
  } catch (const tunx::UntrappedError& error) {
    platform.Shutdown();
    std::fprintf(stderr, "tunx: error %d before the error trap was installed\n", error.code);
    return static_cast<int>(ExitStatus::kError);
  } catch (const std::exception& error) {
    platform.Shutdown();
    std::fprintf(stderr, "tunx: %s\n", error.what());
    return static_cast<int>(ExitStatus::kError);
  }
  platform.Shutdown();
  return static_cast<int>(status);
}
