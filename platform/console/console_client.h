#pragma once

// `tunx --console`: the sysop's side of a door's console socket (console_server.h), run in
// any terminal of the door's user or root.
namespace tunx {

// Ctrl-\, which the client keeps for itself and the door never sees.
constexpr char kDetachKey = 0x1C;

// Makes this terminal node's console, drawn for its own TERM and size, until the sysop
// detaches, the call ends or another console takes over; the call goes on in every case.
// Returns the program's exit status: 0, or 1 when the console cannot be had.
int AttachConsole(int node);
// Lists the running nodes on standard output: node, caller, the time the call began and
// whether a console is attached. Returns 0.
int ListConsoles();

}  // namespace tunx
