#include "reader/return_to_bbs.h"

#include "startup/door.h"
#include "terminal/output.h"
#include "terminal/program_end.h"

namespace tunx {

// DTR is left as the port's closing leaves it: the BBS takes the caller back.
void ReturnToBbs() {
  Door().ioText = "Returning to " + Door().bbsName;
  SendLine();
  Host().files.CloseAll();
  Host().line.Close();
  throw ProgramEnd{ExitStatus::kReturnedToBbs};
}

}  // namespace tunx
