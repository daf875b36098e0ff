/*
 * Keeps the program's single texture in a function-local static; Texture reads it, and
 * ReplaceTexture swaps it whole.
 */
#include "texture/texture_state.h"

#include <utility>

namespace vtfmod {
namespace {
TextureState& Held() {
  static TextureState texture;
  return texture;
}
}  // namespace

const TextureState& Texture() { return Held(); }

void ReplaceTexture(TextureState texture) { Held() = std::move(texture); }

}  // namespace vtfmod
