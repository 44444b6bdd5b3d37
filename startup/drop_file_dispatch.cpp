#include "startup/drop_file_dispatch.h"

#include <string>
#include <string_view>

#include "startup/door.h"
#include "startup/door32_drop_file.h"
#include "startup/sys_drop_file.h"
#include "terminal/carrier.h"

namespace tunx {
namespace {

// The readers of CALLINFO.BBS, DORINFOx.DEF and the RBBS message file take this place
// until they exist.
[[noreturn]] void RefuseDropFile() {
  Host().screen.WriteLine("This drop file kind is not supported yet: " + Door().dropFilePath);
  ExitWithDtr();
}

struct ReaderRow {
  std::string_view upper;
  std::string_view lower;
  void (*read)();
};

// Only the all-upper-case and all-lower-case suffixes match; the rest is the message file.
constexpr ReaderRow kReaders[] = {
    {"SYS", "sys", ReadSysDropFile},
    {"BBS", "bbs", RefuseDropFile},
    {"DEF", "def", RefuseDropFile},
};

}  // namespace

void DispatchDropFile() {
  const std::string& path = Door().dropFilePath;
  if (IsDoor32DropFile(path)) ReadDoor32DropFile();
  const std::string_view suffix =
      path.size() < 3 ? std::string_view(path) : std::string_view(path).substr(path.size() - 3);
  for (const ReaderRow& row : kReaders) {
    if (suffix == row.upper || suffix == row.lower) row.read();
  }
  RefuseDropFile();
}

}  // namespace tunx
