// Sets or removes environment variables for one test and puts the old values back after it.
#pragma once

#include <cstdlib>
#include <map>
#include <optional>
#include <string>

namespace tamvo::test {

class ScopedEnv {
 public:
  using Values = std::map<std::string, std::optional<std::string>>;

  // Every variable named in `watched` is cleared first, then `values` are applied.
  ScopedEnv(std::initializer_list<const char*> watched, const Values& values) {
    for (const char* name : watched) save_and_unset(name);
    for (const auto& [name, value] : values) {
      save_and_unset(name);
      if (value) setenv(name.c_str(), value->c_str(), 1);
    }
  }
  ~ScopedEnv() {
    for (const auto& [name, value] : saved_) {
      if (value)
        setenv(name.c_str(), value->c_str(), 1);
      else
        unsetenv(name.c_str());
    }
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  void save_and_unset(const std::string& name) {
    if (!saved_.count(name)) {
      const char* old = std::getenv(name.c_str());
      saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    unsetenv(name.c_str());
  }
  Values saved_;
};

}  // namespace tamvo::test
