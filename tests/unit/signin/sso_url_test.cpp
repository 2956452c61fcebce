#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>

#include "shared-signin/src/net/sso.hpp"
#include "shared-signin/src/url/sso_url.hpp"
#include "tamvo/build_settings.hpp"

namespace tamvo::signin {
namespace {

using std::string;

TEST(SigninPercentEncode, Table) {
  struct Case {
    string in, out;
  };
  const Case cases[] = {
      {"", ""},
      {"AZaz09-._~", "AZaz09-._~"},
      {"a+b/c=d", "a%2Bb%2Fc%3Dd"},
      {"/?# &%", "%2F%3F%23%20%26%25"},
      {"\xd9\x81", "%D9%81"},
      {string("\0\x7f\xff", 3), "%00%7F%FF"},
  };
  for (const auto& c : cases) EXPECT_EQ(percent_encode_component(c.in), c.out) << c.in;
}

TEST(SigninNextPath, Table) {
  struct Case {
    string in, out;
  };
  const Case cases[] = {
      {"https://app.tamvo.net/app/folari?standalone=1&sv=1.0.0.16",
       "/app/folari?standalone=1&sv=1.0.0.16"},
      {"https://app.tamvo.net", "/"},
      {"https://app.tamvo.net/", "/"},
      {"https://app.tamvo.net?x=1", "/?x=1"},
      {"https://app.tamvo.net#frag", "/#frag"},
      {"https://app.tamvo.net:8443/a/b?c#d", "/a/b?c#d"},
      {"https://app.tamvo.net///a//b", "/a//b"},
      {" \t https://h/p \n", "/p"},
      {"\u00a0https://h/p\u3000", "/p"},
      {"host.only", "/"},
      {"junk/path?q", "/path?q"},
      {"x://a://b/c", "/b/c"},
      {"", "/"},
      {"//", "/"},
      {"https://h//", "/"},
  };
  for (const auto& c : cases) EXPECT_EQ(next_path(c.in), c.out) << c.in;
}

TEST(SigninSsoSessionUrl, EncodesTicketAndNext) {
  EXPECT_EQ(sso_session_url("a+b/c=d~e-f", "/app/folari?standalone=1&sv=1.0.0.16"),
            "https://" + string(build::kWebHost) +
                "/api/sso/session?ticket=a%2Bb%2Fc%3Dd~e-f"
                "&next=%2Fapp%2Ffolari%3Fstandalone%3D1%26sv%3D1.0.0.16");
}

TEST(SigninSsoRequestBody, CompactWithKeysInByteOrder) {
  nlohmann::json body = nlohmann::json::object();
  body["refreshToken"] = "r/t+=";
  body["everywhere"] = true;
  body["Z"] = "upper sorts before lower";
  body["\xc3\xa9"] = 1;
  EXPECT_EQ(sso_request_body(body),
            "{\"Z\":\"upper sorts before lower\",\"everywhere\":true,\"refreshToken\":\"r/t+=\","
            "\"\xc3\xa9\":1}");
  EXPECT_EQ(sso_request_body(nlohmann::json{{"t", "\xff"}}), std::nullopt);
}

}  // namespace
}  // namespace tamvo::signin
