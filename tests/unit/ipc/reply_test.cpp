// A reply settles its promise exactly once, whoever gets there first.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "shell/command.hpp"

using tamvo::shell::Json;
using tamvo::shell::Reply;

namespace {

// Written through a reference by the callback that recording() installs, so it must outlive every
// copy of that reply. The mutex is there because the callback runs on whichever thread settles the
// reply; the tests read the fields without it once those threads are joined.
struct Outcome {
  std::mutex mutex;
  int calls = 0;
  bool resolved = false;
  Json value;
};

Reply recording(Outcome& out) {
  return Reply::with_callback([&out](bool resolved, Json value) {
    std::lock_guard lock(out.mutex);
    ++out.calls;
    out.resolved = resolved;
    out.value = std::move(value);
  });
}

TEST(Reply, SettlesOnceWhenManyThreadsRace) {
  for (int round = 0; round < 50; ++round) {
    Outcome out;
    {
      // The reply lives in an inner scope so that its destruction happens before the counts are
      // read; a second call from the destructor would show up as calls == 2.
      Reply reply = recording(out);
      std::atomic<bool> go{false};
      std::vector<std::thread> threads;
      for (int i = 0; i < 8; ++i) {
        // Each thread owns a copy of the reply, so this also shows that copies share one settled
        // state. The spin on go holds the threads back until all eight exist, which makes the race
        // tight.
        threads.emplace_back([reply, i, &go] {
          while (!go.load()) std::this_thread::yield();
          if (i % 2)
            reply.resolve(Json(i));
          else
            reply.reject("no " + std::to_string(i));
        });
      }
      go = true;
      for (auto& t : threads) t.join();
      EXPECT_TRUE(reply.settled());
    }
    EXPECT_EQ(out.calls, 1);
    // A rejection always carries a JSON string; a resolution the value given. Odd threads
    // resolve and even ones reject, so the value also tells which kind of answer won.
    if (out.resolved) {
      ASSERT_TRUE(out.value.is_number_integer()) << out.value;
      EXPECT_EQ(out.value.get<int>() % 2, 1) << out.value;
    } else {
      ASSERT_TRUE(out.value.is_string()) << out.value;
      EXPECT_EQ(out.value.get<std::string>().rfind("no ", 0), 0u) << out.value;
    }
  }
}

TEST(Reply, LastCopyDroppedUnsettledRejects) {
  Outcome out;
  {
    Reply reply = recording(out);
    // The thread's copy is destroyed unsettled by the time join returns. That must not reject,
    // since another copy is still alive.
    std::thread([copy = reply] { (void)copy; }).join();
    EXPECT_EQ(out.calls, 0);  // a copy still lives here
    EXPECT_FALSE(reply.settled());
  }
  EXPECT_EQ(out.calls, 1);
  EXPECT_FALSE(out.resolved);
  EXPECT_EQ(out.value, Json("command ended without a reply"));
}

TEST(Reply, LaterAnswersAreIgnoredAndNothingMoreOnDestruction) {
  Outcome out;
  {
    Reply reply = recording(out);
    reply.resolve(Json{{"a", 1}});
    reply.reject("late");
    reply.resolve(Json(2));
  }
  EXPECT_EQ(out.calls, 1);
  EXPECT_TRUE(out.resolved);
  // The extra parentheses keep the comma inside the braces from being read as a macro argument
  // separator.
  EXPECT_EQ(out.value, (Json{{"a", 1}}));
}

TEST(Reply, ACallbackThatThrowsDoesNotEscape) {
  Reply reply = Reply::with_callback([](bool, Json) { throw std::runtime_error("boom"); });
  EXPECT_NO_THROW(reply.resolve(Json(1)));
  // The reply counts as settled even though its callback threw.
  EXPECT_TRUE(reply.settled());
}

}  // namespace
