// The libraries every module builds on must load and work in the tested build under Wine.
#include <gtest/gtest.h>

#include <curl/curl.h>
#include <google/protobuf/stubs/common.h>
#include <pugixml.hpp>
#include <uv.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>

TEST(ThirdParty, LibuvRunsTimerOnItsLoop) {
  uv_loop_t loop;
  ASSERT_EQ(uv_loop_init(&loop), 0);
  uv_timer_t timer;
  int fired = 0;
  uv_timer_init(&loop, &timer);
  timer.data = &fired;
  // The 5 ms one-shot timer (repeat 0) is the loop's only active handle, so uv_run returns 0 after
  // it fires once.
  uv_timer_start(&timer, [](uv_timer_t* t) { ++*static_cast<int*>(t->data); }, 5, 0);
  EXPECT_EQ(uv_run(&loop, UV_RUN_DEFAULT), 0);
  EXPECT_EQ(fired, 1);
  // The closed timer needs one more run of the loop to finish closing, or uv_loop_close finds a
  // handle still open and fails.
  uv_close(reinterpret_cast<uv_handle_t*>(&timer), nullptr);
  uv_run(&loop, UV_RUN_DEFAULT);
  EXPECT_EQ(uv_loop_close(&loop), 0);
}

TEST(ThirdParty, LibcurlHasSchannelTls) {
  curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
  ASSERT_NE(info, nullptr);
  ASSERT_NE(info->ssl_version, nullptr);
  // The TLS backend's name must contain "Schannel", and the actual name is printed on failure.
  EXPECT_NE(std::string(info->ssl_version).find("Schannel"), std::string::npos) << info->ssl_version;
}

TEST(ThirdParty, PugixmlParsesUtf8Attribute) {
  pugi::xml_document doc;
  // u8 literals keep the attribute's non-ASCII characters as UTF-8 bytes whatever the source
  // character set.
  ASSERT_TRUE(doc.load_string(u8"<w name=\"登录\"><c id=\"7\"/></w>"));
  EXPECT_STREQ(doc.child("w").attribute("name").value(), u8"登录");
  EXPECT_EQ(doc.child("w").child("c").attribute("id").as_int(), 7);
}

TEST(ThirdParty, ProtobufRuntimeMatchesHostCompiler) {
  EXPECT_EQ(GOOGLE_PROTOBUF_VERSION, 3021012);
}

TEST(ThirdParty, StdThreadRunsOnPosixModel) {
  std::atomic<int> n{0};
  std::thread t([&] { n = 42; });
  t.join();
  EXPECT_EQ(n.load(), 42);
}

TEST(ThirdParty, EnvironmentReachesTheProgram) {
  const char* v = std::getenv("TANDREL_HARNESS_VAR");
  // ASSERT stops the test here, so the string comparison never sees a null pointer.
  ASSERT_NE(v, nullptr);
  EXPECT_STREQ(v, "passed-through");
}
