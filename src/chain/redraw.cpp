// Redraw requests to the host's editors.
#include "chain/redraw.h"

#include "host/lists.h"

namespace kovra::chain {
namespace {

ARegion* firstRegionOfType(ScrArea* area, int16_t regionType) {
  for (ARegion* region : host::linksOf<ARegion>(&area->regionbase))
    if (region->regiontype == regionType) return region;
  return nullptr;
}

}  // namespace

void tagNodeEditorRedraw(bScreen* screen, char spaceType, int16_t regionType) {
  for (ScrArea* area : host::linksOf<ScrArea>(&screen->areabase)) {
    if (area->spacetype != spaceType) continue;
    ARegion* region = firstRegionOfType(area, regionType);
    if (region == nullptr) {
      area->do_refresh = 1;
      continue;
    }
    // While RGN_DRAWING is set, the flags and rectangle stay untouched, yet the region still
    // counts as found, so the return below ends the search.
    if ((region->do_draw & RGN_DRAWING) == 0) {
      // The partial bit is dropped and the rectangle emptied together, so no earlier partial
      // bounds stay beside the full request; other flag bits survive.
      region->do_draw = static_cast<int16_t>((region->do_draw & ~RGN_DRAW_PARTIAL) | RGN_DRAW);
      region->drawrct = rcti{0, 0, 0, 0};
    }
    return;
  }
}

}  // namespace kovra::chain
