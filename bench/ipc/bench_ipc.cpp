// Runs the raw baseline and the shell's transport in turns, in the same run, and prints
// each figure and its ratio to the baseline. Needs a display (scripts/test-session).
#include <nlohmann/json.hpp>

#include <cstdio>
#include <iostream>
#include <string>

namespace {

nlohmann::json run(const char* program) {
  std::string command = std::string(program) + " 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return {{"error", "cannot start " + std::string(program)}};
  std::string out;
  char buffer[4096];
  while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
  pclose(pipe);
  auto start = out.rfind('{');
  if (start == std::string::npos) return {{"error", "no result from " + std::string(program)}};
  return nlohmann::json::parse(out.substr(start), nullptr, false);
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = argc > 1 ? std::stoi(argv[1]) : 3;
  double raw_rt = 0, raw_mb = 0, shell_rt = 0, shell_mb = 0;
  for (int i = 0; i < rounds; ++i) {
    auto raw = run(RAW_PROGRAM);
    auto shell = run(SHELL_PROGRAM);
    if (raw.is_discarded() || shell.is_discarded() || raw.contains("error") ||
        shell.contains("error")) {
      std::cerr << "failed: raw " << raw.dump() << ", shell " << shell.dump() << "\n";
      return 1;
    }
    std::printf("round %d: raw %.1f us %.1f MB/s | shell %.1f us %.1f MB/s\n", i + 1,
                raw["round_trip_us"].get<double>(), raw["chunk_mb_per_s"].get<double>(),
                shell["round_trip_us"].get<double>(), shell["chunk_mb_per_s"].get<double>());
    raw_rt += raw["round_trip_us"].get<double>();
    raw_mb += raw["chunk_mb_per_s"].get<double>();
    shell_rt += shell["round_trip_us"].get<double>();
    shell_mb += shell["chunk_mb_per_s"].get<double>();
  }
  std::printf(
      "immediate command round trip: raw %.1f us, shell %.1f us, ratio %.2f (goal <= 1.20)\n",
      raw_rt / rounds, shell_rt / rounds, shell_rt / raw_rt);
  std::printf("2.8 MB string argument: raw %.1f MB/s, shell %.1f MB/s, ratio %.2f (goal >= 0.80)\n",
              raw_mb / rounds, shell_mb / rounds, shell_mb / raw_mb);
  return 0;
}
