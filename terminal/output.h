#pragma once

// Every output to the caller and the local screen.
namespace tunx {

void SendLine();
void SendText();
void ClearScreen();
void EmitText();

}  // namespace tunx
