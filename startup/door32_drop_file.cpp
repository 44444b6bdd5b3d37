#include "startup/door32_drop_file.h"

#include <string>

#include "platform/blanks.h"
#include "platform/error_report.h"
#include "platform/line/port_names.h"
#include "startup/door.h"
#include "startup/drop_file.h"
#include "startup/link_setup.h"
#include "startup/number_text.h"

namespace tunx {
namespace {

// Line 1: how the caller is connected.
constexpr std::string_view kLocal = "0";
constexpr std::string_view kSerial = "1";
constexpr std::string_view kSocket = "2";
// A socket has no speed; this stands in where the BBS wrote none.
constexpr char kSocketSpeed[] = "38400";

// A fault of the drop file, and the sysop's line that names it.
void ReportBadLine(int line, const std::string& why) {
  Door().startupCause = "DOOR32.SYS line " + std::to_string(line) + ": " + why;
  ReportError(ErrorCode::kBadFileNameOrNumber);
}

// The descriptor the BBS names on line 2, once it is shown to be a connected stream socket;
// anything else is a fault of the drop file.
int CallerSocket(const std::string& handleLine) {
  const std::string handle(WithoutBlanks(handleLine));
  const int fd = DescriptorNumber(handle).value_or(-1);
  if (!Host().line.IsCallerSocket(fd)) ReportBadLine(2, handle + " is not an open socket");
  return fd;
}

// A BBS that offers the caller at a TCP port of its own (the port of DOOR.DEF leads there)
// hands over no socket: line 2 (-1, as a rule) is not looked at.
bool PortIsTcp(const std::string& comPort) {
  const auto target = ResolvePortName(comPort);
  return target && !target->tcp.empty();
}

// The one place the socket of line 2 is taken up.
void UseSocket(DoorState& door, const std::string& handleLine, const std::string& speed) {
  const std::string socketSpeed = NumberValue(speed) >= 1 ? speed : kSocketSpeed;
  if (PortIsTcp(door.comPort)) {
    door.connectSpeed = socketSpeed;
    return;
  }
  door.socketPort = SocketPortName(CallerSocket(handleLine));
  door.connectSpeed = socketSpeed;
  // The carrier watch, the sysop check included, looks at the socket from here on.
  Host().uart.Attach(door.socketPort);
}

}  // namespace

bool IsDoor32DropFile(std::string_view path) {
  const auto slash = path.find_last_of('/');
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  return name == "DOOR32.SYS" || name == "door32.sys";
}

void ReadDoor32DropFile() {
  DoorState& door = Door();
  door.startupStage = StartupStage::kSysReader;
  OpenDropFile(kDoor32SysKind);
  const std::string commType(WithoutBlanks(NextDropLine()));
  const std::string handle = NextDropLine();
  const std::string speed = NextDropLine();
  // Lines 4 and 5: the BBS's name and the caller's record number.
  SkipDropLines(2);
  TakeCallerNameLine(NextDropLine());
  // Lines 7 to 9: the caller's alias, security level and minutes left.
  SkipDropLines(3);
  const std::string emulation = NextDropLine();
  // Line 11, the node, must be there although the command tail gives the door its node.
  SkipDropLines(1);

  door.eightBitLine = kEightBitLine;
  door.graphicsMode = NumberValue(emulation) >= 1 ? kGraphicsColor : kGraphicsPlain;
  door.snoopOn = true;
  if (commType == kLocal) {
    door.connectSpeed = std::string("0");  // moved in: GCC 12 wrongly warns (-Wrestrict) of a literal here
  } else if (commType == kSerial) {
    door.connectSpeed = speed;
  } else if (commType == kSocket) {
    UseSocket(door, handle, speed);
  } else {
    ReportBadLine(1, "\"" + commType + "\" is not a comm type (0 local, 1 serial, 2 socket)");
  }
  SetUpLink();
}

}  // namespace tunx
