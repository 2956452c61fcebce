#include <cstdio>

#include "main/run_shell.hpp"

int main(int argc, char** argv) {
  int status = tamvo::app::run_shell(argc, argv);
  std::fflush(stdout);
  std::fflush(stderr);
  return status;
}
