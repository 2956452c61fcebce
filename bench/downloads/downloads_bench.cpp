// Chunked download throughput on one core: the page's 2 MiB flushes arrive as about 2.7 MiB
// of base64 each. Reports MiB/s of decoded bytes for
//   decode        decode_base64_chunk alone,
//   chunk         the whole chunk command (decode, lock, open, one append, close),
//   plain write   open, one append and close of the same decoded bytes (the floor).
// Usage: bench_downloads [chunks per round, default 100] [rounds, default 5]
// The last line repeats the figures as one JSON object.
#include <fcntl.h>
#include <openssl/evp.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "main/base64.hpp"
#include "main/download_slot.hpp"
#include "main/installer_download.hpp"
#include "main/installer_files.hpp"

namespace {

constexpr std::size_t kChunkBytes = 2u << 20;

double best_mib_per_s(int rounds, std::size_t bytes_per_round, const std::function<void()>& run) {
  double best = 0;
  for (int r = 0; r < rounds; ++r) {
    const auto start = std::chrono::steady_clock::now();
    run();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    best = std::max(best, static_cast<double>(bytes_per_round) / seconds / (1 << 20));
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  const int chunks = argc > 1 ? std::atoi(argv[1]) : 100;
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 5;

  cpu_set_t one_core;
  CPU_ZERO(&one_core);
  CPU_SET(0, &one_core);
  if (sched_setaffinity(0, sizeof one_core, &one_core) != 0) std::perror("sched_setaffinity");

  char root_template[] = "/tmp/dl-bench-XXXXXX";
  if (!mkdtemp(root_template)) return 1;
  const std::string root = root_template;
  setenv("TMPDIR", root.c_str(), 1);

  // Four distinct chunks, used in turn, so that caches do not flatter the decoder.
  std::mt19937_64 rng(1);
  std::vector<std::string> raw(4, std::string(kChunkBytes, '\0'));
  std::vector<std::string> text(raw.size());
  for (std::size_t k = 0; k < raw.size(); ++k) {
    for (auto& c : raw[k]) c = static_cast<char>(rng());
    text[k].resize(4 * ((kChunkBytes + 2) / 3));
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text[k].data()),
                                  reinterpret_cast<const unsigned char*>(raw[k].data()),
                                  static_cast<int>(kChunkBytes));
    text[k].resize(static_cast<std::size_t>(n));
  }
  const std::size_t per_round = kChunkBytes * static_cast<std::size_t>(chunks);

  std::size_t sink = 0;
  const double decode = best_mib_per_s(rounds, per_round, [&] {
    for (int i = 0; i < chunks; ++i) sink += tamvo::app::decode_base64_chunk(text[i % 4])->size();
  });

  tamvo::app::UpdateSlot slot;
  const double chunk = best_mib_per_s(rounds, per_round, [&] {
    if (!tamvo::app::begin_download(slot, "tamvo-update", "bench.AppImage", std::nullopt)) {
      std::abort();
    }
    for (int i = 0; i < chunks; ++i) {
      if (!tamvo::app::append_chunk(slot, text[i % 4])) std::abort();
    }
  });

  const std::string plain_path = root + "/plain.bin";
  const double plain = best_mib_per_s(rounds, per_round, [&] {
    ::close(::open(plain_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
    for (int i = 0; i < chunks; ++i) {
      const int fd = ::open(plain_path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
      const std::string& bytes = raw[i % 4];
      if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
        std::abort();
      }
      ::close(fd);
    }
  });

  std::printf("chunk text %.2f MiB -> %.2f MiB decoded; %d chunks per round, best of %d\n",
              text[0].size() / double(1 << 20), kChunkBytes / double(1 << 20), chunks, rounds);
  std::printf("decode        %8.0f MiB/s\n", decode);
  std::printf("chunk         %8.0f MiB/s  (decode + append)\n", chunk);
  std::printf("plain write   %8.0f MiB/s\n", plain);
  std::printf(
      "{\"chunk_text_mib\": %.3f, \"decode_mib_per_s\": %.1f, \"chunk_mib_per_s\": %.1f, "
      "\"plain_mib_per_s\": %.1f}\n",
      text[0].size() / double(1 << 20), decode, chunk, plain);
  std::filesystem::remove_all(root);
  return sink == 0;
}
