#pragma once

#include <string>

// A fresh folder under the system's temporary directory, removed with everything in it
// when the object goes away.
namespace tunx::support {

class TempFolder {
 public:
  // The folder's name starts with the prefix, for someone looking in /tmp.
  explicit TempFolder(const std::string& prefix);
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& Path() const { return path_; }
  std::string PathOf(const std::string& name) const { return path_ + "/" + name; }

  // Writes the bytes as the whole file; throws when it cannot.
  void Write(const std::string& name, const std::string& bytes) const;
  // The whole file; empty when it cannot be read.
  std::string Read(const std::string& name) const;
  bool Exists(const std::string& name) const;

 private:
  std::string path_;
};

}  // namespace tunx::support
