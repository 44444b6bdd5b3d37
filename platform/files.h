#pragma once

#include <cstddef>
#include <string>
#include <vector>

// The door's files, by path relative to a root folder (the door's current directory) or
// absolute. Every failure is reported to the error handler with the code that fits; when
// the handler lets it pass, the operation returns an empty result.
namespace tunx {

// A line or item longer than this keeps its first kMaxLineBytes; the rest is read past,
// so that a long line never shifts the lines after it.
constexpr std::size_t kMaxLineBytes = 4096;

class Files {
 public:
  explicit Files(std::string root = ".");
  ~Files();
  Files(const Files&) = delete;
  Files& operator=(const Files&) = delete;

  // Opens an existing file for reading; returns its handle, 0 when the open failed.
  int OpenInput(const std::string& path);
  // The next item: blanks and line ends before it are skipped; a quoted item runs to the
  // next double quote, any other to the next comma or line end, its trailing blanks
  // dropped. No item left reports code 62.
  std::string ReadItem(int handle);
  // The next whole line, without its end (CR, CR LF or LF alone). Past the end: code 62.
  std::string ReadLine(int handle);
  bool AtEnd(int handle);
  // Record `number` (from 1) of `length` bytes; a record past the end reports code 62.
  std::string ReadRecord(int handle, long number, std::size_t length = 128);
  void Close(int handle);
  void CloseAll();
  bool IsOpen(int handle) const;

  bool Exists(const std::string& path);
  void CreateEmpty(const std::string& path);
  // Appends text and CR LF as one write to the file opened for appending, creating it.
  void AppendLine(const std::string& path, const std::string& text);

  std::string Resolve(const std::string& path) const;

 private:
  struct OpenFile;
  OpenFile* Find(int handle);
  const OpenFile* Find(int handle) const;
  bool Fill(OpenFile& file);

  std::string root_;
  std::vector<OpenFile*> open_;
  int nextHandle_ = 1;
};

}  // namespace tunx
