/*
 * Tests of alias resolution, the resource library's scheme mappings and the Windows file layer.
 * Aliases live in the QeAssignLib singleton, and resolveAlias rewrites a leading alias: prefix
 * into its target. Tests therefore share state, and assignments made in one test are still there
 * in the next. Embedded resources come from the extern pack arrays, which registerEmbeddedPack
 * takes as count, names, data and sizes. File tests write into the temporary folder under names
 * tagged with the process id, and delete them afterwards.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "qegui/QeAssignLib.h"
#include "qegui/QeFile.h"
#include "qegui/QeResourceLib.h"
#include "qegui/QeUrl.h"

extern const int qeTestPackCount;
extern const char* const qeTestPackNames[];
extern const unsigned int qeTestPackSizes[];
extern const unsigned char qeTestPackData[];

namespace {

// Copies exactly size() bytes, so zero bytes inside the data survive the comparison.
std::string bytes(const QeByteArray& b) { return std::string(b.constData(), b.size()); }

// The process id in the name keeps concurrent test runs from sharing files.
QeString tempPath(const wchar_t* name) {
  wchar_t dir[MAX_PATH];
  GetTempPathW(MAX_PATH, dir);
  std::wstring p = std::wstring(dir) + L"qegui_" + std::to_wstring(GetCurrentProcessId()) + L"_" + name;
  return QeString(p.c_str());
}

void writeFile(const QeString& path, const char* text) {
  QeFile f(path);
  // Truncate makes a shorter write replace the whole file instead of overwriting its start. A
  // failed ASSERT returns only from this helper.
  ASSERT_TRUE(f.open(QeOpenWrite | QeOpenTruncate));
  f.write(QeByteArray(text, static_cast<int>(strlen(text))));
}

}  // namespace

TEST(AssignLib, ResolveAliasTable) {
  QeAssignLib& lib = QeAssignLib::instance();
  lib.assign(QeStringPair(QeString(L"tst"), QeString(L"dll:///tst")));
  lib.assign(QeStringPair(QeString(L"chain"), QeString(L"tst:deep")));
  lib.assign(QeStringPair(QeString(L"colon"), QeString(L"mem:")));
  lib.assign(QeStringPair(QeString(L"empty"), QeString(L"")));
  const struct {
    const wchar_t *in, *out;
  } cases[] = {
      {L"qegui:head.png", L"dll:///theme/gui/head.png"},
      {L"tst:a\\b.png", L"dll:///tst/a/b.png"},
      {L"chain:x.png", L"dll:///tst/deep/x.png"},
      {L"colon:foo", L"mem:foo"},
      {L"empty:whatever", L""},
      {L"C:/a/b.png", L"C:/a/b.png"},
      {L"C:\\a\\dir\\", L"C:/a/dir"},
      {L"unknown:rest", L"unknown:rest"},
      {L"dll:///res/", L"dll:///res"},
  };
  for (const auto& c : cases) EXPECT_EQ(QeString(c.out), resolveAlias(QeString(c.in))) << c.in;
}

TEST(AssignLib, AssigningAnExistingAliasReplacesItsTarget) {
  QeAssignLib& lib = QeAssignLib::instance();
  lib.assign(QeStringPair(QeString(L"setup"), QeString(L"dll:///one")));
  // The second assign replaces the target instead of adding another entry.
  lib.assign(QeStringPair(QeString(L"setup"), QeString(L"dll:///res")));
  EXPECT_EQ(QeString(L"dll:///res/bg.png"), resolveAlias(QeString(L"setup:bg.png")));
}

TEST(AssignLib, AliasesThatPointAtEachOtherStopAfterABoundedNumberOfSteps) {
  QeAssignLib& lib = QeAssignLib::instance();
  lib.assign(QeStringPair(QeString(L"ping"), QeString(L"pong:")));
  lib.assign(QeStringPair(QeString(L"pong"), QeString(L"ping:")));
  // ping and pong point at each other, and resolution stops after a bounded number of rewrites.
  // The test therefore checks only the shape of the result, not which alias it ends on.
  const QeString out = resolveAlias(QeString(L"ping:x"));
  EXPECT_TRUE(out.startsWith(QeString(L"p"))) ;
  EXPECT_TRUE(out.endsWith(QeString(L":x")));
}

TEST(AssignLib, BuiltInAliasesFollowTheProgramFolderAndClearForgetsThem) {
  QeAssignLib& lib = QeAssignLib::instance();
  // clear drops the built-in aliases too. Resolving root: afterwards brings home and qegui back,
  // as the contains checks show.
  lib.clear();
  EXPECT_FALSE(lib.contains(QeString(L"qegui")));
  const QeString app = qeApplicationFolderUrl(applicationFilePath());
  ASSERT_TRUE(app.startsWith(QeString(L"file:///")));
  EXPECT_EQ(app + L"/data/a.txt", resolveAlias(QeString(L"root:data/a.txt")));
  EXPECT_EQ(app, resolveAlias(QeString(L"bin:")));
  EXPECT_EQ(qeHomeFolderUrl(applicationFilePath()), resolveAlias(QeString(L"home:")));
  EXPECT_TRUE(lib.contains(QeString(L"home")));
  EXPECT_TRUE(lib.contains(QeString(L"qegui")));
  // Constructing a QeUrl resolves the alias, giving a file URL whose path uses forward slashes.
  const QeUrl u(QeString(L"root:x.txt"));
  EXPECT_EQ(QeString(L"file"), u.scheme());
  EXPECT_EQ(applicationDirPath().replace(QeString(L"\\"), QeString(L"/")) + L"/x.txt", u.path());
}

TEST(AssignLib, FolderUrlsOfProgramPaths) {
  const struct {
    // home drops one trailing build folder such as Release, Releases, Rel, DEBUG or win32, in any
    // case, but not Winter. bin/Release loses only Release. A double slash collapses, and a bare
    // file name is returned for both.
    const wchar_t *program, *app, *home;
  } cases[] = {
      {L"C:\\Apps\\X\\setup.exe", L"file:///C:/Apps/X", L"file:///C:/Apps/X"},
      {L"C:\\proj\\bin\\Release\\setup.exe", L"file:///C:/proj/bin/Release", L"file:///C:/proj/bin"},
      {L"C:/proj/bin/release/setup.exe", L"file:///C:/proj/bin/release", L"file:///C:/proj/bin"},
      {L"C:/proj/Releases/setup.exe", L"file:///C:/proj/Releases", L"file:///C:/proj"},
      {L"C:/proj/Rel/setup.exe", L"file:///C:/proj/Rel", L"file:///C:/proj"},
      {L"C:/proj/DEBUG/a.exe", L"file:///C:/proj/DEBUG", L"file:///C:/proj"},
      {L"C:/proj/win32/a.exe", L"file:///C:/proj/win32", L"file:///C:/proj"},
      {L"C:/proj/Winter/a.exe", L"file:///C:/proj/Winter", L"file:///C:/proj/Winter"},
      {L"C:/proj/tools//a.exe", L"file:///C:/proj/tools", L"file:///C:/proj/tools"},
      {L"a.exe", L"file:///a.exe", L"file:///a.exe"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(QeString(c.app), qeApplicationFolderUrl(QeString(c.program))) << c.program;
    EXPECT_EQ(QeString(c.home), qeHomeFolderUrl(QeString(c.program))) << c.program;
  }
}

TEST(ResourceLib, EmbeddedPackSkipsEmptyEntriesAndKeepsTheOffsetsOfTheOthers) {
  // empty.bin has no bytes and is not registered, yet the entries after it still read their own
  // bytes.
  ASSERT_EQ(4, qeTestPackCount);
  EXPECT_TRUE(registerEmbeddedPack(qeTestPackCount, qeTestPackNames, qeTestPackData,
                                   qeTestPackSizes));
  QeResourceMapping* dll = QeResourceLib::instance().mapping(QeString(L"dll"));
  ASSERT_NE(nullptr, dll);
  EXPECT_EQ("alpha", bytes(loadResourceData(QeUrl("dll:///a.txt"))));
  EXPECT_FALSE(dll->contains(QeUrl("dll:///empty.bin")));
  EXPECT_TRUE(loadResourceData(QeUrl("dll:///empty.bin")).isNull());
  // The explicit length 6 keeps the leading zero byte in the expected string.
  EXPECT_EQ(std::string("\0\1zero", 6), bytes(loadResourceData(QeUrl("dll:///sub/zero.bin"))));
  EXPECT_EQ("bravo!", bytes(loadResourceData(QeUrl("dll:///sub/b.txt"))));
  EXPECT_EQ("bravo!", bytes(dll->value(QeUrl("dll:///sub/b.txt"))));
  // A pack with no entries is accepted as well.
  EXPECT_TRUE(registerEmbeddedPack(0, nullptr, nullptr, nullptr));
}

TEST(ResourceLib, ThemePackIsRegisteredByTheFirstRequest) {
  // The first qegui: request loads the built-in theme. The 8-byte PNG signature shows that real
  // image data came back.
  const QeByteArray icon = loadResourceData(QeUrl("qegui:icon.png"));
  ASSERT_GT(icon.size(), 8);
  EXPECT_EQ(0, memcmp(icon.constData(), "\x89PNG\r\n\x1a\n", 8));
  const char* names[] = {"btn_4word_hover", "checkbox_selected_pressdown", "shadow",
                         "slider_normal"};
  for (const char* n : names) {
    QeString url = QeString(L"qegui:") + QeString(n) + L".png";
    EXPECT_FALSE(loadResourceData(QeUrl(url)).isEmpty()) << n;
  }
  // A missing resource gives a null array, not merely an empty one.
  EXPECT_TRUE(loadResourceData(QeUrl("qegui:missing.png")).isNull());
}

TEST(ResourceLib, SchemesAreRegisteredOnceAndOnlyForMappings) {
  QeResourceLib& lib = QeResourceLib::instance();
  // registerScheme refuses a scheme already registered, a null class and a class that is not a
  // resource mapping.
  EXPECT_FALSE(lib.registerScheme(QeString(L"dll"), QeResourceMappingDLL::staticMetaClass()));
  EXPECT_FALSE(lib.registerScheme(QeString(L"mem"), nullptr));
  EXPECT_FALSE(lib.registerScheme(QeString(L"mem"), QeAssignLib::staticMetaClass()));
  EXPECT_TRUE(lib.registerScheme(QeString(L"mem"), QeResourceMappingDLL::staticMetaClass()));
  // Once mem is registered, its mapping exists and can be filled directly.
  lib.mapping(QeString(L"mem"))->add(QeUrl("mem://box/item"), QeByteArray("x", 1));
  EXPECT_EQ("x", bytes(lib.read(QeUrl("mem://box/item"))));
  EXPECT_TRUE(lib.read(QeUrl("nowhere://box/item")).isNull());
}

TEST(ResourceLib, FileUrlsAreReadFromDiskOnEveryRequest) {
  const QeString path = tempPath(L"res.txt");
  writeFile(path, "first");
  // A bare Windows path parses to the file scheme.
  const QeUrl url(path);
  EXPECT_EQ(QeString(L"file"), url.scheme());
  QeResourceMapping* file = QeResourceLib::instance().mapping(QeString(L"file"));
  EXPECT_TRUE(file->contains(url));
  EXPECT_EQ("first", bytes(loadResourceData(url)));
  writeFile(path, "second");
  EXPECT_EQ("second", bytes(loadResourceData(QeUrl(QeString(L"file:///") + path))));
  DeleteFileW(path.c_str());
  // After deletion, contains reports false and the load is null.
  EXPECT_FALSE(file->contains(url));
  EXPECT_TRUE(loadResourceData(url).isNull());
}

TEST(QeFileTest, OpenModesTruncateAppendAndReadAll) {
  const QeString path = tempPath(L"modes.txt");
  writeFile(path, "abcdef");
  {
    QeFile f(path);
    ASSERT_TRUE(f.open(QeOpenWrite | QeOpenAppend));
    f.write(QeByteArray("gh", 2));
  }
  {
    QeFile f(path);
    ASSERT_TRUE(f.open(QeOpenRead));
    EXPECT_EQ("abcdefgh", bytes(f.readAll()));
  }
  // Truncating shrinks the eight bytes to two.
  writeFile(path, "xy");
  {
    QeFile f(path);
    EXPECT_TRUE(f.exists());
    ASSERT_TRUE(f.open(QeOpenRead));
    EXPECT_EQ(2, f.size());
    EXPECT_EQ("xy", bytes(f.readAll()));
  }
  DeleteFileW(path.c_str());
  QeFile missing(path);
  EXPECT_FALSE(missing.open(QeOpenRead));
  EXPECT_FALSE(missing.isOpen());
  // :/ paths are served by no engine here: exists is false and open fails.
  EXPECT_FALSE(QeFile::exists(QeString(L":/compiled/in.png")));
  QeFile res(QeString(L":/compiled/in.png"));
  EXPECT_FALSE(res.open(QeOpenRead));
}

TEST(QeFileTest, ApplicationPathsNameThisProgram) {
  wchar_t exe[MAX_PATH];
  GetModuleFileNameW(nullptr, exe, MAX_PATH);
  EXPECT_EQ(QeString(exe), applicationFilePath());
  const QeString dir = applicationDirPath();
  EXPECT_TRUE(applicationFilePath().startsWith(dir));
  // The directory is the module path up to a backslash that separates it from the file name.
  EXPECT_EQ(L'\\', applicationFilePath().at(dir.length()));
}

namespace {
// Claims every path: added last, it is asked before the built-in handlers.
class CountingFactory : public QeFileEngineFactory {
 public:
  // mutable so the const create can count its calls.
  mutable int asked = 0;
  QeFileEngine* create(const QeString&) const override {
    ++asked;
    // Returning null declines the path, and the next engine is tried.
    return nullptr;
  }
};
}  // namespace

TEST(QeFileTest, HandlersAddedLaterAreAskedFirst) {
  CountingFactory counting;
  // Registration is by pointer, so counting must stay alive while it is registered. It is removed
  // before the test returns.
  QeFileEngineHandler::instance().add(&counting);
  {
    QeFile f(QeString(L"C:/nowhere/x.txt"));
    EXPECT_EQ(1, counting.asked);  // declined, so the Windows engine serves the path
    EXPECT_FALSE(f.exists());
  }
  QeFileEngineHandler::instance().remove(&counting);
  QeFile g(QeString(L"C:/nowhere/y.txt"));
  // After remove, opening g no longer consults counting, so asked stays 1.
  EXPECT_EQ(1, counting.asked);
}
