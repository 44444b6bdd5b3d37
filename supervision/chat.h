#pragma once

// F10: chat between the sysop and the caller.
namespace tunx {

// Every key either side types shows on both screens until either presses ESC; the time
// the chat took is given back, the caller has 240 seconds to finish an interrupted line
// (which is dropped), and the text sent last before the chat is sent again as a line. In
// local mode there is nobody to chat with and nothing happens.
void RunChat();

}  // namespace tunx
