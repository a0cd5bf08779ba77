# The library's sources, one file per line, grouped by area (paths from the project root).
# The platform layer (code pages, starting the desktop opener, writing the debug log file)
# has one file per platform, chosen below.
set(KOVRA_SOURCES
  # chain
  src/chain/apply_to_children.cpp
  src/chain/bspline.cpp
  src/chain/chain_curve.cpp
  src/chain/chain_tables.cpp
  src/chain/chain_timing.cpp
  src/chain/chain_walk.cpp
  src/chain/curve_tables.cpp
  src/chain/ease.cpp
  src/chain/exports.cpp
  src/chain/link_index.cpp
  src/chain/node_highlight.cpp
  src/chain/node_properties.cpp
  src/chain/psr_interpolation.cpp
  src/chain/redraw.cpp
  src/chain/shapekey_interpolation.cpp
  # diagnostics
  src/diagnostics/exports.cpp
  src/diagnostics/host_prints.cpp
  src/diagnostics/open_folder.cpp
  src/diagnostics/value_prints.cpp
  # hierarchy
  src/hierarchy/exports.cpp
  src/hierarchy/registry.cpp
  src/hierarchy/scene_queries.cpp
  # host
  src/host/accessors.cpp
  src/host/exports.cpp
  # kernel
  src/kernel/CLIB_prop.cpp
  # math
  src/math/array_ops.cpp
  src/math/exports.cpp
  src/math/frames.cpp
  src/math/matrix_inverse.cpp
  src/math/plane_geometry.cpp
  src/math/rotation.cpp
  # mesh
  src/mesh/connectivity.cpp
  src/mesh/exports.cpp
  src/mesh/face_geometry.cpp
  src/mesh/line_sides.cpp
  src/mesh/nearest_search.cpp
  src/mesh/point_in_polygon.cpp
  src/mesh/triangulation.cpp
  # properties
  src/properties/debug_log.cpp
  src/properties/exports.cpp
  src/properties/find_or_create.cpp
  src/properties/lookup.cpp
  # shapekey
  src/shapekey/distance_weights.cpp
  src/shapekey/exports.cpp
  src/shapekey/object_brush.cpp
  src/shapekey/point_records.cpp
  src/shapekey/recorded_positions.cpp
  # text
  src/text/console.cpp
  src/text/conversions.cpp
  src/text/exports.cpp
  src/text/utf.cpp
)
if(WIN32)
  list(APPEND KOVRA_SOURCES
    src/diagnostics/open_folder_win32.cpp
    src/kernel/host_heap_win32.cpp
    src/properties/debug_log_win32.cpp
    src/text/codepage_win32.cpp)
else()
  list(APPEND KOVRA_SOURCES
    src/diagnostics/open_folder_posix.cpp
    src/kernel/host_heap_posix.cpp
    src/properties/debug_log_posix.cpp
    src/text/codepage_iconv.cpp)
endif()
list(TRANSFORM KOVRA_SOURCES PREPEND ${PROJECT_SOURCE_DIR}/)

# The public headers, one per area, and the umbrella kovra.h.
set(KOVRA_PUBLIC_HEADERS
  include/kovra/api.h
  include/kovra/chain.h
  include/kovra/diagnostics.h
  include/kovra/hierarchy.h
  include/kovra/host.h
  include/kovra/kovra.h
  include/kovra/kovra_c.h
  include/kovra/math.h
  include/kovra/mesh.h
  include/kovra/properties.h
  include/kovra/records.h
  include/kovra/shapekey.h
  include/kovra/text.h
  include/kovra/values.h
)
list(TRANSFORM KOVRA_PUBLIC_HEADERS PREPEND ${PROJECT_SOURCE_DIR}/)
