// GDI+ runs for the whole test program, as the application object would start it.
#include <gtest/gtest.h>

#include "qegui/QeGdiplus.h"

namespace {
class GdiplusEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { ASSERT_TRUE(qeGdiplusStartup()); }
  void TearDown() override { qeGdiplusShutdown(); }
};
::testing::Environment* const g_env =
    ::testing::AddGlobalTestEnvironment(new GdiplusEnvironment);
}  // namespace
