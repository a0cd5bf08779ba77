#include "support/host_allocator.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace kovra::test::host_allocator {
namespace {

unsigned char* headerOf(const void* block) {
  return static_cast<unsigned char*>(const_cast<void*>(block)) - kHeaderBytes;
}

[[noreturn]] void crash(const char* what, const void* block) {
  std::fprintf(stderr, "host allocator: %s (block %p)\n", what, block);
  std::fflush(stderr);
  std::abort();
}

// The pointer a later host release appends after totallen.
void* appendedPointer(const IDProperty& property) {
  void* pointer;
  std::memcpy(&pointer, reinterpret_cast<const unsigned char*>(&property) + sizeof(IDProperty), sizeof pointer);
  return pointer;
}

// Bytes per element of an array of `type` as the host sizes them; 0 when unknown.
size_t elementBytes(char type) {
  static const size_t kBytes[] = {1, 4, 4, 12, 64, 0, 16, 8, 8};
  return type >= 0 && static_cast<size_t>(type) < sizeof kBytes / sizeof kBytes[0] ? kBytes[static_cast<int>(type)] : 0;
}

// The contents of a record (its buffer, its members); the record itself stays.
void freeContents(IDProperty& property) {
  switch (property.type) {
    case IDP_GROUP:
      for (auto* member = static_cast<IDProperty*>(property.data.group.first); member != nullptr;) {
        auto* next = member->next;
        freeProperty(member);
        member = next;
      }
      break;
    case IDP_IDPARRAY: {
      auto* items = static_cast<IDProperty*>(property.data.pointer);
      for (int32_t i = 0; items != nullptr && i < property.len; ++i) freeContents(items[i]);
      release(items, bufferBytes(property));
      break;
    }
    case IDP_STRING:
    case IDP_ARRAY:
      release(property.data.pointer, bufferBytes(property));
      break;
    default:
      break;
  }
}

// Duplicates the contents of `copy` (a byte copy of its original) in place.
void copyContents(IDProperty& copy) {
  switch (copy.type) {
    case IDP_GROUP: {
      const ListBase members = copy.data.group;
      copy.data.group = ListBase{};
      copy.len = 0;
      for (auto* member = static_cast<const IDProperty*>(members.first); member != nullptr; member = member->next) {
        IDProperty* duplicate = copyProperty(member);
        duplicate->prev = static_cast<IDProperty*>(copy.data.group.last);
        if (duplicate->prev != nullptr)
          duplicate->prev->next = duplicate;
        else
          copy.data.group.first = duplicate;
        copy.data.group.last = duplicate;
        ++copy.len;
      }
      break;
    }
    case IDP_IDPARRAY:
      if (copy.data.pointer == nullptr) break;
      copy.data.pointer = duplicate(copy.data.pointer);
      for (int32_t i = 0; i < copy.len; ++i) copyContents(static_cast<IDProperty*>(copy.data.pointer)[i]);
      break;
    case IDP_STRING:
    case IDP_ARRAY:
      if (copy.data.pointer != nullptr) copy.data.pointer = duplicate(copy.data.pointer);
      break;
    default:
      break;
  }
}

}  // namespace

void* allocate(size_t bytes) {
  const size_t length = (bytes + 3) & ~size_t{3};
  auto* block = static_cast<unsigned char*>(std::calloc(1, kHeaderBytes + length));
  if (block == nullptr) crash("out of memory", nullptr);
  std::memcpy(block, &length, sizeof length);
  return block + kHeaderBytes;
}

size_t lengthOf(const void* block) {
  size_t length;
  std::memcpy(&length, headerOf(block), sizeof length);
  return length;
}

const char* fault(const void* block, size_t holds) {
  const size_t length = lengthOf(block);
  if ((length & 1) != 0) return "the header's low bit is set: not a block of this allocator";
  if (length < holds) return "the header's length is shorter than what the block holds";
  return nullptr;
}

void release(void* block, size_t holds) {
  if (block == nullptr) return;
  if (const char* what = fault(block, holds)) crash(what, block);
  std::free(headerOf(block));
}

void* duplicate(const void* block) {
  if (const char* what = fault(block, 0)) crash(what, block);
  const size_t length = lengthOf(block);
  void* copy = allocate(length);
  std::memcpy(copy, block, length);
  return copy;
}

void* resize(void* block, size_t bytes) {
  if (const char* what = fault(block, 0)) crash(what, block);
  void* moved = allocate(bytes);
  std::memcpy(moved, block, std::min(lengthOf(block), bytes));
  release(block);
  return moved;
}

size_t bufferBytes(const IDProperty& property) {
  if (property.totallen <= 0) return 0;
  const auto count = static_cast<size_t>(property.totallen);
  switch (property.type) {
    case IDP_STRING:
      return count;
    case IDP_ARRAY:
      return count * elementBytes(property.subtype);
    case IDP_IDPARRAY:
      return count * sizeof(IDProperty);
    default:
      return 0;
  }
}

void freeProperty(IDProperty* property) {
  if (property == nullptr) return;
  if (const char* what = fault(property, kRecordBytes)) crash(what, property);
  if (appendedPointer(*property) != nullptr) crash("the record's appended pointer is set", property);
  freeContents(*property);
  release(property, kRecordBytes);
}

IDProperty* copyProperty(const IDProperty* property) {
  if (const char* what = fault(property, kRecordBytes)) crash(what, property);
  auto* copy = static_cast<IDProperty*>(duplicate(property));
  copy->next = copy->prev = nullptr;
  copyContents(*copy);
  return copy;
}

}  // namespace kovra::test::host_allocator
