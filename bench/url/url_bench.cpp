// Parses and serialises the built-in start address and a mix of realistic addresses.
// Run: bench_url (items_per_second is parses + serialisations per second, one core).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "url/url.hpp"
#include "url/url_pattern.hpp"

namespace {

constexpr const char* kStartAddress = "https://app.tamvo.net/app/folari?standalone=1&sv=1.0.0.16";

// 1,000 addresses of the kinds the program sees: its own pages, other pages of the platform,
// foreign sites, IP literals, the odd upper-case host, an IDN and a relative reference.
std::vector<std::string> realistic_addresses() {
  // The sizes of these four tables are repeated as the literals 12, 9, 5 and 4 where the addresses
  // are put together. Adding or removing an entry means changing its literal too: one too large
  // reads past the table, one too small leaves the last entries unused.
  const char* hosts[] = {"app.tamvo.net",
                         "www.tamvo.net",
                         "cdn.static.tamvo.net",
                         "accounts.google.com",
                         "example.com",
                         "APP.TAMVO.NET",
                         "127.0.0.1",
                         "[::1]",
                         "localhost:8443",
                         "münchen.example",
                         "sub.a.b.tamvo.net",
                         "api.github.com"};
  const char* paths[] = {"/",
                         "/app/folari",
                         "/app/morvak-desktop/list",
                         "/api/sso/ticket",
                         "/assets/js/chunk-3f2a9c.js",
                         "/a/b/../c/./d",
                         "/search",
                         "/%7Euser/profile%20page",
                         "/images/2024/05/photo.jpeg"};
  const char* queries[] = {"", "?standalone=1&sv=1.0.0.16", "?q=hello+world&lang=fa",
                           "?next=%2Fapp%2Ffolari&ticket=abc123",
                           "?utm_source=news&utm_medium=email&utm_campaign=spring"};
  // The empty text stands here twice, so about half of the addresses carry no fragment.
  const char* fragments[] = {"", "", "#top", "#section-2"};
  std::vector<std::string> out;
  // A fixed seed gives the same list on every run of the program. It must not be zero, because the
  // shifts and XORs below would then yield zero for ever.
  std::uint64_t x = 88172645463325252ULL;
  auto next = [&x](std::size_t n) {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    return static_cast<std::size_t>(x % n);
  };
  while (out.size() < 1000) {
    // About one address in ten gets http, the others https.
    out.push_back(std::string(next(10) == 0 ? "http://" : "https://") + hosts[next(12)] +
                  paths[next(9)] + queries[next(5)] + fragments[next(4)]);
  }
  return out;
}

void BM_StartAddress(benchmark::State& state) {
  for (auto _ : state) {
    // The result is used without a check, here and in the benchmarks below, so the addresses must
    // be ones that parse accepts.
    auto url = tamvo::url::parse(kStartAddress);
    std::string href = url->href();
    // Makes the compiler treat href as used, so that it cannot drop the work being timed.
    benchmark::DoNotOptimize(href);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StartAddress);

void BM_RealisticMix(benchmark::State& state) {
  // Built before the loop, so making the list is not part of the measured time.
  const auto addresses = realistic_addresses();
  for (auto _ : state) {
    for (const auto& a : addresses) {
      auto url = tamvo::url::parse(a);
      std::string href = url->href();
      benchmark::DoNotOptimize(href);
    }
  }
  // One iteration handles the whole list: 50 iterations count as 50,000 items, which keeps the
  // rate comparable with the single-address benchmarks.
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(addresses.size()));
}
BENCHMARK(BM_RealisticMix);

void BM_RelativeAgainstStart(benchmark::State& state) {
  const auto base = tamvo::url::parse(kStartAddress);
  for (auto _ : state) {
    // The base is parsed once outside the loop. Under the standard URL rules ".." drops "app" from
    // /app/folari, giving /morvak-desktop/list?x=1#y on the same host.
    auto url = tamvo::url::parse("../morvak-desktop/list?x=1#y", &*base);
    std::string href = url->href();
    benchmark::DoNotOptimize(href);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RelativeAgainstStart);

void BM_PatternMatch(benchmark::State& state) {
  // Compiling the pattern and parsing the address happen once, so the loop times matching alone.
  const auto pattern = tamvo::url::compile_url_pattern("https://*.tamvo.net");
  const auto url = tamvo::url::parse(kStartAddress);
  for (auto _ : state) {
    bool m = pattern->matches(*url);
    benchmark::DoNotOptimize(m);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PatternMatch);

}  // namespace

BENCHMARK_MAIN();
