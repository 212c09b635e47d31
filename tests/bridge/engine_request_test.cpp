#include "bridge/engine_request.h"

#include <gtest/gtest.h>

#include "engine/engine_requests.h"

namespace torvane {
namespace {

std::optional<PeerRequest> read(JsonObject header, std::string_view body = "") {
  return readPeerRequest({std::move(header), toBytes(body)});
}

TEST(PeerRequestReading, TakesEveryField) {
  const auto request =
      read({{"id", 7}, {"path", "/api/x?y=1"}, {"method", "POST"}, {"contentType", "text/plain"}},
           "hello");
  ASSERT_TRUE(request.has_value());
  EXPECT_EQ(request->id, 7);
  EXPECT_EQ(request->path, "/api/x?y=1");
  EXPECT_EQ(request->method, "POST");
  EXPECT_EQ(request->contentType, "text/plain");
  EXPECT_EQ(asText(request->body), "hello");
}

TEST(PeerRequestReading, NeedsAnIntegerIdAndATextPath) {
  EXPECT_FALSE(read({{"path", "/"}}));
  EXPECT_FALSE(read({{"id", "7"}, {"path", "/"}}));
  EXPECT_FALSE(read({{"id", 7.5}, {"path", "/"}}));
  EXPECT_FALSE(read({{"id", 7}}));
  EXPECT_FALSE(read({{"id", 7}, {"path", 1}}));
}

TEST(PeerRequestReading, MethodThatIsNotTextIsGet) {
  EXPECT_EQ(read({{"id", 1}, {"path", "/"}})->method, "GET");
  EXPECT_EQ(read({{"id", 1}, {"path", "/"}, {"method", 1}})->method, "GET");
}

TEST(PeerRequestReading, ContentTypeThatIsNotTextIsAbsent) {
  EXPECT_EQ(read({{"id", 1}, {"path", "/"}, {"contentType", 5}})->contentType, std::nullopt);
}

TEST(EngineURL, PutsThePathBehindTheAddressVerbatim) {
  EXPECT_EQ(engineURL("/api/state"), "http://127.0.0.1:8484/api/state");
  EXPECT_EQ(engineURL("@evil/x"), "http://127.0.0.1:8484@evil/x");
  EXPECT_EQ(engineURL(""), "http://127.0.0.1:8484");
}

TEST(URLValidity, AcceptsWhatTheGrammarAllows) {
  for (const char* path : {"", "/", "/a?b=c&d=%20", "/a/b;c=d", "?q", "#f", "@evil/x", "1/"}) {
    EXPECT_TRUE(isValidURL(engineURL(path))) << path;
  }
}

TEST(URLValidity, RefusesEverythingElse) {
  const std::string_view paths[] = {
      "/a b", "/a\r\nHost: evil", "/\t", "\\@evil", "/%zz", "/ä", "/\x7F", "a", "/<x>",
      "/{x}", {"/nul\0", 6},      "/%"};
  for (const auto path : paths) EXPECT_FALSE(isValidURL(engineURL(path))) << path;
}

TEST(WireProblem, TakesAnyTokenAsMethod) {
  for (const char* method : {"GET", "POST", "M-SEARCH", "x!#$%&'*+-.^_`|~9"}) {
    EXPECT_EQ(wireProblem({.method = method}), std::nullopt) << method;
  }
}

TEST(WireProblem, RefusesMethodsThatWouldBreakTheRequestLine) {
  for (const char* method : {"", "GET /x", "GE T", "GET\r\nX: y", "GÉT", "GET\t", "(GET)"}) {
    EXPECT_NE(wireProblem({.method = method}), std::nullopt) << method;
  }
}

const char* const kBrokenTypes[] = {"text/plain\r\nX: y", "text\n", "a\x7F", "a\x01"};

std::optional<std::string> problemOfType(const char* type, std::string_view body) {
  return wireProblem({.method = "POST", .contentType = type, .body = toBytes(body)});
}

TEST(WireProblem, RefusesControlCharactersInTheContentType) {
  for (const char* type : {"text/plain; charset=utf-8", "text/plain;\tcharset=utf-8", ""}) {
    EXPECT_EQ(problemOfType(type, "body"), std::nullopt) << type;
  }
  for (const char* type : kBrokenTypes) {
    EXPECT_NE(problemOfType(type, "body"), std::nullopt) << type;
  }
}

TEST(WireProblem, IgnoresTheContentTypeOfNothing) {
  for (const char* type : kBrokenTypes) EXPECT_EQ(problemOfType(type, ""), std::nullopt) << type;
}

TEST(ForwardedRequest, ReachesNothingButTheEngine) {
  const auto request = forwardedRequest({.path = "@evil/x", .method = "GET"});
  EXPECT_EQ(request.onlyEndpoint, (HttpEndpoint{"127.0.0.1", 8484}));
}

TEST(ForwardedRequest, CarriesBodyAndContentTypeTogether) {
  const auto request = forwardedRequest(
      {.path = "/", .method = "POST", .contentType = "application/json", .body = toBytes("{}")});
  EXPECT_EQ(request.contentType, "application/json");
  EXPECT_EQ(asText(request.body), "{}");
}

TEST(ForwardedRequest, WithoutABodyHasNoContentType) {
  const auto request =
      forwardedRequest({.path = "/", .method = "POST", .contentType = "application/json"});
  EXPECT_EQ(request.contentType, std::nullopt);
  EXPECT_TRUE(request.body.empty());
}

TEST(ForwardedRequest, HasItsTimeOutsAndItsCap) {
  const auto request = forwardedRequest({.path = "/", .method = "GET"});
  EXPECT_EQ(request.idleTimeout, 60);
  EXPECT_EQ(request.totalTimeout, 300);
  EXPECT_EQ(request.maxResponseBytes, 256U * 1024 * 1024);
}

TEST(EngineRequest, OfTheHelpersOwnIsShortAndSmall) {
  const auto request = engineRequest("/api/state", 2);
  EXPECT_EQ(request.idleTimeout, 2);
  EXPECT_EQ(request.totalTimeout, 10);
  EXPECT_EQ(request.maxResponseBytes, 32U * 1024 * 1024);
}

}  // namespace
}  // namespace torvane
