// The keyring entry against gnome-keyring's Secret Service on a private D-Bus session.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "process.hpp"
#include "shared-signin/src/context.hpp"
#include "shared-signin/src/record/keyring.hpp"
#include "shared-signin/src/record/shared_record.hpp"
#include "temp_dir.hpp"

namespace tamvo::signin {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::environment_with;
using testing::run_process;

// Name and value alternate, as secret-tool reads them after its own options. Storing, searching,
// looking up and clearing in this file all use this one list, so they address the same entry.
const std::vector<std::string> kAttributes = {
    "service", "net.tamvo.desktop.signin", "username", "shared", "target", "default"};

std::vector<std::string> secret_tool(std::vector<std::string> args) {
  args.insert(args.begin(), "secret-tool");
  return args;
}

// The attributes go last, so options belong in `head`: {"store", "--label=x"} becomes secret-tool
// store --label=x service net.tamvo.desktop.signin and so on.
std::vector<std::string> with_attributes(std::vector<std::string> head) {
  head.insert(head.end(), kAttributes.begin(), kAttributes.end());
  return secret_tool(std::move(head));
}

// Number of items that carry the three search attributes, whoever wrote them.
int matching_items() {
  const auto out = run_process("/usr/bin/secret-tool", with_attributes({"search", "--all"}),
                               environment_with({}));
  // secret-tool prints the path of each item it finds in brackets, so every "[/" on standard
  // output counts as one item. Texts stored by these tests must not contain "[/" themselves. No
  // output counts as 0.
  int n = 0;
  for (size_t pos = 0; (pos = out.out.find("[/", pos)) != std::string::npos; ++pos) ++n;
  return n;
}

// Gives the stored text exactly as printed, so tests can compare it whole with what they stored.
std::string lookup() {
  return run_process("/usr/bin/secret-tool", with_attributes({"lookup"}), environment_with({})).out;
}

// Stores `text`, passed on standard input, without going through store_shared_record. `extra`
// takes more name and value pairs. ASSERT_EQ needs a void function, and a failure leaves only this
// helper, not the calling test.
void foreign_store(const std::string& text, std::vector<std::string> extra = {}) {
  auto args = with_attributes({"store", "--label=x"});
  args.insert(args.end(), extra.begin(), extra.end());
  ASSERT_EQ(run_process("/usr/bin/secret-tool", args, environment_with({}), 10s, text).status, 0);
}

// The status is ignored because having nothing to clear is a normal case here.
void clear_items() {
  (void)run_process("/usr/bin/secret-tool", with_attributes({"clear"}), environment_with({}));
}

// Only the user differs between the records, so tests tell them apart by user_id.
std::string valid_json(const std::string& user) {
  return shared_record_to_json(SharedRecord{1, user, "refresh-token-0123456789", 5});
}

// Empties the shared entry before and after each test, because all tests of the fixture work on
// the same attributes in the same keyring.
class SigninKeyringEntry : public ::testing::Test {
 protected:
  void SetUp() override {
    // GTEST_SKIP returns from SetUp, so nothing is cleared in a keyring outside the test session.
    // The test body is then skipped too.
    if (!testing::in_test_session()) GTEST_SKIP() << "needs the keyring of scripts/test-session";
    clear_items();
  }
  void TearDown() override {
    // TearDown runs even after a skip, so the check has to be repeated here.
    if (testing::in_test_session()) clear_items();
  }
  SignInContext context_ = make_signin_context();
};

// A load result has two levels: the outer one says whether the keyring could be asked, the inner
// one whether it held a record. A missing entry is therefore a success without a value.
TEST_F(SigninKeyringEntry, StoreLoadReplaceDelete) {
  const auto id = default_keyring_id();
  auto empty = load_shared_record(context_);
  ASSERT_TRUE(empty) << empty.error();
  EXPECT_FALSE(empty->has_value());
  EXPECT_TRUE(delete_shared_record(id)) << "deleting a missing entry is success";

  ASSERT_TRUE(store_shared_record(id, valid_json("first")));
  EXPECT_EQ(lookup(), valid_json("first"));
  auto first = load_shared_record(context_);
  ASSERT_TRUE(first);
  ASSERT_TRUE(first->has_value());
  EXPECT_EQ((*first)->user_id, "first");

  ASSERT_TRUE(store_shared_record(id, valid_json("second")));
  // One item shows that the second store replaced the first instead of adding another beside it.
  EXPECT_EQ(matching_items(), 1);
  auto second = load_shared_record(context_);
  ASSERT_TRUE(second && second->has_value());
  EXPECT_EQ((*second)->user_id, "second");

  ASSERT_TRUE(delete_shared_record(id));
  EXPECT_EQ(matching_items(), 0);
  auto gone = load_shared_record(context_);
  ASSERT_TRUE(gone);
  EXPECT_FALSE(gone->has_value());
  EXPECT_TRUE(delete_shared_record(id));
}

// A foreign text under our attributes loads as no record, yet storing must take over that very
// item, leaving a count of 1, and deleting must then remove it.
TEST_F(SigninKeyringEntry, ReplacesTheItemAnotherProgramWrote) {
  foreign_store("written by another program");
  auto invalid = load_shared_record(context_);
  ASSERT_TRUE(invalid) << "an invalid text is no record, not a failure";
  EXPECT_FALSE(invalid->has_value());
  EXPECT_EQ(lookup(), "written by another program") << "loading never changes the entry";

  ASSERT_TRUE(store_shared_record(default_keyring_id(), valid_json("mine")));
  EXPECT_EQ(matching_items(), 1);
  EXPECT_EQ(lookup(), valid_json("mine"));
  ASSERT_TRUE(delete_shared_record(default_keyring_id()));
  EXPECT_EQ(matching_items(), 0);
}

TEST_F(SigninKeyringEntry, TwoMatchingItemsAreAFailure) {
  // The differing extra attribute makes these two separate items; with equal attributes the second
  // store would replace the first. Both still match the three search attributes.
  foreign_store(valid_json("a"), {"extra", "one"});
  foreign_store(valid_json("b"), {"extra", "two"});
  ASSERT_EQ(matching_items(), 2);
  EXPECT_FALSE(load_shared_record(context_));
  EXPECT_FALSE(store_shared_record(default_keyring_id(), valid_json("c")));
  EXPECT_FALSE(delete_shared_record(default_keyring_id()));
  // The refused store and delete must have neither added nor removed an item.
  EXPECT_EQ(matching_items(), 2);
}

// A private bus for one test: `services` false gives a bus on which nothing can be activated.
class PrivateBus {
 public:
  // The configuration names no service directory, so a bus name has an owner only once a program
  // started by the test claims it.
  explicit PrivateBus(const fs::path& dir) {
    const fs::path config = dir / "bus.conf";
    std::ofstream(config)
        << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\" "
           "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
           "<busconfig><type>session</type><listen>unix:path="
        << (dir / "bus").string()
        << "</listen><policy context=\"default\"><allow send_destination=\"*\" "
           "eavesdrop=\"true\"/><allow eavesdrop=\"true\"/><allow own=\"*\"/></policy>"
           "</busconfig>\n";
    // With --nofork the daemon stays our direct child, so destroying the Child ends it.
    daemon_ = std::make_unique<testing::Child>(
        "/usr/bin/dbus-daemon",
        std::vector<std::string>{"dbus-daemon", "--config-file=" + config.string(), "--nofork",
                                 "--print-address"},
        environment_with({}));
    // Waiting for the printed address also waits until the bus is up. A time-out leaves the
    // address empty, which callers must check.
    address_ = daemon_->read_line(10s).value_or("");
  }
  const std::string& address() const { return address_; }

 private:
  std::unique_ptr<testing::Child> daemon_;
  std::string address_;
};

// Runs the worker in a process of its own, so that a changed bus address never touches this one.
// Only its standard output is returned, such as "ok\n", "record\n" or "error\n".
std::string worker(const std::vector<std::string>& args,
                   const std::map<std::string, std::optional<std::string>>& env) {
  std::vector<std::string> argv = {"worker"};
  argv.insert(argv.end(), args.begin(), args.end());
  const auto out = run_process(TAMVO_SIGNIN_WORKER, argv, environment_with(env), 20s);
  return out.out;
}

// Covers two cases: an address where no bus listens, then a live bus on which nobody offers the
// Secret Service. Both must be errors, not an absent record.
TEST(SigninKeyringWithoutService, LoadFails) {
  testing::TempDir tmp;
  EXPECT_EQ(worker({"load"},
                   {{"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (tmp.path() / "none").string()}}),
            "error\n");
  PrivateBus bus(tmp.path());
  ASSERT_FALSE(bus.address().empty());
  EXPECT_EQ(worker({"load"}, {{"DBUS_SESSION_BUS_ADDRESS", bus.address()}}), "error\n");
  EXPECT_EQ(worker({"store", valid_json("x")}, {{"DBUS_SESSION_BUS_ADDRESS", bus.address()}}),
            "error\n");
  EXPECT_EQ(worker({"delete"}, {{"DBUS_SESSION_BUS_ADDRESS", bus.address()}}), "error\n");
}

// First shows that the unlocked keyring works, then locks it and expects each operation to fail. A
// worker stuck on a prompt would be killed after 20 s without printing "error\n", so the
// comparison would catch it.
TEST(SigninKeyringLocked, IsAFailureAndNeverPrompts) {
  // A keyring of this test's own, so that locking it disturbs no other test.
  testing::TempDir tmp;
  fs::create_directories(tmp.path() / "home");
  fs::create_directories(tmp.path() / "runtime");
  fs::permissions(tmp.path() / "runtime", fs::perms::owner_all);
  PrivateBus bus(tmp.path());
  ASSERT_FALSE(bus.address().empty());
  const std::map<std::string, std::optional<std::string>> env = {
      {"DBUS_SESSION_BUS_ADDRESS", bus.address()},
      {"HOME", (tmp.path() / "home").string()},
      {"XDG_RUNTIME_DIR", (tmp.path() / "runtime").string()}};
  // The daemon reads the keyring password from standard input up to its end. Declared after `bus`
  // and `tmp`, it is destroyed before them.
  testing::Child keyring(
      "/usr/bin/gnome-keyring-daemon",
      {"gnome-keyring-daemon", "--foreground", "--unlock", "--components=secrets"},
      environment_with(env), "testpass");
  // Waits until the daemon owns its bus name; an earlier store could find no service and fail for
  // the wrong reason.
  ASSERT_EQ(
      run_process("/usr/bin/gdbus",
                  {"gdbus", "wait", "--session", "--timeout", "10", "org.freedesktop.secrets"},
                  environment_with(env))
          .status,
      0);
  // These two successes prove that the errors further down come from the lock and not from the
  // setup.
  ASSERT_EQ(worker({"store", valid_json("locked")}, env), "ok\n");
  ASSERT_EQ(worker({"load"}, env), "record\n");
  ASSERT_EQ(
      run_process(TAMVO_SIGNIN_WORKER, {"worker", "lock-keyring"}, environment_with(env)).status,
      0);
  EXPECT_EQ(worker({"load"}, env), "error\n");
  EXPECT_EQ(worker({"store", valid_json("other")}, env), "error\n");
  EXPECT_EQ(worker({"delete"}, env), "error\n");
}

}  // namespace
}  // namespace tamvo::signin
