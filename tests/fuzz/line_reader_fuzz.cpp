// The text-line reader of the drop files and the reviews, against a plain model of DOS
// text: the text ends at the first Ctrl-Z; a line ends at CR LF, CR or LF, or at the end
// of the text. ReadLine keeps a line's first kMaxLineBytes; ReadLinePiece gives every line
// whole, in pieces of kMaxLineBytes but the last. Nothing read within the text is reported.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "platform/files.h"
#include "support/temp_folder.h"

namespace tunx::fuzz {
namespace {

int reports = 0;
void CountReport(int) { ++reports; }

std::vector<std::string> ModelLines(std::string_view data) {
  const std::string_view text = data.substr(0, data.find('\x1a'));
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = std::min(text.find_first_of("\r\n", at), text.size());
    lines.emplace_back(text.substr(at, end - at));
    at = end;
    if (at < text.size()) at += text.substr(at, 2) == "\r\n" ? 2 : 1;
  }
  return lines;
}

}  // namespace
}  // namespace tunx::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tunx;
  using namespace tunx::fuzz;
  static const support::TempFolder folder("tunx-fuzz-lines");
  static Files files(folder.Path());
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  WriteInput(folder.PathOf("DOOR.SYS"), data, size);
  const std::vector<std::string> model = ModelLines(bytes);
  SetErrorHandler(CountReport);
  reports = 0;

  const int whole = files.OpenInput("DOOR.SYS", InputKind::kRegularFile);
  TUNX_FUZZ_CHECK(whole != 0);
  std::size_t count = 0;
  while (!files.AtEnd(whole)) {
    const std::string line = files.ReadLine(whole);
    TUNX_FUZZ_CHECK(count < model.size());
    TUNX_FUZZ_CHECK(line == model[count].substr(0, kMaxLineBytes));
    ++count;
  }
  TUNX_FUZZ_CHECK(count == model.size());
  files.Close(whole);

  const int pieces = files.OpenInput("DOOR.SYS");
  count = 0;
  while (!files.AtEnd(pieces)) {
    std::string line;
    for (std::string piece;;) {
      const bool lineEnds = files.ReadLinePiece(pieces, piece);
      TUNX_FUZZ_CHECK(piece.size() <= kMaxLineBytes);
      TUNX_FUZZ_CHECK(lineEnds || piece.size() == kMaxLineBytes);
      line += piece;
      if (lineEnds) break;
    }
    TUNX_FUZZ_CHECK(count < model.size());
    TUNX_FUZZ_CHECK(line == model[count]);
    ++count;
  }
  TUNX_FUZZ_CHECK(count == model.size());
  files.Close(pieces);
  TUNX_FUZZ_CHECK(reports == 0);
  return 0;
}
