// Holds the parser against Node.js's `new URL()`: a table of hand-picked hard inputs and a
// seeded generator of mutated ones, all answered by one Node process.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "url/host.hpp"
#include "url/url.hpp"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using tamvo::url::parse;
using tamvo::url::Url;

#ifndef TAMVO_URL_TEST_DIR
#error "TAMVO_URL_TEST_DIR must name this test's source folder"
#endif

struct Case {
  std::string input;
  std::optional<std::string> base;
};

struct Answer {
  bool ok = false;
  std::string href, host, origin;
  bool operator==(const Answer&) const = default;
};

// Where the standard and Node 20's bundled parser (ada 2.9.2) part ways, we follow the
// standard. Single inputs are listed with the standard's answer (nullptr: failure); whole
// classes that the generator keeps running into are recognised by a rule each.
struct Deviation {
  const char* input;
  const char* base;  // nullptr: none
  const char* href;  // the standard's answer; nullptr: failure
  const char* reason;
};
constexpr const char* kBidi =
    "Node does not apply the Bidi rule (UTS #46 CheckBidi): a label of a domain with "
    "right-to-left characters must not start with a digit or mix in left-to-right letters";
constexpr Deviation kKnownNodeDeviations[] = {
    {"data:text/plain,a #b", nullptr, "data:text/plain,a%20#b",
     "a space right before ? or # in an opaque path is percent-encoded by the current standard; "
     "Node 20's parser predates that change"},
    {"sc:a ?b", nullptr, "sc:a%20?b", "as above"},
    {"sc:a  #b", nullptr, "sc:a %20#b", "as above"},
    {"http://\u0661\u0662\u0663.com/", nullptr, nullptr, kBidi},
    {"http://1\u05d0.com/", nullptr, nullptr, kBidi},
    {"http://a\u05d0.com/", nullptr, nullptr, kBidi},
    {"../..", "sc://host/p1/p2", "sc://host/",
     "\"..\" at the end of a path leaves an empty segment behind (path \"/\"); Node drops it "
     "for non-special URLs"},
};

// Rules for classes of inputs. Each gets our answer and Node's and says whether the
// difference is that class (and only that difference).
struct DeviationRule {
  const char* name;
  const char* reason;
  bool (*applies)(const Case&, const Answer& ours, const Answer& node);
};

std::string_view first_path_segment_after_host(std::string_view href) {
  const auto authority = href.find("//");
  if (authority == std::string_view::npos) return {};
  const auto slash = href.find('/', authority + 2);
  if (slash == std::string_view::npos) return {};
  const auto end = href.find_first_of("/?#", slash + 1);
  return href.substr(slash, end == std::string_view::npos ? href.size() - slash : end - slash);
}

constexpr DeviationRule kDeviationRules[] = {
    {"opaque base",
     "Node resolves a reference that contains '#' (but does not start with it) "
     "against a base with an opaque path; the standard refuses every such reference",
     [](const Case& c, const Answer& ours, const Answer& node) {
       if (!c.base || ours.ok || !node.ok) return false;
       const auto base = parse(*c.base);
       return base && base->has_opaque_path() && !parse(c.input) &&
              c.input.find('#') != std::string::npos &&
              c.input.find_first_not_of(" \t\n") != c.input.find('#');
     }},
    {"opaque path space",
     "as the first listed input: the standard encodes a final space of an opaque path "
     "before ? or #",
     [](const Case&, const Answer& ours, const Answer& node) {
       if (!ours.ok || !node.ok || ours.origin != node.origin) return false;
       std::string h = ours.href;
       const auto at = h.find_first_of("?#");
       if (at == std::string::npos || at < 3 || h.compare(at - 3, 3, "%20") != 0) return false;
       h.replace(at - 3, 3, " ");
       return h == node.href;
     }},
    {"invalid Punycode",
     "Node takes \"xn--\" labels whose Punycode is malformed (a leading "
     "delimiter, as \"xn---abc\") or decodes to plain ASCII (\"xn--abc-\"); UTS #46 refuses "
     "both",
     [](const Case&, const Answer& ours, const Answer& node) {
       if (ours.ok || !node.ok) return false;
       const std::string host = node.host.substr(0, node.host.rfind(':'));
       std::size_t start = 0;
       while (start < host.size()) {
         auto end = host.find('.', start);
         if (end == std::string::npos) end = host.size();
         const std::string label = host.substr(start, end - start);
         if (label.starts_with("xn--") && !tamvo::url::domain_to_ascii_icu(label)) return true;
         start = end + 1;
       }
       return false;
     }},
    {"dot segment left",
     "after a segment that starts with a dot (\".b\"), Node stops removing "
     "\".\" and \"..\" segments (\"http://h/a/.b/../c\" stays as it is); the standard "
     "removes them",
     [](const Case&, const Answer& ours, const Answer& node) {
       if (!ours.ok || !node.ok) return false;
       // Read the path from Node's text itself: parsing it again would remove the segments.
       const std::string_view href = node.href;
       const auto authority = href.find("://");
       const auto start = authority == std::string_view::npos ? href.find('/', href.find(':'))
                                                              : href.find('/', authority + 3);
       if (start == std::string_view::npos) return false;
       std::string_view path = href.substr(start, href.find_first_of("?#", start) - start);
       bool dot_segment = false;
       while (!path.empty() && !dot_segment) {
         path.remove_prefix(1);
         const auto seg = path.substr(0, path.find('/'));
         dot_segment = seg == "." || seg == "..";
         path.remove_prefix(seg.size());
       }
       // Apart from the segments left in place, Node must have given the same address.
       const auto resolved = parse(node.href);
       return dot_segment && resolved && resolved->href() == ours.href;
     }},
    {"non-special root", "as the listed \"../..\" input",
     [](const Case&, const Answer& ours, const Answer& node) {
       if (!ours.ok || !node.ok) return false;
       const auto url = parse(ours.href);
       if (!url || url->is_special() || url->path() != "/" || !url->host()) return false;
       const auto authority = ours.href.find("://") + 3;
       std::string h = ours.href;
       h.erase(h.find('/', authority), 1);
       return h == node.href;
     }},
    {"drive letter prefix",
     "only a two-code-point segment (\"C:\") is a Windows drive letter "
     "that \"..\" keeps; Node also keeps longer segments that merely start with one",
     [](const Case&, const Answer& ours, const Answer& node) {
       if (!ours.ok || !node.ok || !node.href.starts_with("file:")) return false;
       const auto seg = first_path_segment_after_host(node.href);
       if (seg.size() <= 3 || !std::isalpha(static_cast<unsigned char>(seg[1])) || seg[2] != ':') {
         return false;
       }
       std::string h = node.href;
       h.erase(static_cast<std::size_t>(seg.data() - node.href.data()), seg.size());
       return h == ours.href;
     }},
};

const Deviation* known_deviation(const Case& c) {
  for (const auto& d : kKnownNodeDeviations) {
    if (c.input == d.input && (d.base == nullptr ? !c.base : (c.base && *c.base == d.base))) {
      return &d;
    }
  }
  return nullptr;
}

Answer ours(const Case& c) {
  std::optional<Url> base;
  if (c.base) {
    base = parse(*c.base);
    if (!base) return {};
  }
  auto url = parse(c.input, base ? &*base : nullptr);
  if (!url) return {};
  return {true, url->href(), url->host_serialized(), url->origin()};
}

std::vector<Case> load_table() {
  std::ifstream in(fs::path(TAMVO_URL_TEST_DIR) / "differential_cases.jsonl");
  std::vector<Case> cases;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    const auto j = nlohmann::json::parse(line);
    Case c{j.at(0).get<std::string>(), std::nullopt};
    if (j.size() > 1) c.base = j.at(1).get<std::string>();
    cases.push_back(std::move(c));
  }
  return cases;
}

// A small deterministic generator (splitmix64), so that every run sees the same inputs.
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}
  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
  }
  std::size_t below(std::size_t n) { return static_cast<std::size_t>(next() % n); }
  template <class T, std::size_t N>
  const T& pick(const T (&items)[N]) {
    return items[below(N)];
  }

 private:
  std::uint64_t state_;
};

// Moves a byte position back to the start of its UTF-8 sequence.
std::size_t boundary(const std::string& s, std::size_t i) {
  while (i > 0 && i < s.size() && (static_cast<unsigned char>(s[i]) & 0xc0) == 0x80) --i;
  return i;
}

std::vector<Case> generate(std::size_t count, std::uint64_t seed) {
  static const char* const kSeeds[] = {
      "https://app.tamvo.net/app/folari?standalone=1&sv=1.0.0.16",
      "http://user:pass@example.com:8080/a/b/../c?x=1&y=2#frag",
      "https://münchen.example/straße?q=ü#ä",
      "http://127.0.0.1:80/index.html",
      "http://0x7f.1/",
      "http://[2001:db8::1]:8443/p",
      "http://[::ffff:1.2.3.4]/",
      "file:///C:/Windows/../System32/drivers",
      "file://server/share/dir/file.txt",
      "sc://opaque.host:99/p/q?r#s",
      "mailto:someone@example.com?subject=hi",
      "data:text/plain;base64,SGVsbG8=",
      "ws://chat.example.com/socket",
      "ftp://ftp.example.org/pub/",
      "blob:https://example.com/550e8400",
      "https://xn--nxasmq6b.com/%2e%2e/x",
      "http://a.b.c.d/%7Euser/%2E/",
      "javascript:void(0)",
      "non-spec:/.//p",
      "https://sub.domain.tamvo.net:443/",
      "http://%41%42.example/%2e/",
      "http://0300.0250.0.1:8080/x",
      "http://[1:0:0:0:2:0:0:3]/",
      "sc:/a/./b/../c",
      "https://ex.com/?q=a b&c=\"d\"#e f",
      "file:C|/x/../y",
      "http://a:b@c:d@e/f",
      "wss://ÉCOLE.example./ß?x#y",
  };
  static const char* const kBases[] = {
      "http://example.com/a/b/c?q#f",
      "https://user:pw@host.example:8443/dir/file.html?x=1",
      "file:///C:/dir/file.txt",
      "file://server/share/x",
      "sc://host/p1/p2",
      "data:text/plain,hello",
      "about:blank",
      "http://[::1]/",
  };
  static const char* const kTokens[] = {
      "/",     "\\",      ":",      "@",          ".",      "..",      "%",     "%2e", "%41",
      "%zz",   "%00",     "%C3%BC", "?",          "#",      "[",       "]",     "::",  "0x",
      "0",     "1",       "255",    "256",        "65536",  " ",       "\t",    "\n",  "xn--",
      "ß",     "ü",       "日本",   "\u200d",     "\u200c", "ﬀ",       "ＡＢ",  "。",  "|",
      "^",     "<",       "`",      "'",          "\"",     "{",       "~",     "a",   "Z",
      "-",     "_",       "*",      "\u00ad",     "\x01",   "\x7f",    "C:",    "C|",  "localhost",
      "[::1]", "1.2.3.4", "\u0301", "😀",          "//",     "http://", "file:", "sc:", "%2F",
      "%5C",   "%40",     "0300",   "4294967296", "9",      ".0x1",    "&",
  };
  Random rng(seed);
  std::vector<Case> cases;
  cases.reserve(count);
  while (cases.size() < count) {
    std::string s = rng.pick(kSeeds);
    const std::size_t mutations = 1 + rng.below(4);
    for (std::size_t m = 0; m < mutations; ++m) {
      const std::size_t at = boundary(s, rng.below(s.size() + 1));
      switch (rng.below(6)) {
        case 0:
        case 1:
          s.insert(at, rng.pick(kTokens));
          break;
        case 2: {
          std::size_t end = boundary(s, std::min(s.size(), at + 1 + rng.below(3)));
          if (end == at && end < s.size()) end = boundary(s, std::min(s.size(), at + 4));
          s.erase(at, end - at);
          break;
        }
        case 3: {
          std::size_t end = boundary(s, std::min(s.size(), at + 1 + rng.below(2)));
          s.replace(at, end - at, rng.pick(kTokens));
          break;
        }
        case 4:
          for (char& c : s) {
            if (rng.below(4) == 0 && c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
          }
          break;
        default: {
          const std::size_t end = boundary(s, std::min(s.size(), at + rng.below(8)));
          s.insert(at, s.substr(at, end - at));
          break;
        }
      }
    }
    Case c{std::move(s), std::nullopt};
    if (rng.below(4) == 0) {
      // A relative reference: the tail of the mutated text against one of the bases.
      c.input = c.input.substr(boundary(c.input, rng.below(c.input.size() + 1)));
      c.base = rng.pick(kBases);
    }
    cases.push_back(std::move(c));
  }
  return cases;
}

std::optional<std::string> find_node() {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(std::string(path != nullptr ? path : "") + ":/usr/bin:/usr/local/bin");
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    if (dir.empty()) continue;
    const fs::path candidate = fs::path(dir) / "node";
    if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
  }
  return std::nullopt;
}

// Runs the oracle script once over all cases; nothing when Node could not answer.
std::optional<std::vector<Answer>> ask_node(const std::string& node,
                                            const std::vector<Case>& cases) {
  const fs::path dir = fs::temp_directory_path() / ("tamvo-url-diff-" + std::to_string(getpid()));
  fs::create_directories(dir);
  const fs::path request = dir / "request.jsonl";
  const fs::path reply = dir / "reply.jsonl";
  {
    std::ofstream out(request);
    for (const auto& c : cases) {
      nlohmann::json j = nlohmann::json::array({c.input});
      if (c.base) j.push_back(*c.base);
      out << j.dump() << '\n';
    }
  }
  const std::string script = (fs::path(TAMVO_URL_TEST_DIR) / "node_oracle.js").string();
  std::vector<std::string> args = {node, script, request.string(), reply.string()};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, node.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
    return std::nullopt;
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  std::vector<Answer> answers;
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
    std::ifstream in(reply);
    std::string line;
    while (std::getline(in, line)) {
      const auto j = nlohmann::json::parse(line);
      Answer a;
      a.ok = j.at("ok").get<bool>();
      if (a.ok) {
        a.href = j.at("href").get<std::string>();
        a.host = j.at("host").get<std::string>();
        a.origin = j.at("origin").get<std::string>();
      }
      answers.push_back(std::move(a));
    }
  }
  fs::remove_all(dir);
  if (answers.size() != cases.size()) return std::nullopt;
  return answers;
}

std::string describe(const Case& c, const Answer& a) {
  std::string s = nlohmann::json(c.input).dump();
  if (c.base) s += " against " + nlohmann::json(*c.base).dump();
  s += a.ok ? " -> href " + nlohmann::json(a.href).dump() + ", host " +
                  nlohmann::json(a.host).dump() + ", origin " + a.origin
            : " -> failure";
  return s;
}

TEST(url_differential, agrees_with_node_on_table_and_generated_inputs) {
  const auto node = find_node();
  if (!node) {
    FAIL() << "the differential test needs Node.js (node, version 20) on PATH, and none was "
              "found; install it (Debian: apt-get install nodejs) instead of skipping this test";
  }
  const std::vector<Case> table = load_table();
  ASSERT_GE(table.size(), 300u) << "the table file did not load";
  // TAMVO_URL_DIFF_SEED explores other inputs; the default keeps every run the same.
  const char* seed_text = std::getenv("TAMVO_URL_DIFF_SEED");
  const std::uint64_t seed =
      seed_text != nullptr ? std::strtoull(seed_text, nullptr, 10) : 20251231;
  const std::vector<Case> generated = generate(20000, seed);
  std::vector<Case> all = table;
  all.insert(all.end(), generated.begin(), generated.end());

  const auto answers = ask_node(*node, all);
  ASSERT_TRUE(answers) << "node did not answer every input (" << *node << ")";

  std::size_t mismatches = 0, listed = 0, failures = 0;
  std::size_t by_rule[std::size(kDeviationRules)] = {};
  for (std::size_t i = 0; i < all.size(); ++i) {
    const Answer mine = ours(all[i]);
    const Answer& theirs = (*answers)[i];
    failures += mine.ok ? 0 : 1;
    if (const Deviation* d = known_deviation(all[i])) {
      ++listed;
      EXPECT_TRUE(d->href == nullptr ? !mine.ok : (mine.ok && mine.href == d->href))
          << "a listed deviation no longer holds: " << describe(all[i], mine);
      continue;
    }
    if (mine == theirs) continue;
    bool explained = false;
    for (std::size_t r = 0; r < std::size(kDeviationRules) && !explained; ++r) {
      if (kDeviationRules[r].applies(all[i], mine, theirs)) {
        ++by_rule[r];
        explained = true;
      }
    }
    if (explained) continue;
    if (++mismatches <= 60) {
      ADD_FAILURE() << (i < table.size() ? "table: " : "generated: ")
                    << "\n  ours: " << describe(all[i], mine)
                    << "\n  node: " << describe(all[i], theirs);
    }
  }
  std::cout << "url differential against " << *node << ": " << table.size() << " table inputs, "
            << generated.size() << " generated inputs, " << failures << " parse failures, "
            << listed << " listed Node deviations, " << mismatches << " mismatches\n";
  for (std::size_t r = 0; r < std::size(kDeviationRules); ++r) {
    std::cout << "  Node deviation \"" << kDeviationRules[r].name << "\": " << by_rule[r]
              << " inputs\n";
  }
  EXPECT_EQ(mismatches, 0u);
}

}  // namespace
