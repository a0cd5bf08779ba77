// Property lookup and find-or-create on arbitrary groups and names: every pass ends, the
// lists stay well formed, a name once created is found again. Then the same on a corrupted
// tree (looping lists, unterminated names, members of every type): every pass still ends.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "kovra/properties.h"
#include "properties/properties.h"
#include "support/host_fixture.h"

#include "fuzz_reader.h"
#include "property_records.h"

using namespace kovra;
using kovra::test::HostFixture;

namespace {

// Reads a name of up to 80 arbitrary bytes, wide units formed byte by byte.
std::wstring takeName(const uint8_t*& data, size_t& size) {
  size_t length = size > 0 ? data[0] % 81 : 0;
  if (size > 0) ++data, --size;
  if (length > size) length = size;
  std::wstring name;
  for (size_t i = 0; i < length; ++i) name.push_back(static_cast<wchar_t>(data[i] < 0x80 ? data[i] : 0x4E00 + data[i]));
  data += length;
  size -= length;
  return name;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const uint8_t* const start = data;
  const size_t total = size;
  properties::setDebugLogPath("/dev/null");
  bNode node{};
  std::strcpy(node.name, "Node");
  IDProperty* group = nullptr;
  while (size > 0) {
    const std::wstring name = takeName(data, size);
    const int32_t type = size > 0 ? (data[0] % 10) : 1;
    if (size > 0) ++data, --size;
    IDProperty* created = nullptr;
    properties::findOrCreateProperty(&node, &group, name.c_str(), &created, true, type);
    IDProperty* again = nullptr;
    properties::findOrCreateProperty(&node, &group, name.c_str(), &again, true, type);
    if (created != nullptr && again != created) __builtin_trap();
  }
  if (group != nullptr) {
    int count = 0;
    for (auto* m = static_cast<IDProperty*>(group->data.group.first); m; m = m->next) ++count;
    if (count != group->len) __builtin_trap();
    idpΔΔ找所有字(group);
    ΔΔidp打字(group);
    idpΔΔ找字wcDB(group, L"missing");
  }
  HostFixture::freeProperty(group);

  // The input again, as a corrupted tree.
  fuzz::Reader in{start, total};
  fuzz::PropertyRecords records(in);
  IDProperty* corrupted = records.group(3);
  for (const char* name : fuzz::PropertyRecords::kNames) {
    idpΔΔ找字(corrupted, name);
    std::wstring wide(name, name + std::strlen(name));
    IDProperty* found = nullptr;
    properties::findOrCreateProperty(&node, &corrupted, wide.c_str(), &found, in.byte() % 2 == 0, IDP_INT);
  }
  idpΔΔ找所有字(corrupted);
  ΔΔidp打字(corrupted);
  idpΔΔ找字wcDB(corrupted, L"missing");
  return 0;
}
