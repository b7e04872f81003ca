// Reads lines "<message type> <hex bytes>" from standard input, parses each with the generated
// classes and writes "<message type> <hex bytes>" of the message serialised again, or
// "<message type> ERROR <reason>" when the type is unknown, the bytes do not parse or a field
// was not recognised. Used by the cross-language check of the wire schema.
#include <cstdio>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>

#include "wire_test_util.h"

using google::protobuf::FieldDescriptor;
using google::protobuf::Message;

namespace {

// True when the message and every message inside it hold no field that the schema lacks.
bool allFieldsKnown(const Message& m) {
  const auto* r = m.GetReflection();
  if (!r->GetUnknownFields(m).empty()) return false;
  std::vector<const FieldDescriptor*> fields;
  r->ListFields(m, &fields);
  for (const FieldDescriptor* f : fields) {
    if (f->cpp_type() != FieldDescriptor::CPPTYPE_MESSAGE) continue;
    if (f->is_repeated()) {
      for (int i = 0; i < r->FieldSize(m, f); ++i)
        if (!allFieldsKnown(r->GetRepeatedMessage(m, f, i))) return false;
    } else if (!allFieldsKnown(r->GetMessage(m, f))) {
      return false;
    }
  }
  return true;
}

std::string echo(const std::string& type, const std::string& bytes) {
  const auto* d = google::protobuf::DescriptorPool::generated_pool()->FindMessageTypeByName(type);
  if (d == nullptr) return "ERROR unknown-type";
  const Message* proto = google::protobuf::MessageFactory::generated_factory()->GetPrototype(d);
  std::unique_ptr<Message> m(proto->New());
  if (!m->ParseFromString(bytes)) return "ERROR parse";
  if (!allFieldsKnown(*m)) return "ERROR unknown-field";
  std::string out;
  if (!m->SerializeToString(&out)) return "ERROR serialise";
  std::string text;
  static const char digits[] = "0123456789ABCDEF";
  for (unsigned char c : out) {
    text.push_back(digits[c >> 4]);
    text.push_back(digits[c & 15]);
  }
  return text.empty() ? "-" : text;
}

}  // namespace

int main() {
  std::string line;
  while (std::getline(std::cin, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    std::istringstream in(line);
    std::string type, hexText;
    in >> type >> hexText;
    if (hexText == "-") hexText.clear();
    std::cout << type << ' ' << echo(type, wiretest::unhex(hexText)) << '\n';
  }
  std::cout.flush();
  return 0;
}
