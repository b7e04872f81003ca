// The skin package res.dll: it loads as a resource module, its UI definitions, translator and
// the five layouts answer every name the client's windows use.
#include "test_support.h"

using namespace SOUI;

namespace {

// The client's named control identifiers.
const SNamedID kNamedIds[] = {
    {L"EndBtn", 65549},           {L"_name_start", 65535},      {L"btnOk", 65556},
    {L"btnStartPushStream", 65544}, {L"btnUpdate", 65559},      {L"btn_close", 65537},
    {L"btn_min", 65536},          {L"ctrlAudioTips", 65541},    {L"ctrlBtnLogin", 65551},
    {L"ctrlBtnNewVersion", 65538}, {L"ctrlBtnOut", 65554},      {L"ctrlBtnRelogin", 65555},
    {L"ctrlButtonBk", 65542},     {L"ctrlButtonTips", 65546},   {L"ctrlButtonTipsbk", 65545},
    {L"ctrlCheckClose", 65558},   {L"ctrlComomDevice", 65539},  {L"ctrlEditId", 10012},
    {L"ctrlEditPassword", 10012}, {L"ctrlEndPush", 65547},      {L"ctrlGifUpdate", 65564},
    {L"ctrlSliderAudio", 65540},  {L"ctrlSwitchUser", 65557},   {L"ctrlTextErrorTips", 65548},
    {L"ctrlTextFindNew", 65560},  {L"ctrlTextLogo", 65562},     {L"ctrlTextNew", 65561},
    {L"ctrlTextOld", 65563},      {L"ctrlTextRed", 65553},      {L"ctrlTextUpdate", 65565},
    {L"ctrlTextVersion", 65550},  {L"gifPushStream", 65543},    {L"textLoginTips", 65552},
};

// SetUp loads res.dll from beside the test program and wires the image decoder into the render
// factory. It then creates the application, registers the 33 named identifiers and adds a resource
// provider over the module. A second provider over the same module feeds InitUiDef.
class SkinPackageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::wstring path = souitest::ProgramDir() + L"res.dll";
    module_ = LoadLibraryW(path.c_str());
    ASSERT_NE(module_, nullptr) << "res.dll beside the test program";
    ASSERT_TRUE(CreateImgDecoderFactory(&decoder_, L"imgdecoder-gdip"));
    ASSERT_TRUE(CreateRenderFactory(&render_));
    render_->SetImgDecoderFactory(decoder_);
    app_ = std::make_unique<SApplication>(render_, GetModuleHandleW(nullptr), L"JZHOST");
    // The count passed here must match kNamedIds, which has 33 entries. ctrlEditId and
    // ctrlEditPassword share 10012.
    ASSERT_TRUE(app_->InitXmlNamedID(kNamedIds, 33, true));
    ASSERT_TRUE(CreateResProvider(RES_PE, &res_));
    ASSERT_TRUE(res_->Init(reinterpret_cast<WPARAM>(module_)));
    app_->AddResProvider(res_);
    app_->RegisterExtensions();
    SAutoRefPtr<IResProvider> defs;
    ASSERT_TRUE(CreateResProvider(RES_PE, &defs));
    ASSERT_TRUE(defs->Init(reinterpret_cast<WPARAM>(module_)));
    ASSERT_TRUE(app_->InitUiDef(defs, L"uidef:xml_init")) << "every skin decodes";
  }
  // The application goes first, then the providers and factories, and the library is freed last,
  // after nothing still refers to its resources.
  void TearDown() override {
    app_.reset();
    res_.reset();
    render_.reset();
    decoder_.reset();
    if (module_) FreeLibrary(module_);
  }
  HMODULE module_ = nullptr;
  SAutoRefPtr<IImgDecoderFactory> decoder_;
  SAutoRefPtr<IRenderFactory> render_;
  SAutoRefPtr<IResProvider> res_;
  std::unique_ptr<SApplication> app_;
};

// Every named skin needs a non-zero size. The start button has four states, and both animations
// have more than one frame.
TEST_F(SkinPackageTest, NamedSkinsTheWindowsSetExistAndDecode) {
  const wchar_t* skins[] = {L"image_edit_in_png",     L"image_edit_out_png",
                            L"image_startStreamBtn_png", L"image_jingyin_btn_png",
                            L"image_jieshu_btn_2_png", L"image_tuiliu_bg1_png",
                            L"image_tuiliu_bg2_png",  L"image_tuiliu_bg3_png",
                            L"image_tips_bg1_png"};
  for (const wchar_t* name : skins) {
    ISkinObj* skin = app_->GetUiDef().GetSkin(name);
    ASSERT_NE(skin, nullptr) << name;
    EXPECT_GT(skin->GetSkinSize().cx, 0) << name;
    EXPECT_GT(skin->GetSkinSize().cy, 0) << name;
  }
  EXPECT_EQ(app_->GetUiDef().GetSkin(L"image_startStreamBtn_png")->GetStates(), 4);
  for (const wchar_t* gif : {L"gif_push", L"gif_loading"})
    EXPECT_GT(app_->GetUiDef().GetSkin(gif)->GetFrameCount(), 1) << gif;
}

TEST_F(SkinPackageTest, TranslatorLanguageLoadsFromTheLanguageElement) {
  pugi::xml_document doc;
  // Loads the document lang_cn of type translator and builds the translator from its language
  // element.
  ASSERT_TRUE(app_->LoadXmlDocment(doc, L"lang_cn", L"translator"));
  SAutoRefPtr<ITranslatorMgr> mgr;
  ASSERT_TRUE(CreateTranslatorMgr(&mgr));
  SAutoRefPtr<ITranslator> lang;
  ASSERT_TRUE(mgr->CreateTranslator(&lang));
  ASSERT_TRUE(lang->Load(doc.child("language")));
  ASSERT_TRUE(mgr->InstallTranslator(lang));
  app_->SetTranslator(mgr);
  // Controls translate their text against the layout name as they are built, so the button text
  // and the window title come out in the installed language.
  SHostWnd login(L"LAYOUT:XML_LoginWnd");
  ASSERT_TRUE(login.Create());
  EXPECT_EQ(login.FindChildByName(L"ctrlBtnLogin")->GetWindowText(), L"登录");
  wchar_t title[64];
  GetWindowTextW(login.m_hWnd, title, 64);
  EXPECT_STREQ(title, L"岚铃助手");
}

TEST_F(SkinPackageTest, EveryLayoutBuildsWithTheControlsItsWindowUses) {
  struct Expect {
    const wchar_t* layout;
    std::vector<std::pair<const wchar_t*, const wchar_t*>> controls;  // name, kind
  } layouts[] = {
      {L"LAYOUT:XML_LoginWnd",
       {{L"ctrlEditId", L"edit"}, {L"ctrlEditPassword", L"edit"}, {L"textLoginTips", L"text"},
        {L"ctrlTextRed", L"text"}, {L"ctrlTextVersion", L"text"}, {L"ctrlBtnLogin", L"button"},
        {L"btn_close", L"button"}, {L"btn_min", L"button"}}},
      {L"LAYOUT:XML_MAINWND",
       {{L"btnStartPushStream", L"button"}, {L"ctrlEndPush", L"button"},
        {L"ctrlButtonBk", L"img"}, {L"gifPushStream", L"gifplayer"},
        {L"ctrlSliderAudio", L"slider"}, {L"ctrlAudioTips", L"text"},
        {L"ctrlComomDevice", L"combobox"}, {L"ctrlButtonTips", L"text"},
        {L"ctrlButtonTipsbk", L"img"}, {L"ctrlTextErrorTips", L"text"},
        {L"ctrlBtnNewVersion", L"button"}, {L"btn_close", L"button"}, {L"btn_min", L"button"}}},
      {L"LAYOUT:XML_ReloginWin", {{L"ctrlBtnOut", L"button"}, {L"ctrlBtnRelogin", L"button"}}},
      {L"LAYOUT:XML_CloseWin",
       {{L"ctrlCheckClose", L"check"}, {L"ctrlSwitchUser", L"check"}, {L"btnOk", L"button"},
        {L"btn_close", L"button"}}},
      {L"LAYOUT:XML_UpdateProgramWnd",
       {{L"ctrlTextNew", L"text"}, {L"ctrlTextOld", L"text"}, {L"ctrlTextLogo", L"text"},
        {L"ctrlTextFindNew", L"text"}, {L"btnUpdate", L"button"},
        {L"ctrlGifUpdate", L"gifplayer"}, {L"ctrlTextUpdate", L"text"},
        {L"btn_close", L"button"}}},
  };
  // For each layout, every listed control must exist with its kind and with the identifier
  // NameToID gives its name. No child may use IDOK or IDCANCEL, and any child with a skin
  // attribute must have a skin.
  for (const Expect& e : layouts) {
    SHostDialog host(e.layout);
    ASSERT_TRUE(host.Create()) << e.layout;
    for (auto& c : e.controls) {
      SWindow* w = host.FindChildByName(c.first);
      ASSERT_NE(w, nullptr) << e.layout << " " << c.first;
      EXPECT_STREQ(w->GetObjectClass(), c.second) << e.layout << " " << c.first;
      EXPECT_EQ(w->GetID(), app_->NameToID(c.first)) << c.first;
    }
    for (auto& w : host.GetChildren()) {
      // Identifiers 1 and 2 would end a dialog on Enter or Esc as if confirmed.
      EXPECT_NE(w->GetID(), IDOK) << e.layout << " " << w->GetName().c_str();
      EXPECT_NE(w->GetID(), IDCANCEL) << e.layout << " " << w->GetName().c_str();
      std::wstring skin = w->GetAttribute(L"skin");
      if (!skin.empty()) {
        EXPECT_NE(w->GetSkin(), nullptr) << e.layout << " skin " << skin.c_str();
      }
    }
  }
}

// The two edit boxes share 10012, so only their names tell them apart. One is a password box and
// the other is not. Both edit frame skins must exist for the swap.
TEST_F(SkinPackageTest, LoginEditBoxesShareTheirIdentifierButAreFoundByName) {
  SHostDialog login(L"LAYOUT:XML_LoginWnd");
  ASSERT_TRUE(login.Create());
  SWindow* id = login.FindChildByName(L"ctrlEditId");
  SWindow* pw = login.FindChildByName(L"ctrlEditPassword");
  ASSERT_TRUE(id && pw);
  EXPECT_NE(id, pw);
  EXPECT_EQ(id->GetID(), 10012);
  EXPECT_EQ(pw->GetID(), 10012);
  EXPECT_TRUE(login.FindChildByName2<SEdit>(L"ctrlEditPassword")->IsPassword());
  EXPECT_FALSE(login.FindChildByName2<SEdit>(L"ctrlEditId")->IsPassword());
  // Entering the password box swaps the frame skin, as the login window does.
  EXPECT_TRUE(pw->SetAttribute(L"skin", L"image_edit_out_png"));
  EXPECT_TRUE(pw->SetAttribute(L"skin", L"image_edit_in_png"));
}

}  // namespace
