#pragma once

#include <stdlib.h>

#include <string>
#include <utility>

// The environment a test runs the door's routines in.
namespace tunx::support {

// Sets an environment variable for the life of the object, then unsets it.
class EnvironmentVariable {
 public:
  EnvironmentVariable(std::string name, const std::string& value) : name_(std::move(name)) {
    setenv(name_.c_str(), value.c_str(), 1);
  }
  ~EnvironmentVariable() { unsetenv(name_.c_str()); }
  EnvironmentVariable(const EnvironmentVariable&) = delete;
  EnvironmentVariable& operator=(const EnvironmentVariable&) = delete;

 private:
  std::string name_;
};

}  // namespace tunx::support
