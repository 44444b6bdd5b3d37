#pragma once

// The line editor: answers from the caller or the local keyboard.
namespace tunx {

void AskLine();
void ReadLine();

}  // namespace tunx
