#pragma once

// The carrier watch: a caller who has hung up ends the call.
namespace tunx {

void CheckCarrier();

}  // namespace tunx
