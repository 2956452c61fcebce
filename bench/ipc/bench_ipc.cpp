// Runs the raw baseline and the shell's transport in the same run and prints each figure and
// its ratio to the baseline: first the two as separate programs in turns, then both in one
// page, alternating call by call (the steadier figure on a busy machine).
// Needs a display: scripts/test-session build/bench/ipc/bench_ipc [rounds].
#include <nlohmann/json.hpp>

#include <cstdio>
#include <iostream>
#include <string>

namespace {

using Json = nlohmann::json;

Json run(const std::string& command) {
  FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
  if (!pipe) return {{"error", "cannot start " + command}};
  std::string out;
  char buffer[4096];
  while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
  pclose(pipe);
  auto start = out.rfind('{');
  if (start == std::string::npos) return {{"error", "no result from " + command}};
  Json result = Json::parse(out.substr(start), nullptr, false);
  if (result.is_discarded()) return {{"error", "bad result from " + command}};
  return result;
}

struct Sums {
  double raw_rt = 0, raw_mb = 0, rt = 0, mb = 0;
  void add(const Json& raw, const Json& shell, const char* raw_prefix) {
    std::string p = raw_prefix;
    raw_rt += raw[p + "round_trip_us"].get<double>();
    raw_mb += raw[p + "chunk_mb_per_s"].get<double>();
    rt += shell["round_trip_us"].get<double>();
    mb += shell["chunk_mb_per_s"].get<double>();
  }
  void print(const char* title, int rounds) const {
    std::printf("%s\n", title);
    std::printf(
        "  immediate command round trip: raw %.1f us, shell %.1f us, ratio %.2f (goal <= 1.20)\n",
        raw_rt / rounds, rt / rounds, rt / raw_rt);
    std::printf(
        "  2.8 MB string argument: raw %.1f MB/s, shell %.1f MB/s, ratio %.2f (goal >= 0.80)\n",
        raw_mb / rounds, mb / rounds, mb / raw_mb);
  }
};

}  // namespace

int main(int argc, char** argv) {
  int rounds = argc > 1 ? std::stoi(argv[1]) : 3;
  Sums apart, together;
  for (int i = 0; i < rounds; ++i) {
    Json raw = run(RAW_PROGRAM);
    Json shell = run(SHELL_PROGRAM);
    Json both = run(std::string(SHELL_PROGRAM) + " both");
    for (const Json* r : {&raw, &shell, &both}) {
      if (r->contains("error")) {
        std::cerr << "failed: " << r->dump() << "\n";
        return 1;
      }
    }
    std::printf(
        "round %d: apart raw %.1f us %.1f MB/s, shell %.1f us %.1f MB/s | "
        "together raw %.1f us %.1f MB/s, shell %.1f us %.1f MB/s\n",
        i + 1, raw["round_trip_us"].get<double>(), raw["chunk_mb_per_s"].get<double>(),
        shell["round_trip_us"].get<double>(), shell["chunk_mb_per_s"].get<double>(),
        both["raw_round_trip_us"].get<double>(), both["raw_chunk_mb_per_s"].get<double>(),
        both["round_trip_us"].get<double>(), both["chunk_mb_per_s"].get<double>());
    apart.add(raw, shell, "");
    together.add(both, both, "raw_");
  }
  apart.print("separate programs, in turns:", rounds);
  together.print("one page, alternating call by call:", rounds);
  return 0;
}
