// The speech commands against a recorder named spd-say on PATH; "which" is the real one.
// Every case runs in its own process (one ctest case each), because the availability
// answer is fixed once per process.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "main/speech.hpp"

namespace fs = std::filesystem;

namespace tamvo::app {
namespace {

using Argv = std::vector<std::string>;

// Appends one line per call: each argument followed by the record separator 0x1e, so that
// empty arguments and blanks survive. Prints on both output streams to show where they go.
constexpr const char* kRecorder =
    "#!/bin/sh\n"
    "echo \"spd-say-out $1\"\n"
    "echo \"spd-say-err $1\" >&2\n"
    "for a in \"$@\"; do printf '%s\\036' \"$a\" >> \"$RECORD\"; done\n"
    "printf '\\n' >> \"$RECORD\"\n";

class SpeechCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/tamvo-speech-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    bin_ = dir_ / "bin";
    record_ = dir_ / "record";
    fs::create_directory(bin_);
    // Only "which" and, when a case installs it, the recorder can be found.
    fs::create_symlink("/usr/bin/which", bin_ / "which");
    if (const char* path = std::getenv("PATH")) saved_path_ = path;
    setenv("PATH", bin_.c_str(), 1);
    setenv("RECORD", record_.c_str(), 1);
  }

  void TearDown() override {
    setenv("PATH", saved_path_.c_str(), 1);
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }

  void install_engine() {
    const fs::path engine = bin_ / "spd-say";
    std::ofstream(engine) << kRecorder;
    fs::permissions(engine, fs::perms::owner_all);
  }
  void remove_engine() { fs::remove(bin_ / "spd-say"); }

  // Every call recorded so far, in order.
  std::vector<Argv> calls() const {
    std::vector<Argv> out;
    std::ifstream in(record_);
    std::string line;
    while (std::getline(in, line)) {
      Argv argv;
      std::string arg;
      for (const char c : line) {
        if (c == '\x1e') {
          argv.push_back(arg);
          arg.clear();
        } else {
          arg.push_back(c);
        }
      }
      out.push_back(argv);
    }
    return out;
  }

  // The spoken call is not waited for by the command; the test waits for its record.
  std::vector<Argv> wait_for_calls(std::size_t count) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    auto got = calls();
    while (got.size() < count && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      got = calls();
    }
    return got;
  }

  fs::path dir_, bin_, record_;
  std::string saved_path_;
};

const Argv kStop{"-C"};

TEST_F(SpeechCommands, SpeakStopsThenSpeaksWithTheExactArguments) {
  install_engine();
  const struct {
    std::string text;
    std::optional<std::string> lang;
    std::optional<float> rate;
    Argv speak;
  } cases[] = {
      {"hello", std::nullopt, std::nullopt, {"-r", "0", "--", "hello"}},
      {"  salam  ", std::string("fa-IR"), 0.5f, {"-r", "-50", "-l", "fa", "--", "  salam  "}},
      {"guten", std::string("de_DE.UTF-8"), 10.0f, {"-r", "100", "-l", "de", "--", "guten"}},
      {"x", std::string(""), -2.0f, {"-r", "-90", "-l", "", "--", "x"}},
      // Spoken, not read as an option.
      {"-C --help", std::nullopt, 1.25f, {"-r", "25", "--", "-C --help"}},
  };
  std::vector<Argv> expected;
  for (const auto& c : cases) {
    ASSERT_TRUE(tts_speak(c.text, c.lang, c.rate).ok()) << c.text;
    expected.push_back(kStop);
    expected.push_back(c.speak);
    // Two speaks in a row: the second one's stop comes after the first one's speech.
    ASSERT_EQ(wait_for_calls(expected.size()), expected) << c.text;
  }
}

TEST_F(SpeechCommands, TextIsCutTo400CharactersBeforeItIsLookedAt) {
  install_engine();
  std::string persian;
  for (int i = 0; i < 400; ++i) persian += "س";
  ASSERT_TRUE(tts_speak(std::string(401, 'a'), std::nullopt, std::nullopt).ok());
  ASSERT_TRUE(tts_speak(persian, std::nullopt, std::nullopt).ok());
  const auto got = wait_for_calls(4);
  ASSERT_EQ(got.size(), 4u);
  EXPECT_EQ(got[1].back(), std::string(400, 'a'));
  EXPECT_EQ(got[3].back(), persian);

  // Only blanks within the first 400 characters: nothing at all is run, not even the stop.
  const auto before = calls().size();
  EXPECT_TRUE(tts_speak(std::string(400, ' ') + "words", std::nullopt, std::nullopt).ok());
  EXPECT_TRUE(tts_speak(" \t\n\u3000", std::nullopt, std::nullopt).ok());
  EXPECT_TRUE(tts_speak("", std::nullopt, std::nullopt).ok());
  EXPECT_EQ(calls().size(), before);
}

TEST_F(SpeechCommands, NulInTextIsAStartErrorAfterTheStop) {
  install_engine();
  const auto spoken = tts_speak(std::string("a\0b", 3), std::nullopt, std::nullopt);
  ASSERT_FALSE(spoken.ok());
  EXPECT_EQ(spoken.error(), "nul byte found in provided data");
  EXPECT_EQ(calls(), std::vector<Argv>{kStop});
}

TEST_F(SpeechCommands, StopIsWaitedForAndOnlyItsOutputIsShown) {
  install_engine();
  // Send this process's standard output and error to a file for the two commands.
  const fs::path out = dir_ / "out";
  fflush(stdout);
  fflush(stderr);
  const int saved_out = dup(STDOUT_FILENO);
  const int saved_err = dup(STDERR_FILENO);
  const int file = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(file, 0);
  dup2(file, STDOUT_FILENO);
  dup2(file, STDERR_FILENO);
  close(file);
  tts_stop();
  const auto after_stop = calls();
  const bool spoke = tts_speak("words", std::nullopt, std::nullopt).ok();
  const auto after_speak = wait_for_calls(3);
  dup2(saved_out, STDOUT_FILENO);
  dup2(saved_err, STDERR_FILENO);
  close(saved_out);
  close(saved_err);

  EXPECT_EQ(after_stop, std::vector<Argv>{kStop});
  EXPECT_TRUE(spoke);
  EXPECT_EQ(after_speak, (std::vector<Argv>{kStop, kStop, {"-r", "0", "--", "words"}}));
  std::stringstream shown;
  shown << std::ifstream(out).rdbuf();
  // The stops' output is inherited; the speech's and the probe's path are discarded.
  EXPECT_EQ(shown.str(), "spd-say-out -C\nspd-say-err -C\nspd-say-out -C\nspd-say-err -C\n");
}

TEST_F(SpeechCommands, WithoutEngineNothingIsRunAndTheAnswerStaysFalse) {
  EXPECT_FALSE(tts_available());
  const auto spoken = tts_speak("", std::nullopt, std::nullopt);
  ASSERT_FALSE(spoken.ok());
  EXPECT_EQ(spoken.error(), "no tts backend");
  tts_stop();

  install_engine();
  EXPECT_FALSE(tts_available());
  // The other two commands probe afresh and find it.
  EXPECT_TRUE(tts_speak("now", std::nullopt, std::nullopt).ok());
  EXPECT_EQ(wait_for_calls(2), (std::vector<Argv>{kStop, {"-r", "0", "--", "now"}}));
}

TEST_F(SpeechCommands, AnswerStaysTrueAfterTheEngineIsRemoved) {
  install_engine();
  EXPECT_TRUE(tts_available());
  remove_engine();
  EXPECT_TRUE(tts_available());
  const auto spoken = tts_speak("words", std::nullopt, std::nullopt);
  ASSERT_FALSE(spoken.ok());
  EXPECT_EQ(spoken.error(), "no tts backend");
  tts_stop();
  EXPECT_TRUE(calls().empty());
}

}  // namespace
}  // namespace tamvo::app
