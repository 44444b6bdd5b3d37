#pragma once

// Every output to the caller and the local screen.
namespace tunx {

void SendLine();
void SendText();
void ClearScreen();
void EmitText();
// The caller's time checks (the time limit, its warning, a caller who stopped taking output),
// as every output ends with them; not again while they run.
void RunTimeChecks();

}  // namespace tunx
