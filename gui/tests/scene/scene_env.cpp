// GDI+ runs for the whole test program, as the application object would start it; the test
// pictures are registered once.
#include <gtest/gtest.h>

#include "qegui/QeGdiplus.h"
#include "qegui/QeResourceLib.h"

extern const int qeSceneTestPackCount;
extern const char* const qeSceneTestPackNames[];
extern const unsigned int qeSceneTestPackSizes[];
extern const unsigned char qeSceneTestPackData[];

namespace {
class GdiplusEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    ASSERT_TRUE(qeGdiplusStartup());
    registerEmbeddedPack(qeSceneTestPackCount, qeSceneTestPackNames, qeSceneTestPackData,
                         qeSceneTestPackSizes);
  }
  void TearDown() override { qeGdiplusShutdown(); }
};
::testing::Environment* const g_env =
    ::testing::AddGlobalTestEnvironment(new GdiplusEnvironment);
}  // namespace
