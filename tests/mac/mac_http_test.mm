// The URL sessions, with answers that the test gives.

#include "platform/mac/mac_http_session.h"

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "mac/on_a_mac.h"

namespace torvane {
namespace {

using fake::system;

class MacHttp : public OnAMac {
 protected:
  static HttpRequest toTheEngine() {
    return {.url = "http://127.0.0.1:8484/x", .onlyEndpoint = HttpEndpoint{"127.0.0.1", 8484}};
  }
  static HttpRequest limitedTo(std::uint64_t bytes) {
    HttpRequest request = toTheEngine();
    request.maxResponseBytes = bytes;
    return request;
  }
  HttpRequest saving() {
    HttpRequest request{.url = "https://torvane.example/torvane/x.zip"};
    request.saveTo = path_;
    return request;
  }
  const fake::Request& send(HttpRequest request) {
    session_->dataTask(std::move(request), [this](HttpResult result) {
      ++completions_;
      result_ = std::move(result);
    });
    return system().requests.back();
  }
  std::string fileText() const {
    std::ostringstream text;
    text << std::ifstream(path_).rdbuf();
    return text.str();
  }
  bool isFileThere() const { return ::access(path_.c_str(), F_OK) == 0; }

  ~MacHttp() override { ::unlink(path_.c_str()); }

  std::string path_ = testing::TempDir() + "torvane-mac-" + std::to_string(::getpid());
  std::unique_ptr<MacHttpSession> session_ = std::make_unique<MacHttpSession>(60);
  HttpResult result_;
  int completions_ = 0;
};

TEST_F(MacHttp, RefusesAnAnswerThatSaysItIsTooLong) {
  fake::respond(send(limitedTo(4)), 200, "12345", 5);
  EXPECT_EQ(result_.error, "The response is too long.");
  EXPECT_TRUE(result_.body.empty());
  EXPECT_EQ(timesSaid("task cancelled"), 1U);
  EXPECT_EQ(completions_, 1);
}

TEST_F(MacHttp, StopsAnAnswerThatGrowsTooLong) {
  for (const long long announced : {-1, 0, 3}) {
    fake::respond(send(limitedTo(4)), 200, std::string(10, 'x'), announced);
    EXPECT_EQ(result_.error, "The response is too long.");
    EXPECT_TRUE(result_.body.empty());
  }
}

TEST_F(MacHttp, TakesAnAnswerUpToItsLimit) {
  fake::respond(send(limitedTo(4)), 200, "1234", 4);
  EXPECT_FALSE(result_.error);
  EXPECT_EQ(result_.body, toBytes("1234"));
  fake::respond(send(limitedTo(0)), 200, std::string(1000, 'x'), -1);
  EXPECT_EQ(result_.body.size(), 1000U);
}

TEST_F(MacHttp, FollowsNoRedirectOfTheEngine) {
  EXPECT_FALSE(fake::followsRedirect(send(toTheEngine()), "https://127.0.0.1:8484/y"));
  EXPECT_TRUE(fake::followsRedirect(send({.url = "https://torvane.example/torvane/version.txt"}),
                                    "https://elsewhere.example/version.txt"));
  EXPECT_FALSE(fake::followsRedirect(system().requests.back(), "http://elsewhere.example/"));
}

TEST_F(MacHttp, ConnectsOnlyWhereItMay) {
  for (const char* url : {"http://127.0.0.1:8484@evil/", "https://127.0.0.1:8484/",
                          "http://127.0.0.1:84840/", "http://127.0.0.1/", "http://localhost:8484/",
                          "http://127.0.0.1:74020/", "file:///etc/passwd", "x"}) {
    HttpRequest request = toTheEngine();
    request.url = url;
    session_->dataTask(request, [this](HttpResult result) { result_ = std::move(result); });
    EXPECT_FALSE(result_.error) << "inside the call";
    fake::drainQueues();
    EXPECT_EQ(result_.error, "Could not connect to the server.") << url;
    result_ = {};
  }
  EXPECT_TRUE(system().requests.empty());
}

TEST_F(MacHttp, SavesABodyForItsUserAlone) {
  fake::respond(send(saving()), 200, "of a file", 9);
  EXPECT_FALSE(result_.error);
  EXPECT_EQ(result_.response->status, 200);
  EXPECT_TRUE(result_.body.empty());
  EXPECT_EQ(fileText(), "of a file");
  struct stat status {};
  ASSERT_EQ(::stat(path_.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777U, 0600U);
}

TEST_F(MacHttp, LeavesNothingOfADownloadThatFails) {
  const fake::Request asked = send(saving());
  EXPECT_TRUE(isFileThere());
  fake::fail(asked, "The network connection was lost.");
  EXPECT_EQ(result_.error, "The network connection was lost.");
  EXPECT_FALSE(isFileThere());
  HttpRequest limited = saving();
  limited.maxResponseBytes = 3;
  fake::respond(send(limited), 200, "more", -1);
  EXPECT_EQ(result_.error, "The response is too long.");
  EXPECT_FALSE(isFileThere());
}

TEST_F(MacHttp, SavesOverNoFile) {
  std::ofstream(path_) << "old";
  session_->dataTask(saving(), [this](HttpResult result) { result_ = std::move(result); });
  fake::drainQueues();
  EXPECT_EQ(result_.error, "The file cannot be saved.");
  EXPECT_EQ(fileText(), "old");
  EXPECT_TRUE(system().requests.empty());
}

TEST_F(MacHttp, EndsWhatIsOnItsWayWithTheSession) {
  send(toTheEngine());
  send(saving());
  session_.reset();
  EXPECT_EQ(completions_, 2);
  EXPECT_EQ(result_.error, "cancelled");
  EXPECT_FALSE(isFileThere());
}

TEST_F(MacHttp, KeepsTheAnswersApart) {
  const fake::Request first = send(toTheEngine());
  const fake::Request second = send(toTheEngine());
  fake::respond(second, 202, "second", 6);
  EXPECT_EQ(result_.body, toBytes("second"));
  fake::respond(first, 201, "first", 5);
  EXPECT_EQ(result_.body, toBytes("first"));
  EXPECT_EQ(completions_, 2);
}

TEST_F(MacHttp, StopsAnExceptionOfWhoeverAsked) {
  session_->dataTask(toTheEngine(), [](const HttpResult&) { throw std::runtime_error("no"); });
  fake::respond(system().requests.back(), 200, "", 0);
  EXPECT_EQ(timesSaid("NSLog Torvane P2P Helper: %s"), 1U);
}

}  // namespace
}  // namespace torvane
