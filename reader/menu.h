#pragma once

// The colour question, the title screen, the main menu and the page prompt.
namespace tunx {

enum class PageAnswer { kContinue, kQuit };

void AskColorMode();
[[noreturn]] void ShowTitleScreen();
[[noreturn]] void RunMainMenu();
PageAnswer PagePrompt();

}  // namespace tunx
