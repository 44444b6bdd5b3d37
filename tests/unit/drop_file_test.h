#pragma once

#include <map>
#include <optional>
#include <string>

#include "startup/drop_file.h"
#include "startup/number_text.h"
#include "unit/whole_call_test.h"

namespace tunx::testing {

// A line-oriented drop file: the given lines, "line N" for every other one up to `count`,
// each ended by CR LF.
inline std::string DropLines(const std::map<int, std::string>& lines, int count) {
  std::string file;
  for (int n = 1; n <= count; ++n) {
    const auto given = lines.find(n);
    file += (given != lines.end() ? given->second : "line " + std::to_string(n)) + "\r\n";
  }
  return file;
}

// What a reader must hand over to the link set-up.
struct ReaderFields {
  std::string callerName;
  std::string connectSpeed;
  float graphicsMode;
  float eightBitLine;
  bool snoopOn = true;
};

// A call from the drop file's reader through the title and the menu back to the BBS,
// whether or not colour is asked; an empty answer to the colour question keeps what the
// drop file said.
class DropFileTest : public WholeCallTest {
 protected:
  std::optional<ExitStatus> Call(const std::string& path, const std::string& file) {
    state.dropFilePath = path;
    host->WriteFile(path, file);
    host->keyboard.Type("\rq\r20\r");
    return EndStatus(DispatchDropFile);
  }

  // The fields, and the line the link set-up opened with them on COM1: none for a speed
  // below 1.
  void ExpectFields(const ReaderFields& want) const {
    EXPECT_EQ(state.callerName, want.callerName);
    EXPECT_EQ(state.connectSpeed, want.connectSpeed);
    EXPECT_EQ(state.graphicsMode, want.graphicsMode);
    EXPECT_EQ(state.eightBitLine, want.eightBitLine);
    EXPECT_EQ(state.snoopOn, want.snoopOn);
    if (NumberValue(want.connectSpeed) < 1) {
      EXPECT_TRUE(state.localMode);
      EXPECT_EQ(host->line.opens, 0);
    } else {
      const char* settings = want.eightBitLine == kEightBitLine ? ",N,8,1,CS,DS,CD" : ",E,7,1,CS,DS,CD";
      EXPECT_EQ(host->line.openText, "COM1:" + want.connectSpeed + settings);
    }
  }

  // A start-up report: on the local screen only, then the end with DTR raised and no log.
  void ExpectStartupReport(const std::string& report) const {
    EXPECT_TRUE(ScreenShows(report)) << host->screen.RowText(1);
    EXPECT_EQ(host->line.opens, 0);
    EXPECT_EQ(host->line.sent, "");
    EXPECT_TRUE(DtrRaised());
    EXPECT_FALSE(host->FileExists("ERRORS.DOR"));
  }
};

}  // namespace tunx::testing
