#include "terminal/program_end.h"

namespace tunx {

void ContinueAtMainMenu() { throw BackToMainMenu{}; }

}  // namespace tunx
