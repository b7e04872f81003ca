// GDI+ runs for the whole test program, as the application object would start it; the embedded
// pictures are registered once.
#include <gtest/gtest.h>

#include "qegui/QeGdiplus.h"
#include "qegui/QeResourceLib.h"

extern const int qePaintTestPackCount;
extern const char* const qePaintTestPackNames[];
extern const unsigned int qePaintTestPackSizes[];
extern const unsigned char qePaintTestPackData[];

namespace {
class GdiplusEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    ASSERT_TRUE(qeGdiplusStartup());
    registerEmbeddedPack(qePaintTestPackCount, qePaintTestPackNames, qePaintTestPackData,
                         qePaintTestPackSizes);
  }
  void TearDown() override { qeGdiplusShutdown(); }
};
::testing::Environment* const g_env =
    ::testing::AddGlobalTestEnvironment(new GdiplusEnvironment);
}  // namespace
