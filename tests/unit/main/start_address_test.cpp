// The start address rule, the window address rule, and the WebKit environment defaults.
#include <gtest/gtest.h>

#include "main/main_window.hpp"
#include "main/run_shell.hpp"
#include "main/start_address.hpp"
#include "scoped_env.hpp"

namespace tamvo::app {
namespace {

TEST(StartAddress, SameHostHttpsArgumentIsKeptVerbatimElseBuiltIn) {
  const std::string builtin = builtin_start_address();
  const std::string host(build::kWebHost);
  std::string upper_host = host;
  // The cast to unsigned char is needed because toupper is undefined for negative values other
  // than EOF.
  for (char& c : upper_host) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // An accepted argument comes back byte for byte, with its port, user part, upper case and even
  // surrounding blanks. Just the first argument after the program name counts: "not an address"
  // leads to the built-in address although a valid one follows it. A subdomain of the host is not
  // the same host.
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"prog"}, builtin},
      {{"prog", "https://" + host + ":8443/other?x=1#frag"},
       "https://" + host + ":8443/other?x=1#frag"},
      {{"prog", "https://user:pw@" + host + "/p"}, "https://user:pw@" + host + "/p"},
      {{"prog", "https://" + upper_host + "/p"}, "https://" + upper_host + "/p"},
      {{"prog", "HTTPS://" + host + "/p"}, "HTTPS://" + host + "/p"},
      {{"prog", "  https://" + host + "/p "}, "  https://" + host + "/p "},
      {{"prog", "http://" + host + "/p"}, builtin},
      {{"prog", "https://elsewhere.localhost/p"}, builtin},
      {{"prog", "https://x." + host + "/p"}, builtin},
      {{"prog", host}, builtin},
      {{"prog", "/app/folari"}, builtin},
      {{"prog", "--tamvo-signout=1"}, builtin},
      {{"prog", "not an address", "https://" + host + "/p"}, builtin},
      {{"prog", "https://" + host + "/\xff"}, builtin},
      {{"prog", "https://[::1"}, builtin},
  };
  // The size check guards args[1], which the row with nothing but the program name does not have.
  for (const auto& [args, expected] : cases)
    EXPECT_EQ(choose_start_address(args), expected) << (args.size() > 1 ? args[1] : "(none)");
}

TEST(WindowUrl, HttpTextIsParsedAnythingElseOpensTheEmbeddedPage) {
  auto external = window_url_for("https://app.tamvo.localhost/app?x=1");
  ASSERT_TRUE(external);
  // ASSERT, because std::get on the line below would throw if the variant held the other
  // alternative.
  ASSERT_TRUE(std::holds_alternative<shell::ExternalUrl>(*external));
  EXPECT_EQ(std::get<shell::ExternalUrl>(*external).href, "https://app.tamvo.localhost/app?x=1");

  // The prefix is compared exactly, without trimming or folding case, so upper-case "HTTPS" and a
  // leading blank both lead to the embedded page.
  for (const char* text :
       {"HTTPS://app.tamvo.localhost/", " https://app.tamvo.localhost/", "htt", ""}) {
    auto embedded = window_url_for(text);
    ASSERT_TRUE(embedded) << text;
    ASSERT_TRUE(std::holds_alternative<shell::EmbeddedPage>(*embedded)) << text;
    EXPECT_EQ(std::get<shell::EmbeddedPage>(*embedded).path, "index.html");
  }

  // Starts like an http address, so it is parsed; the unclosed bracket then gives an error instead
  // of falling back to the embedded page.
  auto broken = window_url_for("https://[::1");
  ASSERT_FALSE(broken);
  // rfind with position 0 tests for a prefix, which leaves the rest of the message free to change.
  EXPECT_EQ(broken.error().rfind("invalid start address", 0), 0u);
}

TEST(WebKitEnvironment, SetToOneOnlyWhenAbsent) {
  {
    // Both names are watched, so the values that the call below sets are also undone when the
    // block ends.
    test::ScopedEnv env({"WEBKIT_DISABLE_DMABUF_RENDERER", "WEBKIT_DISABLE_COMPOSITING_MODE"}, {});
    apply_webkit_environment_defaults();
    EXPECT_STREQ(std::getenv("WEBKIT_DISABLE_DMABUF_RENDERER"), "1");
    EXPECT_STREQ(std::getenv("WEBKIT_DISABLE_COMPOSITING_MODE"), "1");
  }
  {
    // An empty value still counts as present and is kept, while the absent variable beside it gets
    // its default: each is decided on its own.
    test::ScopedEnv env({"WEBKIT_DISABLE_COMPOSITING_MODE"},
                        {{"WEBKIT_DISABLE_DMABUF_RENDERER", ""}});
    apply_webkit_environment_defaults();
    EXPECT_STREQ(std::getenv("WEBKIT_DISABLE_DMABUF_RENDERER"), "");
    EXPECT_STREQ(std::getenv("WEBKIT_DISABLE_COMPOSITING_MODE"), "1");
  }
  {
    // Nothing needs watching here, because ScopedEnv also saves the variables it is given values
    // for. A "0" is not turned into "1", and a value that is not UTF-8 still counts as set.
    test::ScopedEnv env(
        {}, {{"WEBKIT_DISABLE_DMABUF_RENDERER", "0"}, {"WEBKIT_DISABLE_COMPOSITING_MODE", "\xff"}});
    apply_webkit_environment_defaults();
    EXPECT_STREQ(std::getenv("WEBKIT_DISABLE_DMABUF_RENDERER"), "0");
    EXPECT_STREQ(std::getenv("WEBKIT_DISABLE_COMPOSITING_MODE"), "\xff");
  }
}

}  // namespace
}  // namespace tamvo::app
