#include "kernel/CLIB_prop.h"

#include <cstdint>
#include <cstring>

#include "host/lists.h"
#include "kernel/host_heap.h"
#include "text/console.h"

namespace kovra::kernel {
namespace {

// The path the assertion lines name; fixed, so the lines do not depend on the build tree.
constexpr const char* kSourcePath = "src/kernel/CLIB_prop.cpp";

// The kernel's assertions report and carry on: the host must not go down over a property.
void assertionFailed(int line, const char* function, const char* expression) {
  text::console::printError("BLI_assert failed: %s:%d, %s(), at '%s'\n", kSourcePath, line, function, expression);
}

bool isContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Bytes per element of an array of `type`; 0 for the element types an array may not hold.
size_t arrayElementSize(char type) {
  switch (type) {
    case IDP_INT:
    case IDP_FLOAT:
      return 4;
    case IDP_GROUP:
      return 16;
    case IDP_DOUBLE:
      return 8;
    default:
      return 0;
  }
}

constexpr size_t kStringBufferBytes = 64;

}  // namespace

void* newHostBlock(size_t bytes) {
  // The payload rounded up to a multiple of 4; larger than any property block can be.
  if (bytes > SIZE_MAX / 2) return nullptr;
  const size_t length = (bytes + 3) & ~size_t{3};
  auto* block = static_cast<unsigned char*>(host_heap::allocateZeroed(kBlockHeaderBytes + length));
  if (block == nullptr) return nullptr;
  static_assert(sizeof length == kBlockHeaderBytes);
  std::memcpy(block, &length, sizeof length);
  return block + kBlockHeaderBytes;
}

void releaseHostBlock(void* block) {
  if (block == nullptr) return;
  host_heap::release(static_cast<unsigned char*>(block) - kBlockHeaderBytes);
}

size_t storedNameLength(const char* name) {
  // Scanning one byte past the limit tells a 63-byte name, which fits, from a longer one.
  size_t length = strnlen(name, kMaxNameBytes + 1);
  if (length <= kMaxNameBytes) return length;
  // name[length] is the first byte to be dropped. If a two-byte character sits at bytes 62 and 63,
  // name[63] is a continuation byte, so the length falls to 62 and the character is left out
  // whole.
  length = kMaxNameBytes;
  while (length > 0 && isContinuationByte(name[length])) --length;
  return length;
}

IDProperty* IDP_New(char type, const IDPropertyTemplate& value, const char* name) {
  size_t arrayBytes = 0;
  if (type == IDP_ARRAY) {
    const size_t elementSize = arrayElementSize(value.array.type);
    if (elementSize == 0 || value.array.len < 0) return nullptr;
    arrayBytes = elementSize * static_cast<size_t>(value.array.len);
  }
  auto* property = static_cast<IDProperty*>(newHostBlock(kRecordBytes));
  if (property == nullptr) return nullptr;
  property->type = type;
  if (name != nullptr) std::memcpy(property->name, name, storedNameLength(name));

  switch (type) {
    case IDP_STRING:
      property->data.pointer = newHostBlock(kStringBufferBytes);
      property->len = 1;
      property->totallen = static_cast<int32_t>(kStringBufferBytes);
      property->subtype = 0;
      break;
    case IDP_INT:
      property->data.val = value.i;
      break;
    case IDP_FLOAT:
      std::memcpy(&property->data.val, &value.f, sizeof value.f);
      break;
    case IDP_ARRAY:
      property->subtype = value.array.type;
      property->len = property->totallen = value.array.len;
      if (arrayBytes != 0) property->data.pointer = newHostBlock(arrayBytes);
      break;
    case IDP_DOUBLE:
      static_assert(sizeof value.d == sizeof property->data.val + sizeof property->data.val2);
      std::memcpy(&property->data.val, &value.d, sizeof value.d);
      break;
    default:
      break;
  }
  const bool bufferMissing = (type == IDP_STRING || arrayBytes != 0) && property->data.pointer == nullptr;
  if (bufferMissing) {
    releaseHostBlock(property);
    return nullptr;
  }
  return property;
}

bool hasName(const IDProperty& property, const char* name) {
  const size_t width = sizeof property.name;
  // strncmp alone would accept an unterminated field whose 64 bytes open a longer name; memchr
  // rules that out.
  return std::strncmp(property.name, name, width) == 0 && std::memchr(property.name, '\0', width) != nullptr;
}

IDProperty* findMember(const IDProperty* group, const char* name) {
  for (IDProperty* member : host::linksOf<IDProperty>(&group->data.group))
    if (hasName(*member, name)) return member;
  return nullptr;
}

IDProperty* IDP_GetPropertyFromGroup(const IDProperty* group, const char* name) {
  if (group->type != IDP_GROUP) assertionFailed(777, "IDP_GetPropertyFromGroup", "prop->type == IDP_GROUP");
  return findMember(group, name);
}

bool IDP_AddToGroup(IDProperty* group, IDProperty* property) {
  if (group->type != IDP_GROUP) assertionFailed(720, "IDP_AddToGroup", "group->type == IDP_GROUP");
  if (IDP_GetPropertyFromGroup(group, property->name) != nullptr) return false;
  if (group->len < INT32_MAX) ++group->len;
  ListBase& members = group->data.group;
  // A `last` that is missing or not the end of the list would cut members off: append
  // after the element the walk ends at instead.
  auto* last = static_cast<IDProperty*>(members.last);
  if (members.first != nullptr && (last == nullptr || last->next != nullptr))
    for (IDProperty* member : host::linksOf<IDProperty>(&members)) members.last = member;
  host::appendToList(&members, property);
  return true;
}

void IDP_FreeProperty(IDProperty* property) {
  if (property == nullptr) return;
  switch (property->type) {
    case IDP_GROUP:
      // Only groups the library made are released here; each member is unlinked before it
      // is freed, so the walk never reads a freed record.
      while (auto* member = static_cast<IDProperty*>(property->data.group.first)) {
        property->data.group.first = member->next;
        IDP_FreeProperty(member);
      }
      break;
    case IDP_STRING:
    case IDP_ARRAY:
      releaseHostBlock(property->data.pointer);
      break;
    default:
      break;
  }
  releaseHostBlock(property);
}

}  // namespace kovra::kernel
