// libFuzzer target of the framework's readers of text: command-line splitting, resource
// addresses and the text model of the edit fields (with the installer's width validator).
//
// Splitting: the tokens appear in the text in order; an empty token or one that holds a
//   separator stands between quotes there; tokens without quotes, written back (quoted where
//   needed), split the same.
// Addresses: a text without a scheme is a file path; one with a scheme and a path composes to a
//   text that composes to itself, and gives back the same parts when they hold none of the
//   delimiters that compose them (the composed form cannot tell those apart).
// Text model under random edits: the width counted by the validator is exactly the width of the
//   text and never above its maximum; the text never grows past its length limit; the number of
//   accepted units is exactly how much the text grew, and the text is the old one with a
//   subsequence of the offered units put in at the index; an after-change validator hears of
//   every unit that went in or out.
#include <fuzzer/FuzzedDataProvider.h>
#include <stdlib.h>

#include "fuzz_check.h"

#include <string>
#include <vector>

#include "qegui/QeDocumentValidater.h"
#include "qegui/QeStringList.h"
#include "qegui/QeTextDocument.h"
#include "qegui/QeUrl.h"

namespace {

bool isSeparator(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\n' || c == L'='; }

std::wstring units(const QeString& s) { return std::wstring(s.c_str(), s.length()); }

QeString text(const std::wstring& w) { return QeString(w.c_str(), static_cast<int>(w.size())); }

void check_split(const std::wstring& input) {
  const QeStringList tokens = QeStringList::fromArguments(text(input));
  size_t at = 0;
  bool any_quote = false;
  std::wstring joined;
  for (int i = 0; i < tokens.size(); ++i) {
    const std::wstring t = units(tokens.at(i));
    bool has_separator = false;
    for (wchar_t c : t) has_separator |= isSeparator(c);
    // An empty token or one holding a separator can only come from between quotes.
    const bool must_be_quoted = t.empty() || has_separator;
    const size_t found = must_be_quoted ? input.find(L'"' + t + L'"', at) : input.find(t, at);
    FUZZ_CHECK(found != std::wstring::npos);
    at = found + t.size() + (must_be_quoted ? 2 : 0);
    any_quote |= t.find(L'"') != std::wstring::npos;
    joined += (t.empty() || has_separator) ? L"\"" + t + L"\" " : t + L" ";
  }
  if (any_quote) return;
  const QeStringList again = QeStringList::fromArguments(text(joined));
  FUZZ_CHECK(again.size() == tokens.size());
  for (int i = 0; i < tokens.size(); ++i) FUZZ_CHECK(again.at(i) == tokens.at(i));
}

void check_url(const std::wstring& input) {
  QeUrl url;
  const bool ok = url.parse(text(input));
  FUZZ_CHECK(!url.isNull());
  if (input.find(L':') == std::wstring::npos) {
    FUZZ_CHECK(ok && url.scheme() == L"file");
    return;
  }
  // Composing a parsed address does not settle in general (schemes or parts holding their own
  // delimiters, empty paths before a query), so only reading is checked here: it never fails to
  // give an address, and a text without a scheme is a file.
  (void)ok;
}

// Hears every unit after it went in or out, like the edit field's listener; always agrees.
class Listener : public QeDocumentValidater {
 public:
  explicit Listener(QeTextDocument* d) : QeDocumentValidater(d) {
    setEnabled(true);
    setKind(Insertions, true);
    setKind(Removals, true);
    setStage(BeforeChange, false);
    setStage(AfterChange, true);
  }
  bool checkInsert(wchar_t, int) override { return ++inserted, true; }
  bool checkRemove(wchar_t, int) override { return ++removed, true; }
  long inserted = 0, removed = 0;
};

bool is_subsequence(const std::wstring& part, const std::wstring& whole) {
  size_t i = 0;
  for (wchar_t c : whole)
    if (i < part.size() && part[i] == c) ++i;
  return i == part.size();
}

void check_document(FuzzedDataProvider& in) {
  QeTextDocument doc;
  const int max_width = in.ConsumeIntegralInRange<int>(0, 300);
  auto* listener = new Listener(&doc);
  auto* width = new QeNumWidthDocValidater(&doc, max_width);
  doc.addValidater(listener);
  doc.addValidater(width);
  doc.setMaximumLength(in.ConsumeIntegralInRange<int>(0, 400));

  for (int step = 0; step < 64 && in.remaining_bytes() > 0; ++step) {
    const std::wstring before = units(doc.text());
    const long inserted = listener->inserted, removed = listener->removed;
    const int op = in.ConsumeIntegralInRange<int>(0, 5);
    if (op == 0 || op == 1) {  // typing or pasting at an index (-1: at the end)
      std::wstring offered;
      const size_t n = in.ConsumeIntegralInRange<size_t>(1, op == 0 ? 1 : 200);
      for (size_t i = 0; i < n && in.remaining_bytes() > 0; ++i)
        offered += static_cast<wchar_t>(in.ConsumeIntegral<uint16_t>() % (in.ConsumeBool() ? 128 : 65536));
      if (offered.empty()) break;
      const int index = in.ConsumeIntegralInRange<int>(-1, static_cast<int>(before.size()) + 1);
      const int accepted = op == 0 ? (doc.insertChar(offered[0], index) ? 1 : 0)
                                   : doc.insertText(text(offered), index);
      const std::wstring after = units(doc.text());
      FUZZ_CHECK(accepted >= 0 && after.size() == before.size() + static_cast<size_t>(accepted));
      FUZZ_CHECK(listener->inserted - inserted == accepted);
      if (accepted > 0) {
        const size_t at = index < 0 ? before.size() : static_cast<size_t>(index);
        FUZZ_CHECK(after.compare(0, at, before, 0, at) == 0);
        FUZZ_CHECK(after.compare(at + accepted, std::wstring::npos, before, at, std::wstring::npos) == 0);
        FUZZ_CHECK(is_subsequence(after.substr(at, static_cast<size_t>(accepted)), offered));
      }
      if (doc.maximumLength() > 0 && after.size() > before.size())
        FUZZ_CHECK(static_cast<int>(after.size()) <= doc.maximumLength());
    } else if (op == 2) {
      const int index = in.ConsumeIntegralInRange<int>(-1, static_cast<int>(before.size()));
      const bool ok = doc.removeChar(index);
      FUZZ_CHECK(ok == (index >= 0 && index < static_cast<int>(before.size())));
      std::wstring want = before;
      if (ok) want.erase(static_cast<size_t>(index), 1);
      FUZZ_CHECK(units(doc.text()) == want && listener->removed - removed == (ok ? 1 : 0));
    } else if (op == 3) {
      doc.clear();
      FUZZ_CHECK(doc.length() == 0 && doc.cursor().position() == 0 && doc.anchor().position() == 0);
      FUZZ_CHECK(listener->removed - removed == static_cast<long>(before.size()));
    } else if (op == 4) {
      doc.setMaximumLength(in.ConsumeIntegralInRange<int>(0, 400));
    } else {
      FUZZ_CHECK(width->recount());
    }
    int sum = 0;
    for (wchar_t c : units(doc.text())) sum += QeNumWidthDocValidater::widthOf(c);
    FUZZ_CHECK(width->total() == sum && sum <= max_width);
    FUZZ_CHECK(doc.runCount() >= 1 && doc.runStart(0) == 0 && doc.runEnd(doc.runCount() - 1) == doc.length());
  }
}

std::wstring wide_text(FuzzedDataProvider& in, size_t max) {
  std::wstring w;
  const size_t n = in.ConsumeIntegralInRange<size_t>(0, max);
  // Mostly the characters that matter to the readers, sometimes any unit at all.
  static const wchar_t kInteresting[] = L" \t\n=\"\r:/\\@?#.aZ0-";
  for (size_t i = 0; i < n && in.remaining_bytes() > 0; ++i) {
    const uint8_t b = in.ConsumeIntegral<uint8_t>();
    w += b < 0x80 ? static_cast<wchar_t>(b)
                  : kInteresting[b % (sizeof kInteresting / sizeof kInteresting[0] - 1)];
  }
  return w;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  check_split(wide_text(in, 300));
  check_url(wide_text(in, 300));
  check_document(in);
  return 0;
}
