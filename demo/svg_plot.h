// A top view (x to the right, y up) of one played chain as an SVG picture.
#pragma once

#include <string>
#include <vector>

#include "scene_builder.h"

namespace demo {

struct ChainPicture {
  struct Key {
    Float3 position;
    std::string label;
  };
  std::vector<Key> keys;           // the chain's location keys, in walk order
  std::vector<Float3> path;        // the sampled path, one point per frame, then the last key
  std::vector<Float3> parentSeen;  // the parent's location at every played frame
  std::vector<Float3> childSeen;   // the child's world position at the same frames
  std::string title;
};

// Writes the picture to `path`; false when the file cannot be written.
bool writeChainSvg(const char* path, const ChainPicture& picture);

}  // namespace demo
