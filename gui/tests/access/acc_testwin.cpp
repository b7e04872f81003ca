// A framework window for driving through accessibility from another process: a frame window
// whose root widget is named "AccTestWindow", with a background item "AccTestBackground", a push
// button "goBtn" (text "Go") that sets the progress bar "progress" from 0.45 to 1, a button
// without a name of its own (text "Plain"), a disabled button "offBtn", a check box "agreeBox"
// (text "I agree"), a hidden label "hiddenLabel" and an edit "pathEdit" (at most 12 width
// units, "C:\Apps") and a push button "exitBtn" (text "Exit") that ends the program at once
// from its click handler with exit code 7. The window closes itself after two minutes (or the
// milliseconds given as the argument); the exit code is 0.
#include <windows.h>

#include <cstdlib>

#include "qegui/QeApplication.h"
#include "qegui/QeCheckBox.h"
#include "qegui/QeEvent.h"
#include "qegui/QeEventSignalDispatch.h"
#include "qegui/QeFrameWindow.h"
#include "qegui/QeLabel.h"
#include "qegui/QeProgressBar.h"
#include "qegui/QePushButton.h"
#include "qegui/QeReceiverAnchor.h"
#include "qegui/QeSimpleEdit.h"
#include "qegui/QeTimer.h"

namespace {

struct TestWindow : QeReceiverAnchor {
  QeFrameWindow* window = nullptr;
  QeProgressBar* progress = nullptr;
  QeTimer lifetime;
  void goClicked(QeGraphicsItem*, QeEvent*) {
    progress->value = 1;
    progress->updateBar();
  }
  // Ends the program inside the click, before a caller in another process gets its answer.
  void exitClicked(QeGraphicsItem*, QeEvent*) { ExitProcess(7); }
  void expired() {
    lifetime.stop();
    window->close();
  }
};

QePushButton* button(QeGraphicsItem* parent, const wchar_t* name, const wchar_t* text, int x,
                     int y) {
  QePushButton* b = new QePushButton(parent);
  if (name) b->setAccessibleName(QeString(name));
  b->setText(QeString(text));
  b->setPos(QePointF(x, y));
  return b;
}

}  // namespace

int main(int argc, char** argv) {
  QeApplication app;
  TestWindow t;
  QeFrameWindow* w = new QeFrameWindow();
  t.window = w;
  w->setWindowTitle(QeString(L"Accessible test window"));
  w->setAccessibleName(QeString(L"AccTestWindow"));
  w->setCenterOnShow(false);
  w->setGeometry(100, 100, 400, 300);

  // A background filling the window carries a name too, as the setup windows' backgrounds do.
  QeGraphicsItem* background = new QeGraphicsItem(w);
  background->setAccessibleName(QeString(L"AccTestBackground"));
  background->setGeometry(0, 0, 390, 290);
  background->setZValue(-1);
  QePushButton* go = button(w, L"goBtn", L"Go", 20, 20);
  go->signalDispatch()->connect(QeMouseClickedEvent::staticMetaClass(), &t, &TestWindow::goClicked);
  button(w, nullptr, L"Plain", 20, 60);
  button(w, L"offBtn", L"Off", 20, 100)->setEnabled(false);
  QeCheckBox* box = new QeCheckBox(w);
  box->setAccessibleName(QeString(L"agreeBox"));
  box->setText(QeString(L"I agree"));
  box->setPos(QePointF(200, 20));
  t.progress = new QeProgressBar(w);
  t.progress->setAccessibleName(QeString(L"progress"));
  t.progress->setGeometry(20, 200, 300, 12);
  t.progress->value = 0.45;
  t.progress->updateBar();
  QeLineEdit* edit = new QeLineEdit(w);
  edit->setAccessibleName(QeString(L"pathEdit"));
  edit->addValidater(new QeNumWidthDocValidater(edit->document(), 12));
  edit->setText(QeString(L"C:\\Apps"));
  edit->setPos(QePointF(20, 240));
  QeLabel* hidden = new QeLabel(w);
  hidden->setAccessibleName(QeString(L"hiddenLabel"));
  hidden->setText(QeString(L"hidden"));
  hidden->setVisible(false);
  QePushButton* exitButton = button(w, L"exitBtn", L"Exit", 200, 100);
  exitButton->signalDispatch()->connect(QeMouseClickedEvent::staticMetaClass(), &t,
                                  &TestWindow::exitClicked);

  w->show(SW_SHOWNOACTIVATE);
  t.lifetime.expired.connect(&t, &TestWindow::expired);
  t.lifetime.start(argc > 1 ? std::atoi(argv[1]) : 120000);
  const int code = app.exec();
  delete w;
  return code;
}
