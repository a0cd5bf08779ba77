// A top view (x to the right, y up) of one played chain as an SVG picture: the keys, the
// sampled path with its direction of travel, the parent and its child at every frame joined
// by their link, frame numbers, and axes in scene units.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace demo {

using Float3 = std::array<float, 3>;

struct ChainPicture {
  struct Key {
    Float3 position;
    std::string label;
  };
  std::vector<Key> keys;             // the chain's location keys, in walk order
  std::vector<Float3> path;          // the sampled path, one point per frame, then the last key
  std::vector<int32_t> frames;       // the played frames, in order
  std::vector<Float3> parentSeen;    // the parent's location at each played frame
  std::vector<Float3> childSeen;     // the child's world position at the same frames
  std::vector<int32_t> labelled;     // frames whose number is written beside the parent
  std::string title;
};

// Writes the picture to `path`; false when the file cannot be written.
bool writeChainSvg(const char* path, const ChainPicture& picture);

}  // namespace demo
