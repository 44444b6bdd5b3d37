#pragma once

#include <string>
#include <vector>

// The colour question, the title screen, the main menu, the page prompt and the return to
// the BBS.
namespace tunx {

enum class PageAnswer { kContinue, kQuit };

// The review files the menu offers, in its order.
std::vector<std::string> ReviewFileNames();

// Whether AskColorMode asks: only a caller on an 8-bit line whose drop file did not ask for
// colour.
bool ColorQuestionAsked();
void AskColorMode();
[[noreturn]] void ShowTitleScreen();
[[noreturn]] void RunMainMenu();
PageAnswer PagePrompt();
// Says "Returning to " and the BBS's name and ends the program. Never returns.
[[noreturn]] void ReturnToBbs();

}  // namespace tunx
