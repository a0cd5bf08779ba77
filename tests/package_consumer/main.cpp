/*
 * Exits with 0 when a lookup in an empty list returns null.
 */
#include <kovra/kovra.h>

int main() {
  kovra::ListBase empty{};
  return kbΔBLI_findlink(&empty, 0) == nullptr ? 0 : 1;
}
