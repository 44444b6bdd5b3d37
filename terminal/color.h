#pragma once

namespace tunx {

// Sets the local screen's colour and, unless localOnly, sends the caller the ANSI colour
// sequence; changes the request's values as the colour rules say.
void SetColor(float& fg, float& bg, float& blink, float& bright, bool& localOnly);

}  // namespace tunx
