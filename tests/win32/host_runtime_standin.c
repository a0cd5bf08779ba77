/* A stand-in for the host's executable on Windows: a C program built against one Microsoft
 * C runtime (ucrtbase.dll, msvcr120.dll or msvcrt.dll, chosen at link time), or against none
 * (KOVRA_HOST_WITHOUT_RUNTIME: a host with a static C runtime, whose blocks are the process
 * heap's), which loads the library's DLL as the host loads the add-on, lets the library
 * create property records in its trees, and then treats every library-made block as the
 * host's allocator does, with its own heap: the block starts 8 bytes before the record with
 * its length L; the heap's size of that start is L + 8; the host duplicates a block by
 * copying L bytes, resizes it by copying into a new block, and frees it by handing the start
 * to its free, after which the heap walk no longer shows it. A long run of creations freed
 * by the host leaves the heap as it was.
 *
 * Prints one line per failed check and exits with 1 when any failed. */
#include <stdarg.h>
#include <stddef.h>
#include <stdint.h>
#include <windows.h>

/* ---- the host's heap -------------------------------------------------------------------------- */
#ifndef KOVRA_HOST_WITHOUT_RUNTIME
#include <malloc.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static void* heapAllocate(size_t bytes) { return calloc(1, bytes); }
static void heapFree(void* start) { free(start); }
static size_t heapSize(void* start) { return _msize(start); }

/* The bytes in use in the runtime's heap; *found := whether `start` is one of its blocks in use. */
static size_t heapWalk(const void* start, int* found) {
  size_t used = 0;
  _HEAPINFO entry;
  memset(&entry, 0, sizeof entry);
  *found = 0;
  while (_heapwalk(&entry) == _HEAPOK)
    if (entry._useflag == _USEDENTRY) {
      used += entry._size;
      if ((const void*)entry._pentry == start) *found = 1;
    }
  return used;
}

#define say printf
static void quit(int status) { exit(status); }
#else
/* No C runtime at all: kernel32 and user32 only, and the program's own entry point. */
static void* heapAllocate(size_t bytes) { return HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, bytes); }
static void heapFree(void* start) { HeapFree(GetProcessHeap(), 0, start); }
static size_t heapSize(void* start) { return HeapSize(GetProcessHeap(), 0, start); }

static size_t heapWalk(const void* start, int* found) {
  size_t used = 0;
  PROCESS_HEAP_ENTRY entry;
  entry.lpData = NULL;
  *found = 0;
  HeapLock(GetProcessHeap());
  while (HeapWalk(GetProcessHeap(), &entry))
    if ((entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) != 0) {
      used += entry.cbData;
      if ((const void*)entry.lpData == start) *found = 1;
    }
  HeapUnlock(GetProcessHeap());
  return used;
}

void* memcpy(void* to, const void* from, size_t n) {
  for (size_t i = 0; i < n; ++i) ((char*)to)[i] = ((const char*)from)[i];
  return to;
}
void* memset(void* to, int c, size_t n) {
  for (size_t i = 0; i < n; ++i) ((char*)to)[i] = (char)c;
  return to;
}
int memcmp(const void* a, const void* b, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (((const unsigned char*)a)[i] != ((const unsigned char*)b)[i])
      return ((const unsigned char*)a)[i] < ((const unsigned char*)b)[i] ? -1 : 1;
  return 0;
}
char* strcpy(char* to, const char* from) {
  size_t i = 0;
  for (; from[i] != 0; ++i) to[i] = from[i];
  to[i] = 0;
  return to;
}

static void say(const char* format, ...) {
  char line[1025];
  va_list arguments;
  va_start(arguments, format);
  const int length = wvsprintfA(line, format, arguments);
  va_end(arguments);
  DWORD written;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), line, (DWORD)length, &written, NULL);
}
static void quit(int status) { ExitProcess((UINT)status); }
#endif

/* ---- the host records the library reads and writes (their 64-bit layout) ----------------- */
typedef struct ListBase {
  void *first, *last;
} ListBase;

typedef struct IDProperty {
  struct IDProperty *next, *prev;
  char type, subtype;
  int16_t flag;
  char name[64];
  int32_t saved;
  struct {
    void* pointer;
    ListBase group;
    int32_t val, val2;
  } data;
  int32_t len, totallen;
} IDProperty;

typedef struct ID {
  void *next, *prev;
  char pad0[16];
  char name[66];
  char pad1[14];
  IDProperty* properties;
} ID;

struct bNodeLink;
typedef struct bNodeSocket {
  struct bNodeSocket *next, *prev;
  char pad0[8];
  IDProperty* prop;
  char identifier[64];
  char pad1[160];
  void* default_value;
  char pad2[32];
  struct bNodeLink* link;
} bNodeSocket;

typedef struct bNode {
  struct bNode *next, *prev;
  char pad0[8];
  IDProperty* prop;
  char pad1[8];
  char idname[64];
  char name[64];
  int32_t flag;
  char pad2[16];
  float color[3];
  ListBase inputs;
  char pad3[104];
  char label[64];
} bNode;

typedef struct bNodeLink {
  struct bNodeLink *next, *prev;
  bNode *fromnode, *tonode;
  bNodeSocket *fromsock, *tosock;
} bNodeLink;

typedef struct bNodeTree {
  ID id;
  char pad0[120];
  ListBase links;
} bNodeTree;

_Static_assert(sizeof(IDProperty) == 128, "IDProperty");
_Static_assert(offsetof(IDProperty, data) == 88 && offsetof(IDProperty, len) == 120, "IDProperty fields");
_Static_assert(sizeof(ID) == 120 && offsetof(ID, properties) == 112, "ID");
_Static_assert(offsetof(bNode, prop) == 24 && offsetof(bNode, inputs) == 200 && offsetof(bNode, label) == 320, "bNode");
_Static_assert(offsetof(bNodeSocket, identifier) == 32 && offsetof(bNodeSocket, link) == 296, "bNodeSocket");
_Static_assert(offsetof(bNodeTree, links) == 240, "bNodeTree");

enum { IDP_STRING = 0, IDP_ARRAY = 5, IDP_GROUP = 6 };

/* The library's record: the layout and a zero tail of 32 bytes. */
enum { kLibraryRecordBytes = 160, kHostRecordBytes = 136 };

/* ---- the host's allocator, over this program's C runtime ----------------------------------- */
static int failures = 0;

static void fail(const char* what, const void* block) {
  say("FAIL: %s (block %p)\n", what, block);
  ++failures;
}

static size_t lengthOf(const void* block) {
  size_t length;
  memcpy(&length, (const char*)block - 8, sizeof length);
  return length;
}

static void* hostAllocate(size_t bytes) {
  const size_t length = (bytes + 3) & ~(size_t)3;
  char* block = (char*)heapAllocate(8 + length);
  if (block == NULL) {
    say("FAIL: out of memory\n");
    quit(1);
  }
  memcpy(block, &length, sizeof length);
  return block + 8;
}

static int heapShows(const void* start) {
  int found;
  heapWalk(start, &found);
  return found;
}

static size_t heapInUse(void) {
  int found;
  return heapWalk(NULL, &found);
}

/* The host's free; `check` also proves that the heap knew the block and lets it go. */
static void hostFree(void* block, size_t holds, int check) {
  if (block == NULL) return;
  const size_t length = lengthOf(block);
  char* start = (char*)block - 8;
  if ((length & 1) != 0 || length < holds) {
    fail("the header does not describe the block", block);
    return;
  }
  if (check) {
    if (heapSize(start) != length + 8) fail("the heap's size of the block start is not L + 8", block);
    if (!heapShows(start)) fail("the heap walk does not show the block", block);
  }
  heapFree(start);
  if (check && heapShows(start)) fail("the heap walk still shows the freed block", block);
}

static void* hostDuplicate(const void* block) {
  void* copy = hostAllocate(lengthOf(block));
  memcpy(copy, block, lengthOf(block));
  return copy;
}

static void* hostResize(void* block, size_t bytes, int check) {
  void* moved = hostAllocate(bytes);
  const size_t length = lengthOf(block);
  memcpy(moved, block, length < bytes ? length : bytes);
  hostFree(block, 0, check);
  return moved;
}

static size_t bufferBytes(const IDProperty* p) {
  if (p->type == IDP_STRING) return p->totallen > 0 ? (size_t)p->totallen : 0;
  if (p->type == IDP_ARRAY) return p->totallen > 0 ? 4 * (size_t)p->totallen : 0; /* the library makes floats */
  return 0;
}

/* The host's release of a record and what hangs off it. */
static void hostFreeProperty(IDProperty* p, int check) {
  if (p == NULL) return;
  if (p->type == IDP_GROUP)
    for (IDProperty* m = (IDProperty*)p->data.group.first; m != NULL;) {
      IDProperty* next = m->next;
      hostFreeProperty(m, check);
      m = next;
    }
  if (p->type == IDP_STRING || p->type == IDP_ARRAY) hostFree(p->data.pointer, bufferBytes(p), check);
  hostFree(p, sizeof(IDProperty), check);
}

static IDProperty* hostGroup(void) {
  IDProperty* g = (IDProperty*)hostAllocate(kHostRecordBytes);
  g->type = IDP_GROUP;
  return g;
}

/* ---- the library ---------------------------------------------------------------------------- */
typedef void(__cdecl* DictionaryExport)(void*, ID);
typedef void(__cdecl* TimingExport)(bNodeTree*, bNode*);
static DictionaryExport dictionaryProperty;
static TimingExport timeChain;

/* Every library-made record of `group` (the ones of the library's length) taken through the
 * host's duplicate and resize, and the group freed whole, each block checked. */
static int takeThroughTheHost(IDProperty** slot) {
  IDProperty* group = *slot;
  int made = 0;
  if (group == NULL) return 0;
  if (lengthOf(group) == kLibraryRecordBytes) {
    /* A group the library made: duplicated (without its members) and moved. */
    ++made;
    IDProperty* copy = (IDProperty*)hostDuplicate(group);
    if (memcmp(copy, group, kLibraryRecordBytes) != 0) fail("the duplicate differs", group);
    copy->data.group.first = copy->data.group.last = NULL;
    hostFreeProperty(copy, 1);
    group = *slot = (IDProperty*)hostResize(group, kLibraryRecordBytes + 40, 1);
  }
  IDProperty** holder = (IDProperty**)&group->data.group.first;
  for (IDProperty* m = *holder; m != NULL; m = *holder) {
    if (lengthOf(m) == kLibraryRecordBytes) {
      ++made;
      for (size_t b = sizeof(IDProperty); b < kLibraryRecordBytes; ++b)
        if (((const unsigned char*)m)[b] != 0) fail("a byte of the record's tail is not zero", m);
      IDProperty* copy = (IDProperty*)hostDuplicate(m);
      if (memcmp(copy, m, kLibraryRecordBytes) != 0) fail("the duplicate differs", m);
      if (m->data.pointer != NULL) copy->data.pointer = hostDuplicate(m->data.pointer);
      copy->data.group.first = copy->data.group.last = NULL;
      hostFreeProperty(copy, 1);
      if (m->data.pointer != NULL) m->data.pointer = hostResize(m->data.pointer, 2 * lengthOf(m->data.pointer), 1);
      const int32_t value = m->data.val;
      IDProperty* moved = (IDProperty*)hostResize(m, kLibraryRecordBytes + 40, 1);
      if (moved->data.val != value) fail("the resized record lost its value", moved);
      *holder = moved;
      if (moved->next != NULL) moved->next->prev = moved;
      if (group->data.group.last == m) group->data.group.last = moved;
      m = moved;
    }
    holder = &m->next;
  }
  hostFreeProperty(group, 1);
  *slot = NULL;
  return made;
}

/* A start node and a key node linked into its "INPUT" socket; no properties yet. */
typedef struct Chain {
  bNodeTree tree;
  bNode start, key;
  bNodeSocket output, input;
  bNodeLink link;
} Chain;

static void makeChain(Chain* c) {
  memset(c, 0, sizeof *c);
  strcpy(c->start.idname, "KOVRA_NodeStart");
  strcpy(c->start.name, "Start");
  strcpy(c->key.idname, "KOVRA_NodePSR");
  strcpy(c->key.name, "Key");
  strcpy(c->input.identifier, "INPUT");
  c->key.inputs.first = c->key.inputs.last = &c->input;
  c->link.fromnode = &c->start;
  c->link.tonode = &c->key;
  c->link.fromsock = &c->output;
  c->link.tosock = &c->input;
  c->input.link = &c->link;
  c->tree.links.first = c->tree.links.last = &c->link;
}

static void freeChain(Chain* c, int check) {
  if (check) {
    if (takeThroughTheHost(&c->start.prop) + takeThroughTheHost(&c->key.prop) + takeThroughTheHost(&c->input.prop) == 0)
      fail("the timing pass made no record", NULL);
    return;
  }
  hostFreeProperty(c->start.prop, 0);
  hostFreeProperty(c->key.prop, 0);
  hostFreeProperty(c->input.prop, 0);
  c->start.prop = c->key.prop = c->input.prop = NULL;
}

static int run(void) {
  HMODULE library = LoadLibraryW(L"KOVRA_function64.dll");
  if (library == NULL) {
    say("FAIL: KOVRA_function64.dll does not load\n");
    return 1;
  }
  dictionaryProperty = (DictionaryExport)(void*)GetProcAddress(library, "ΔΔ创建字典属性");
  timeChain = (TimingExport)(void*)GetProcAddress(library, "ΔΔUPDATE本链节点时刻");
  if (dictionaryProperty == NULL || timeChain == NULL) {
    say("FAIL: the exports are missing\n");
    return 1;
  }

  /* The dictionary export into a group of the host. */
  ID id;
  memset(&id, 0, sizeof id);
  strcpy(id.name, "OBCube");
  id.properties = hostGroup();
  dictionaryProperty(NULL, id);
  if (takeThroughTheHost(&id.properties) != 1) fail("the dictionary export made no member", NULL);

  /* The timing pass: groups and integers on both nodes and the socket. */
  Chain chain;
  makeChain(&chain);
  timeChain(&chain.tree, &chain.key);
  freeChain(&chain, 1);

  /* Creations freed by the host, and the dictionary export on a bare datablock (whose group
   * the library releases itself): the heap ends as it began. */
  dictionaryProperty(NULL, id);
  makeChain(&chain);
  timeChain(&chain.tree, &chain.key);
  freeChain(&chain, 0);
  const size_t before = heapInUse();
  for (int round = 0; round < 500; ++round) {
    dictionaryProperty(NULL, id);
    makeChain(&chain);
    timeChain(&chain.tree, &chain.key);
    freeChain(&chain, 0);
  }
  const size_t after = heapInUse();
  if (after > before + 16 * 1024) {
    say("FAIL: the heap grew from %lu to %lu bytes\n", (unsigned long)before, (unsigned long)after);
    ++failures;
  }
  say("%s\n", failures == 0 ? "all blocks passed the host's heap" : "some blocks failed");
  return failures == 0 ? 0 : 1;
}

#ifndef KOVRA_HOST_WITHOUT_RUNTIME
int main(void) { return run(); }
#else
void __stdcall standinEntry(void) { quit(run()); }
#endif
