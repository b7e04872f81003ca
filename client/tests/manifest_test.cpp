// The manifest: which versions are offered, forced or refused.
#include <gtest/gtest.h>

#include "update/Manifest.h"

struct ManifestCase {
  const char* name;
  const char* body;
  bool hasVersion;
  int mode;
};

class ManifestRead : public ::testing::TestWithParam<ManifestCase> {};

TEST_P(ManifestRead, DecidesTheUpdateMode) {
  // Every case is judged against the running version 1.0.1.3014; updateMode is 0 for no update, 1
  // for an offered one and 2 for a forced one, as the rows show.
  ManifestResult r = readManifest(GetParam().body, "1.0.1.3014");
  EXPECT_EQ(r.hasVersion, GetParam().hasVersion);
  EXPECT_EQ(r.updateMode, GetParam().mode);
}

// Force counts only when its value reads as the number 1, as text, as a number or as "1.0"; "0",
// "" and "yes" leave a newer version merely offered. A version that isn't digits and dots is
// dropped, so hasVersion is false and nothing is offered.
INSTANTIATE_TEST_SUITE_P(
    Table, ManifestRead,
    ::testing::Values(
        ManifestCase{"same", R"({"version":"1.0.1.3014"})", true, 0},
        ManifestCase{"newer", R"({"version":"1.0.2.0"})", true, 1},
        ManifestCase{"forceText1", R"({"version":"1.0.2.0","force":"1"})", true, 2},
        ManifestCase{"forceNumber1", R"({"version":"1.0.2.0","force":1})", true, 2},
        ManifestCase{"force1dot0", R"({"version":"1.0.2.0","force":"1.0"})", true, 2},
        ManifestCase{"force0", R"({"version":"1.0.2.0","force":"0"})", true, 1},
        ManifestCase{"forceEmpty", R"({"version":"1.0.2.0","force":""})", true, 1},
        ManifestCase{"forceText", R"({"version":"1.0.2.0","force":"yes"})", true, 1},
        ManifestCase{"olderByNumber", R"({"version":"1.0.1.999"})", true, 0},
        ManifestCase{"newerByNumber", R"({"version":"1.0.10"})", true, 1},
        ManifestCase{"pathInVersion", R"({"version":"1.0/../../x"})", false, 0},
        ManifestCase{"noVersion", R"({"force":"1"})", false, 0},
        ManifestCase{"emptyVersion", R"({"version":""})", false, 0},
        ManifestCase{"notJson", "<html>", false, 0}),
    [](const ::testing::TestParamInfo<ManifestCase>& info) { return info.param.name; });
