// The translator maps layout texts by layout (context), with context-free entries as fallback.
#include "test_support.h"

using namespace SOUI;
using souitest::AppFixture;
using souitest::TestDlg;

namespace {

using TranslatorTest = AppFixture;

// Builds a manager with one translator loaded from the "language" element of the program's
// "test_lang" translator resource; each step uses EXPECT, so a failure is reported but the manager
// is still returned.
SAutoRefPtr<ITranslatorMgr> LoadTestLanguage(SApplication* app) {
  SAutoRefPtr<ITranslatorMgr> mgr;
  EXPECT_TRUE(CreateTranslatorMgr(&mgr));
  pugi::xml_document doc;
  EXPECT_TRUE(app->LoadXmlDocment(doc, L"test_lang", L"translator"));
  SAutoRefPtr<ITranslator> lang;
  EXPECT_TRUE(mgr->CreateTranslator(&lang));
  EXPECT_TRUE(lang->Load(doc.child("language")));
  EXPECT_TRUE(mgr->InstallTranslator(lang));
  return mgr;
}

TEST_F(TranslatorTest, MapsTextsByContextThenWithoutContext) {
  SAutoRefPtr<ITranslatorMgr> mgr = LoadTestLanguage(app_.get());
  // The cases cover one text with different entries in two contexts, a context with no entry
  // returning the source, a context-free entry used from a context, and unknown text with an empty
  // context.
  struct Case {
    const wchar_t* src;
    const wchar_t* ctx;
    const wchar_t* expected;
  } cases[] = {
      {L"Hello", L"TEST_DIALOG", L"你好"},
      {L"Hello", L"OTHER_LAYOUT", L"哈喽"},
      {L"Hello", L"THIRD_LAYOUT", L"Hello"},  // no entry in that context nor without one
      {L"Go", L"TEST_DIALOG", L"出发"},        // context-free entry
      {L"A", L"TEST_DIALOG", L"A"},
      {L"Unknown", L"", L"Unknown"},
  };
  for (const Case& c : cases) EXPECT_EQ(mgr->tr(c.src, c.ctx), c.expected) << c.src;
  // Once the translator named "test" is uninstalled, lookups give back the source text.
  EXPECT_TRUE(mgr->UninstallTranslator(L"test"));
  EXPECT_EQ(mgr->tr(L"Hello", L"TEST_DIALOG"), L"Hello");
}

TEST_F(TranslatorTest, LayoutTextsGoThroughTheInstalledTranslator) {
  SAutoRefPtr<ITranslatorMgr> mgr = LoadTestLanguage(app_.get());
  // With the manager set on the application, texts written in the layout are translated when the
  // dialog is created, with the layout's name as context.
  app_->SetTranslator(mgr);
  TestDlg dlg;
  ASSERT_TRUE(dlg.Create());
  EXPECT_EQ(dlg.FindChildByName(L"textEcho")->GetWindowText(), L"你好");
  EXPECT_EQ(dlg.FindChildByName(L"btnGo")->GetWindowText(), L"出发");
  EXPECT_EQ(dlg.FindChildByName(L"checkA")->GetWindowText(), L"A");
  // Text set from code is shown as given.
  dlg.FindChildByName(L"textEcho")->SetWindowText(L"Hello");
  EXPECT_EQ(dlg.FindChildByName(L"textEcho")->GetWindowText(), L"Hello");
}

TEST_F(TranslatorTest, MissingTranslatorDocumentLeavesLayoutTextsAsWritten) {
  pugi::xml_document doc;
  // No translator resource by that name exists, so nothing is installed and the layout keeps its
  // written text.
  EXPECT_FALSE(app_->LoadXmlDocment(doc, L"lang_missing", L"translator"));
  TestDlg dlg;
  ASSERT_TRUE(dlg.Create());
  EXPECT_EQ(dlg.FindChildByName(L"textEcho")->GetWindowText(), L"Hello");
}

TEST_F(TranslatorTest, ALanguageDocumentWithoutLanguageElementIsRefused) {
  SAutoRefPtr<ITranslatorMgr> mgr;
  ASSERT_TRUE(CreateTranslatorMgr(&mgr));
  SAutoRefPtr<ITranslator> lang;
  ASSERT_TRUE(mgr->CreateTranslator(&lang));
  pugi::xml_document doc;
  doc.load_string("<words><context/></words>");
  // Load needs a "language" element; both the empty node of a missing child and a differently
  // named root are refused.
  EXPECT_FALSE(lang->Load(doc.child("language")));
  EXPECT_FALSE(lang->Load(doc.child("words")));
}

}  // namespace
