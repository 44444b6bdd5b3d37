#pragma once

#include <sys/types.h>

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <string_view>

// The door's files, by path relative to a root folder (the door's current directory) or
// absolute. Every failure is reported to the error handler with the code that fits; when
// the handler lets it pass, the operation returns an empty result. Appending to a log is
// the exception: it says why it failed instead, since a log that cannot be written must
// never change the call.
//
// Text reads (lines, items) end at a DOS end-of-file mark (Ctrl-Z), and where nothing more
// can be had without waiting (a FIFO whose writer is silent); no read ever waits. A stop
// signal is acted on between the blocks of a read.
namespace tunx {

// A line or item longer than this keeps its first kMaxLineBytes; the rest is read past,
// so that a long line never shifts the lines after it. Read in pieces, a line of any
// length comes whole, kMaxLineBytes at a time.
constexpr std::size_t kMaxLineBytes = 4096;

// What a file must be to be read. The door's start-up files must be regular files, so that
// a device or a FIFO in their place is refused rather than read without end.
enum class InputKind { kAny, kRegularFile };

class FileInput;

// The name of a user (its number when it has none), for the sysop's lines that say who
// lacks a permission or owns a device; without a uid, of the user the door runs as.
std::string UserName(uid_t uid);
std::string UserName();

class Files {
 public:
  explicit Files(std::string root = ".");
  ~Files();
  Files(const Files&) = delete;
  Files& operator=(const Files&) = delete;

  // Opens an existing file for reading; returns its handle, 0 when the open failed. The
  // same file may be open under several handles. A folder reports code 75; anything but
  // a regular file where one is asked for reports code 53, as no such file is there.
  int OpenInput(const std::string& path, InputKind kind = InputKind::kAny);
  // The next item: blanks and line ends before it are skipped; a quoted item runs to the
  // next double quote (what follows it up to the next comma or line end is passed over),
  // any other to the next comma or line end, its trailing blanks dropped. No item left
  // reports code 62.
  std::string ReadItem(int handle);
  // The next whole line, without its end (CR, CR LF or LF alone). Past the end: code 62.
  std::string ReadLine(int handle);
  // Puts the next piece of a line, up to kMaxLineBytes of it, in `text`, reusing its room;
  // returns whether the line ends after it. After a piece that does not end its line, the
  // next piece goes on with the same line. Past the end: an empty piece and code 62.
  bool ReadLinePiece(int handle, std::string& text);
  // True at the end of the file, and also for a handle that is not open (code 52) or a
  // file whose read failed, so that a loop reading to the end always stops.
  bool AtEnd(int handle);
  // Record `number` (from 1) of `length` bytes; a record past the end, or only partly
  // there, reports code 62, a number below 1 code 52.
  std::string ReadRecord(int handle, long number, std::size_t length = 128);
  void Close(int handle);
  void CloseAll();
  bool IsOpen(int handle) const;

  bool Exists(const std::string& path);
  // Creates the file when it is missing; an existing file is left as it is.
  void CreateEmpty(const std::string& path);
  // Appends text and the line end as one write to the file opened for appending, creating
  // it. Only a regular file (or a link to one) is a log: anything else is a log that cannot
  // be written, and no open waits. Returns why the line was not appended (the system's
  // words, or "not a regular file"), empty when it was.
  [[nodiscard]] std::string AppendLine(const std::string& path, std::string_view text,
                                       std::string_view lineEnd = "\r\n");

  std::string Resolve(const std::string& path) const;

 private:
  // The file open under a handle; reports code 52 and gives nullptr for any other handle.
  FileInput* Find(int handle);

  std::string root_;
  std::map<int, std::unique_ptr<FileInput>> open_;
  // The file Find found last (a page asks for the same one line after line); forgotten
  // when it is closed.
  int lastHandle_ = 0;
  FileInput* lastFile_ = nullptr;
  int nextHandle_ = 1;
};

}  // namespace tunx
