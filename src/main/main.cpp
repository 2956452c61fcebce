#include <cstdio>

#include "main/run_shell.hpp"
#include "shared-signin/src/net/http_client.hpp"

int main(int argc, char** argv) {
  tamvo::signin::http_global_init();
  int status = tamvo::app::run_shell(argc, argv);
  std::fflush(stdout);
  std::fflush(stderr);
  return status;
}
