// A display of the test's own: Xvfb with the openbox window manager, for tests whose checks
// depend on focus, stacking or the pointer, which windows of tests running beside them would
// disturb on the session's shared display. DISPLAY points at it for the test process and every
// program it starts, until the object goes.
#pragma once

#include <sys/types.h>

#include <string>

namespace tamvo::test {

class PrivateDisplay {
 public:
  PrivateDisplay();
  ~PrivateDisplay();
  PrivateDisplay(const PrivateDisplay&) = delete;
  PrivateDisplay& operator=(const PrivateDisplay&) = delete;

  const std::string& name() const { return name_; }

 private:
  pid_t server_ = -1;
  pid_t window_manager_ = -1;
  std::string name_;
  std::string previous_;
};

}  // namespace tamvo::test
