/*
 * Carries the process from its arguments to its exit status. A check or an option that settles the
 * run returns early, before the real platform exists. Otherwise the door is installed and started,
 * and whichever way it ends, the call log is written and the platform shut down before the status
 * is returned.
 */
#include <cstring>
#include <exception>
#include <optional>
#include <string>

#include "platform/error_report.h"
#include "platform/program_mode.h"
#include "platform/real_platform.h"
#include "platform/stop_signals.h"
#include "startup/door.h"
#include "startup/door_check.h"
#include "startup/start_door.h"
#include "supervision/call_log.h"
#include "terminal/program_end.h"

int main(int argc, char** argv) {
  using tunx::ExitStatus;
  // The program's name is skipped; with argc 0 the range is empty instead of starting past its
  // end.
  const tunx::ProgramMode mode = tunx::ChooseMode({argv + (argc > 0 ? 1 : 0), argv + argc});
  if (mode.kind == tunx::ProgramMode::Kind::kCheck) {
    tunx::CheckPlatform checked(argc - 1, argv + 1);
    return tunx::RunCheck(checked.Get(), stdout);
  }
  if (const std::optional<int> status = tunx::RunOption(mode)) return *status;
  tunx::RealPlatform platform(argc, argv);
  tunx::DoorState state{};
  tunx::InstallDoor(state, platform.Get());
  if (const int err = tunx::InstallStopSignals(tunx::StopOnSignal); err != 0) {
    platform.Get().screen.Note(std::string("the stop signals cannot be set up: ") +
                               std::strerror(err));
    tunx::WriteCallLog(ExitStatus::kError);
    platform.Shutdown();
    return static_cast<int>(ExitStatus::kError);
  }
  // Only a ProgramEnd replaces this value, so a StartDoor that simply returned would also end as
  // an error.
  ExitStatus status = ExitStatus::kError;
  // A failure the door could not trap, a note for the sysop.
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
  // Notes and the call log go where the sysop reads, never to the caller's stream.
  if (failure) platform.Get().screen.Note(*failure);
  tunx::WriteCallLog(status);
  platform.Shutdown();
  return static_cast<int>(status);
}
