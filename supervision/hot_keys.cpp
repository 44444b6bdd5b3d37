#include "supervision/hot_keys.h"

#include <array>

#include "platform/keyboard.h"
#include "startup/door.h"

namespace tunx {
namespace {

struct Binding {
  HotKey key;
  HotKeyHandler handler = nullptr;
  bool running = false;
};

std::array<Binding, 3> bindings = {{{kHotKeyF8}, {kHotKeyF9}, {kHotKeyF10}}};

// Marks a handler as running for as long as it runs, however it is left.
class Running {
 public:
  explicit Running(bool& flag) : flag_(flag) { flag_ = true; }
  ~Running() { flag_ = false; }
  Running(const Running&) = delete;
  Running& operator=(const Running&) = delete;

 private:
  bool& flag_;
};

}  // namespace

void BindHotKeys(HotKeyHandler f8, HotKeyHandler f9, HotKeyHandler f10) {
  bindings[0].handler = f8;
  bindings[1].handler = f9;
  bindings[2].handler = f10;
}

// A key pressed again while its own handler runs is dropped; the other keys stay live at
// the polls inside that handler.
void PollHotKeys() {
  const unsigned pressed = Host().keyboard.TakeHotKeys();
  for (Binding& binding : bindings) {
    if ((pressed & binding.key) == 0 || binding.handler == nullptr || binding.running) continue;
    const Running running(binding.running);
    binding.handler();
  }
}

}  // namespace tunx
